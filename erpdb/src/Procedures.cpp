#include "Procedures.h"

#include "ConnectionState.h"
#include "ServerSide.h"
#include "Sqlite.h"

#include <QDateTime>
#include <memory>
#include <vector>

namespace erpdb::detail {

namespace {

QString number(std::int64_t value) {
    return QString::number(value);
}

bool present(const std::optional<std::int64_t>& value) {
    return value && *value != 0;
}

std::int64_t importCompany(sqlite3* db, std::int64_t importId) {
    Statement header(db, QStringLiteral("SELECT CODIGO_EMPRESA FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" "
                                        "WHERE ID_IMPORTACAO_DADOS_EPTA = ?1"));
    header.bind(1, importId);
    if (!header.step())
        throw Error(QStringLiteral("Importação EPTA %1 não encontrada.").arg(importId));
    return header.integer(0);
}

std::int64_t requireImportId(const std::optional<std::int64_t>& importId) {
    if (!importId)
        throw Error(QStringLiteral("Informe o identificador da importação EPTA."));
    return *importId;
}

// Why a line has no plate parameter for its product, in the words the user can act on.
QString missingParameterMessage(sqlite3* db, std::int64_t lineId, const QString& plate,
                                const QString& product) {
    Statement mapping(db,
                      QStringLiteral("SELECT CODIGO_MATERIAL_PARA FROM \"VELDA_FRO.MATERIAL_DE_PARA_EPTA\" "
                                     "WHERE CODIGO_MATERIAL_DE = ?1"));
    mapping.bind(1, product);
    if (!mapping.step())
        return QStringLiteral("O produto EPTA <%1> da linha %2 não está cadastrado no De Para de produtos da "
                              "integração EPTA.")
            .arg(product, number(lineId));
    if (mapping.isNull(0))
        return QStringLiteral(
                   "O produto EPTA <%1> da linha %2 não possui Material Para no De Para de produtos "
                   "da integração EPTA.")
            .arg(product, number(lineId));
    return QStringLiteral("A placa <%1> com o produto EPTA <%2> da linha %3 não está parametrizada na "
                          "integração EPTA.")
        .arg(plate, product, number(lineId));
}

// The header moves with its lines, in the same transaction: an import whose requisitions were committed is
// never left looking unprocessed should the program stop before the screen saves the header itself.
// The state is set on the header's own table, which leaves the file's copy alone (a file made before the copy
// had a table of its own has only the header).
void setImportState(sqlite3* db, std::int64_t importId, const char* state) {
    Statement own(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                     "name = 'ERPDB_IMPORTACAO_DADOS_EPTA'"));
    const QString table = own.step() ? QStringLiteral("ERPDB_IMPORTACAO_DADOS_EPTA")
                                     : QStringLiteral("\"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"");
    Statement header(
        db, QStringLiteral("UPDATE %1 SET SITUACAO = ?1 WHERE ID_IMPORTACAO_DADOS_EPTA = ?2").arg(table));
    header.bind(1, QString::fromLatin1(state)).bind(2, importId);
    header.run();
}

// Everything one line needs to become a requisition.
struct PlannedRequisition {
    std::int64_t lineId = 0;
    double date = 0;
    std::int64_t material = 0;
    double quantity = 0;
    std::optional<double> unitPrice;
    std::optional<double> total;
    std::int64_t account = 0;
    std::optional<std::int64_t> costObject;
    std::int64_t vehicle = 0;
    QString plate;
    std::optional<std::int64_t> receipt;
};

// The lines of one import, read one at a time in their order and each checked as processing needs it. Nothing
// of a line is kept once the next one is read, so an import of any size is gone through in the same memory;
// processing goes through the lines twice, once to check them all before writing anything and once to write.
class ProcessingLines {
public:
    ProcessingLines(ConnectionState& state, std::int64_t importId)
        : m_state(state), m_db(state.db()), m_importId(importId),
          m_lines(m_db, QStringLiteral("SELECT ID_IMPORTACAO_DADOS_EPTA_ITEM, IDENTIFICACAO_VEICULO, "
                                       "IDENTIFICADOR_PRODUTO, QUANTIDADE, VALOR_UNITARIO, "
                                       "VALOR_TOTAL_ABASTECIMENTO, DATA_ABASTECIMENTO, NUMERO_CUPOM, "
                                       "ANO_REQUISICAO, NUMERO_REQUISICAO, MENSAGEM_ERRO "
                                       "FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" "
                                       "WHERE ID_IMPORTACAO_DADOS_EPTA = ?1 "
                                       "ORDER BY ID_IMPORTACAO_DADOS_EPTA_ITEM")),
          m_parameter(m_db,
                      QStringLiteral("SELECT CODIGO_MATERIAL, CODIGO_CONTA_CONTABIL, POSSUI_CENTRO_CUSTO, "
                                     "CODIGO_OBJETO_CUSTO, CODIGO_EQUIPAMENTO, CODIGO_EQUIPAMENTO_PARA "
                                     "FROM \"VELDA_FRO.V_MATERIAL_DE_PARA_EPTA_PLACA\" "
                                     "WHERE PLACA_SEM_ESPACO = ?1 AND CODIGO_MATERIAL_DE = ?2 "
                                     "ORDER BY ID_PARAMETRO_PLACA_EPTA LIMIT 1")),
          m_vehicleExists(
              m_db, QStringLiteral("SELECT 1 FROM \"VELDA_FRO.EQUIPAMENTO\" WHERE CODIGO_EQUIPAMENTO = ?1")) {
        m_lines.bind(1, importId);
    }

    // Moves to the next line; false after the last one.
    bool next() { return m_lines.step(); }

    // The line read last as the requisition it becomes; a line that cannot become one throws Error saying
    // why.
    PlannedRequisition checked() {
        PlannedRequisition line;
        line.lineId = m_lines.integer(0);
        line.plate = m_lines.text(1).remove(QLatin1Char(' '));
        const QString product = m_lines.text(2);
        const auto requisition = m_lines.optionalInteger(9);
        if (present(requisition))
            throw Error(
                QStringLiteral("A importação EPTA %1 já foi processada: a linha %2 já possui a "
                               "requisição %3/%4.")
                    .arg(number(m_importId), number(line.lineId), m_lines.text(8), number(*requisition)));
        if (!m_lines.text(10).trimmed().isEmpty())
            throw Error(QStringLiteral("A importação EPTA %1 possui linha com erro de validação (linha %2). "
                                       "Corrija os parâmetros e valide os erros antes de processar.")
                            .arg(number(m_importId), number(line.lineId)));
        const auto quantity = m_lines.optionalReal(3);
        if (!quantity || *quantity <= 0)
            throw Error(QStringLiteral("A linha %1 da importação EPTA %2 não possui quantidade abastecida.")
                            .arg(number(line.lineId), number(m_importId)));
        line.quantity = *quantity;
        line.unitPrice = m_lines.optionalReal(4);
        line.total = m_lines.optionalReal(5);
        line.date = m_lines.isNull(6) ? m_state.sysdate() : m_lines.real(6);
        line.receipt = m_lines.optionalInteger(7);

        m_parameter.reset();
        m_parameter.bind(1, line.plate).bind(2, product);
        if (!m_parameter.step())
            throw Error(missingParameterMessage(m_db, line.lineId, line.plate, product));
        line.material = m_parameter.integer(0);
        line.account = m_parameter.integer(1);
        line.costObject = m_parameter.optionalInteger(3);
        if (!present(line.costObject))
            line.costObject.reset();
        if (m_parameter.optionalInteger(2) == 1 && !line.costObject)
            throw Error(QStringLiteral("A placa <%1> da linha %2 usa uma conta contábil que exige objeto de "
                                       "custo, e o parâmetro da placa não possui um.")
                            .arg(line.plate, number(line.lineId)));
        // The target vehicle, when given, is the one charged.
        const auto target = m_parameter.optionalInteger(5);
        const auto own = m_parameter.optionalInteger(4);
        if (present(target)) {
            m_vehicleExists.reset();
            m_vehicleExists.bind(1, *target);
            if (!m_vehicleExists.step())
                throw Error(QStringLiteral("O veículo %1 informado como Para Veículo da placa <%2> não está "
                                           "cadastrado.")
                                .arg(number(*target), line.plate));
            line.vehicle = *target;
        } else if (present(own)) {
            line.vehicle = *own;
        } else {
            throw Error(QStringLiteral(
                            "A placa <%1> da linha %2 não possui veículo parametrizado na integração EPTA.")
                            .arg(line.plate, number(line.lineId)));
        }
        return line;
    }

private:
    ConnectionState& m_state;
    sqlite3* m_db;
    std::int64_t m_importId;
    Statement m_lines;
    Statement m_parameter;
    Statement m_vehicleExists;
};

} // namespace

void processImport(ConnectionState& state, std::optional<std::int64_t> importIdArgument) {
    sqlite3* db = state.db();
    const std::int64_t importId = requireImportId(importIdArgument);
    const std::int64_t company = importCompany(db, importId);

    std::optional<std::int64_t> movementType;
    {
        Statement settings(
            db, QStringLiteral("SELECT CODIGO_TIPO_MOVIMENTACAO_REQ FROM \"VELDA_FRO.PARAMETRO_EPTA\" "
                               "ORDER BY ID_PARAMETRO_EPTA LIMIT 1"));
        if (settings.step())
            movementType = settings.optionalInteger(0);
    }
    if (!present(movementType))
        throw Error(QStringLiteral("Tipo de movimentação das requisições não informado nos parâmetros da "
                                   "integração EPTA."));
    {
        // The settings screen only warns about an unknown movement type, so it may be stored; the
        // requisitions need a real one.
        Statement movement(db, QStringLiteral("SELECT 1 FROM \"VELDA_MAT.TIPO_MOVIMENTACAO\" "
                                              "WHERE CODIGO_TIPO_MOVIMENTACAO = ?1"));
        movement.bind(1, *movementType);
        if (!movement.step())
            throw Error(
                QStringLiteral("O tipo de movimentação %1 informado nos parâmetros da integração EPTA "
                               "não está cadastrado.")
                    .arg(number(*movementType)));
    }

    // Every line is checked before anything is written, so a refusal leaves the database exactly as it
    // was; nothing of the lines is kept from this pass.
    std::int64_t lineCount = 0;
    {
        ProcessingLines lines(state, importId);
        while (lines.next()) {
            lines.checked();
            ++lineCount;
        }
    }
    // Processing an import without lines would leave it processed with nothing to undo, and an import in
    // that state can neither be undone nor deleted.
    if (lineCount == 0)
        throw Error(
            QStringLiteral("A importação EPTA %1 não possui linhas a processar.").arg(number(importId)));

    Savepoint savepoint(db, "ERPDB_PROCESSAR_IMPORTACAO");
    Statement header(
        db, QStringLiteral("INSERT INTO \"VELDA_MAT.REQUISICAO\" (ANO_REQUISICAO, NUMERO_REQUISICAO, "
                           "CODIGO_EMPRESA, CODIGO_TIPO_MOVIMENTACAO, DATA_REQUISICAO, DATA_CADASTRO, "
                           "USUARIO, ORIGEM, ID_IMPORTACAO_DADOS_EPTA_ITEM, OBSERVACAO) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'EPTA', ?8, ?9)"));
    Statement item(
        db, QStringLiteral("INSERT INTO \"VELDA_MAT.REQUISICAO_ITEM\" (ANO_REQUISICAO, NUMERO_REQUISICAO, "
                           "SEQUENCIA, CODIGO_MATERIAL, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, "
                           "CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO, CODIGO_EQUIPAMENTO) "
                           "VALUES (?1, ?2, 1, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"));
    Statement mark(db,
                   QStringLiteral("UPDATE \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" SET ANO_REQUISICAO = ?1, "
                                  "NUMERO_REQUISICAO = ?2 WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM = ?3"));
    const double now = state.sysdate();
    // Each line is read and checked again as it is written: what is written is what was checked, and should
    // a line now be refused, the savepoint takes back everything this call wrote.
    ProcessingLines lines(state, importId);
    while (lines.next()) {
        const PlannedRequisition line = lines.checked();
        const std::int64_t year = fromJulianDay(line.date).date().year();
        const std::int64_t requisition = state.nextval(QStringLiteral("VELDA_MAT.SQ_REQUISICAO"));
        QString note = QStringLiteral("Abastecimento EPTA - placa %1").arg(line.plate);
        if (line.receipt)
            note += QStringLiteral(", cupom %1").arg(*line.receipt);
        header.reset();
        header.bind(1, year)
            .bind(2, requisition)
            .bind(3, company)
            .bind(4, *movementType)
            .bind(5, line.date)
            .bind(6, now)
            .bind(7, state.user.left(30))
            .bind(8, line.lineId)
            .bind(9, note);
        header.run();
        item.reset();
        item.bind(1, year)
            .bind(2, requisition)
            .bind(3, line.material)
            .bind(4, line.quantity)
            .bind(5, line.unitPrice)
            .bind(6, line.total)
            .bind(7, line.account)
            .bind(8, line.costObject)
            .bind(9, line.vehicle);
        item.run();
        mark.reset();
        mark.bind(1, year).bind(2, requisition).bind(3, line.lineId);
        mark.run();
    }
    setImportState(db, importId, "R");
    savepoint.release();
}

void undoImport(ConnectionState& state, std::optional<std::int64_t> importIdArgument) {
    sqlite3* db = state.db();
    const std::int64_t importId = requireImportId(importIdArgument);
    importCompany(db, importId);

    // The lines that carry a requisition are gone through one at a time and nothing of them is kept: undoing
    // an import of any size takes the same memory.
    const auto processedLines = [&](const QString& columns) {
        auto lines = std::make_unique<Statement>(
            db, QStringLiteral("SELECT %1 FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" "
                               "WHERE ID_IMPORTACAO_DADOS_EPTA = ?1 AND NUMERO_REQUISICAO IS NOT NULL "
                               "AND NUMERO_REQUISICAO <> 0")
                    .arg(columns));
        lines->bind(1, importId);
        return lines;
    };
    if (!processedLines(QStringLiteral("1"))->step())
        throw Error(QStringLiteral("A importação EPTA %1 não foi processada: não há requisições a desfazer.")
                        .arg(importId));

    Savepoint savepoint(db, "ERPDB_DESFAZER_IMPORTACAO");
    Statement deleteItems(db, QStringLiteral("DELETE FROM \"VELDA_MAT.REQUISICAO_ITEM\" "
                                             "WHERE ANO_REQUISICAO IS ?1 AND NUMERO_REQUISICAO = ?2"));
    Statement deleteHeader(db, QStringLiteral("DELETE FROM \"VELDA_MAT.REQUISICAO\" "
                                              "WHERE ANO_REQUISICAO IS ?1 AND NUMERO_REQUISICAO = ?2"));
    {
        // Only the requisition tables change while the lines are read; the lines lose their numbers after.
        const auto lines = processedLines(QStringLiteral("ANO_REQUISICAO, NUMERO_REQUISICAO"));
        while (lines->step()) {
            const std::optional<std::int64_t> year = lines->optionalInteger(0);
            const std::int64_t requisition = lines->integer(1);
            deleteItems.reset();
            deleteItems.bind(1, year).bind(2, requisition);
            deleteItems.run();
            deleteHeader.reset();
            deleteHeader.bind(1, year).bind(2, requisition);
            deleteHeader.run();
        }
    }
    Statement clear(
        db, QStringLiteral("UPDATE \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" SET ANO_REQUISICAO = NULL, "
                           "NUMERO_REQUISICAO = NULL WHERE ID_IMPORTACAO_DADOS_EPTA = ?1 "
                           "AND NUMERO_REQUISICAO IS NOT NULL AND NUMERO_REQUISICAO <> 0"));
    clear.bind(1, importId);
    clear.run();
    setImportState(db, importId, "C");
    savepoint.release();
}

void postAccountingEntry(ConnectionState& state, sqlite3_value** argv) {
    sqlite3* db = state.db();
    const auto integer = [](sqlite3_value* value) -> std::optional<std::int64_t> {
        const int type = sqlite3_value_type(value);
        if (type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(value) == 0))
            return std::nullopt;
        return sqlite3_value_int64(value);
    };
    const auto company = integer(argv[0]);
    const QString kind = valueText(argv[1]);
    const QString document = valueText(argv[2]);
    const auto account = integer(argv[3]);
    const auto costObject = integer(argv[4]);
    const double value = sqlite3_value_double(argv[5]);
    const double now = state.sysdate();

    std::vector<QString> problems;
    if (!company) {
        problems.push_back(QStringLiteral("Empresa do lançamento não informada."));
    } else {
        Statement exists(db, QStringLiteral("SELECT 1 FROM \"VELDA_FIS.EMPRESA\" WHERE CODIGO_EMPRESA = ?1"));
        exists.bind(1, *company);
        if (!exists.step())
            problems.push_back(QStringLiteral("Empresa %1 não cadastrada.").arg(*company));
    }
    if (!account) {
        problems.push_back(QStringLiteral("Conta contábil do lançamento não informada."));
    } else {
        // The account must be a leaf of the company's chart (or of the company it is a branch of), active,
        // and carry a cost object when it asks for one.
        Statement row(
            db, QStringLiteral(
                    "SELECT C.CONTA, C.ATIVA, C.POSSUI_CENTRO_CUSTO, "
                    "  (C.CODIGO_EMPRESA = ?2 OR EXISTS (SELECT 1 FROM \"VELDA_FIS.FILIAL\" F "
                    "     WHERE F.CODIGO_EMPRESA = C.CODIGO_EMPRESA AND F.CODIGO_EMPRESA_FILIAL = ?2)), "
                    "  EXISTS (SELECT 1 FROM \"VELDA_FIS.CONTA_CONTABIL\" H "
                    "     WHERE H.CODIGO_CONTA_PAI = C.CODIGO_CONTA_CONTABIL) "
                    "FROM \"VELDA_FIS.CONTA_CONTABIL\" C WHERE C.CODIGO_CONTA_CONTABIL = ?1"));
        row.bind(1, *account).bind(2, company);
        if (!row.step()) {
            problems.push_back(QStringLiteral("Conta contábil %1 não cadastrada.").arg(*account));
        } else {
            const QString conta = row.text(0);
            if (row.integer(1) != 1)
                problems.push_back(QStringLiteral("Conta contábil %1 está inativa.").arg(conta));
            if (row.integer(3) != 1)
                problems.push_back(QStringLiteral("Conta contábil %1 não pertence à empresa %2.")
                                       .arg(conta, company ? number(*company) : QString()));
            if (row.integer(4) == 1)
                problems.push_back(
                    QStringLiteral("Conta contábil %1 é sintética (possui contas filhas) e não "
                                   "recebe lançamentos.")
                        .arg(conta));
            if (row.integer(2) == 1 && !present(costObject))
                problems.push_back(QStringLiteral("Conta contábil %1 exige objeto de custo.").arg(conta));
        }
    }
    if (present(costObject)) {
        Statement row(db, QStringLiteral(
                              "SELECT ATIVO FROM \"VELDA_GER.OBJETO_CUSTO\" WHERE CODIGO_OBJETO_CUSTO = ?1"));
        row.bind(1, *costObject);
        if (!row.step())
            problems.push_back(QStringLiteral("Objeto de custo %1 não cadastrado.").arg(*costObject));
        else if (row.integer(0) != 1)
            problems.push_back(QStringLiteral("Objeto de custo %1 está inativo.").arg(*costObject));
    }
    if (!(value > 0))
        problems.push_back(QStringLiteral("Valor do lançamento deve ser maior que zero."));

    if (!problems.empty()) {
        // Kept in the session even though the statement fails: GRAVA_INCONSISTENCIA writes them afterwards.
        for (const QString& problem : problems)
            state.inconsistencies.push_back(
                {company, now, account, kind.left(30), document.left(30), problem});
        throw Error(
            QStringLiteral("CTB_ONLINE - Contabilização on-line não realizada: %1 inconsistência(s) no "
                           "documento %2 (%3).")
                .arg(number(static_cast<std::int64_t>(problems.size())), document, kind));
    }

    Savepoint savepoint(db, "ERPDB_CONTABILIZAR");
    Statement insert(
        db,
        QStringLiteral("INSERT INTO \"VELDA_FIS.LANCAMENTO_CONTABIL\" (ID_LANCAMENTO_CONTABIL, "
                       "CODIGO_EMPRESA, DATA, ESPECIE, DOCUMENTO, CODIGO_CONTA_CONTABIL, "
                       "CODIGO_OBJETO_CUSTO, VALOR, USUARIO) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"));
    insert.bind(1, state.nextval(QStringLiteral("VELDA_FIS.SQ_LANCAMENTO_CONTABIL")))
        .bind(2, company)
        .bind(3, now)
        .bind(4, kind)
        .bind(5, document)
        .bind(6, account)
        .bind(7, present(costObject) ? costObject : std::nullopt)
        .bind(8, value)
        .bind(9, state.user.left(30));
    insert.run();
    savepoint.release();
}

} // namespace erpdb::detail
