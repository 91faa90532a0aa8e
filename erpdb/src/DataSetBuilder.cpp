#include "erpdb/DataSetBuilder.h"

#include "ConnectionState.h"
#include "Sqlite.h"

namespace erpdb {

using namespace detail;

namespace {

QString orNull(const QString& text) {
    return text.isEmpty() ? QString() : text;
}

} // namespace

Connection DataSetBuilder::createAndOpen(const QString& path) {
    createDatabase(path, DataSet::Empty);
    return openDatabase(path);
}

DataSetBuilder::DataSetBuilder(const QString& path) : m_connection(createAndOpen(path)) {}

DataSetBuilder& DataSetBuilder::company(int code, const QString& name) {
    Statement insert(handle(),
                     QStringLiteral("INSERT INTO \"VELDA_FIS.EMPRESA\" (CODIGO_EMPRESA, RAZAO_SOCIAL) "
                                    "VALUES (?1, ?2)"));
    insert.bind(1, code).bind(2, name);
    insert.run();
    return *this;
}

DataSetBuilder& DataSetBuilder::branch(int company, int branch) {
    Statement insert(handle(), QStringLiteral("INSERT INTO \"VELDA_FIS.FILIAL\" (CODIGO_EMPRESA, "
                                              "CODIGO_EMPRESA_FILIAL) VALUES (?1, ?2)"));
    insert.bind(1, company).bind(2, branch);
    insert.run();
    return *this;
}

DataSetBuilder& DataSetBuilder::material(std::int64_t code, const QString& name, const QString& situacao) {
    Statement insert(handle(), QStringLiteral("INSERT INTO \"VELDA_MAT.MATERIAL\" (CODIGO_MATERIAL, NOME, "
                                              "SITUACAO) VALUES (?1, ?2, ?3)"));
    insert.bind(1, code).bind(2, name).bind(3, situacao);
    insert.run();
    return *this;
}

DataSetBuilder& DataSetBuilder::movementType(std::int64_t code, const QString& description) {
    Statement insert(handle(), QStringLiteral("INSERT INTO \"VELDA_MAT.TIPO_MOVIMENTACAO\" "
                                              "(CODIGO_TIPO_MOVIMENTACAO, DESCRICAO) VALUES (?1, ?2)"));
    insert.bind(1, code).bind(2, description);
    insert.run();
    return *this;
}

DataSetBuilder& DataSetBuilder::costObject(std::int64_t code, const QString& description, bool active) {
    Statement insert(handle(), QStringLiteral("INSERT INTO \"VELDA_GER.OBJETO_CUSTO\" (CODIGO_OBJETO_CUSTO, "
                                              "DESCRICAO, ATIVO) VALUES (?1, ?2, ?3)"));
    insert.bind(1, code).bind(2, description).bind(3, active ? 1 : 0);
    insert.run();
    return *this;
}

DataSetBuilder& DataSetBuilder::vehicle(std::int64_t code, const QString& plate,
                                        std::optional<std::int64_t> costObject, bool writtenOff) {
    Statement insert(handle(),
                     QStringLiteral("INSERT INTO \"VELDA_FRO.EQUIPAMENTO\" (CODIGO_EQUIPAMENTO, DESCRICAO, "
                                    "NUMERO_PLACA, CODIGO_OBJETO_CUSTO, DATA_BAIXA) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5)"));
    insert.bind(1, code)
        .bind(2, QStringLiteral("VEÍCULO %1").arg(plate))
        .bind(3, orNull(plate))
        .bind(4, costObject);
    if (writtenOff)
        insert.bind(5, toJulianDay(QDateTime(QDate(2023, 1, 31), QTime(0, 0))));
    insert.run();
    return *this;
}

DataSetBuilder& DataSetBuilder::account(std::int64_t code, int company, const QString& conta,
                                        const QString& description, std::optional<std::int64_t> parent,
                                        bool requiresCostObject, bool active) {
    Statement insert(handle(),
                     QStringLiteral("INSERT INTO \"VELDA_FIS.CONTA_CONTABIL\" (CODIGO_CONTA_CONTABIL, "
                                    "CODIGO_EMPRESA, CONTA, CLASSIFICACAO, DESCRICAO, CODIGO_CONTA_PAI, "
                                    "ATIVA, POSSUI_CENTRO_CUSTO) VALUES (?1, ?2, ?3, ?3, ?4, ?5, ?6, ?7)"));
    insert.bind(1, code)
        .bind(2, company)
        .bind(3, conta)
        .bind(4, description)
        .bind(5, parent)
        .bind(6, active ? 1 : 0)
        .bind(7, requiresCostObject ? 1 : 0);
    insert.run();
    return *this;
}

DataSetBuilder& DataSetBuilder::employee(std::int64_t code, const QString& name, bool dismissed) {
    Statement insert(handle(),
                     QStringLiteral("INSERT INTO \"VELDA_RH.FUNCIONARIO\" (CODIGO_FUNCIONARIO, NOME, "
                                    "DATA_DEMISSAO) VALUES (?1, ?2, ?3)"));
    insert.bind(1, code).bind(2, name);
    if (dismissed)
        insert.bind(3, toJulianDay(QDateTime(QDate(2023, 6, 30), QTime(0, 0))));
    insert.run();
    return *this;
}

DataSetBuilder& DataSetBuilder::entity(std::int64_t code, const QString& name, const QString& cpfCnpj) {
    Statement insert(handle(), QStringLiteral("INSERT INTO \"VELDA_VEN.ENTIDADE\" (CODIGO_ENTIDADE, NOME, "
                                              "CPF_CNPJ) VALUES (?1, ?2, ?3)"));
    insert.bind(1, code).bind(2, name).bind(3, orNull(cpfCnpj));
    insert.run();
    return *this;
}

DataSetBuilder& DataSetBuilder::productMapping(const QString& eptaCode, const QString& description,
                                               std::optional<std::int64_t> material) {
    auto* state = stateOf(handle());
    Statement insert(handle(),
                     QStringLiteral("INSERT INTO \"VELDA_FRO.MATERIAL_DE_PARA_EPTA\" "
                                    "(ID_MATERIAL_DE_PARA_EPTA, CODIGO_MATERIAL_DE, DESCRICAO_MATERIAL_DE, "
                                    "CODIGO_MATERIAL_PARA) VALUES (?1, ?2, ?3, ?4)"));
    insert.bind(1, state->nextval(QStringLiteral("VELDA_FRO.SQ_MATERIAL_DE_PARA_EPTA")))
        .bind(2, eptaCode)
        .bind(3, description)
        .bind(4, material);
    insert.run();
    return *this;
}

DataSetBuilder& DataSetBuilder::plateParameter(const PlateParameter& p) {
    auto* state = stateOf(handle());
    Statement insert(handle(),
                     QStringLiteral("INSERT INTO \"VELDA_FRO.PARAMETRO_PLACA_EPTA\" "
                                    "(ID_PARAMETRO_PLACA_EPTA, PLACA, CODIGO_MATERIAL, "
                                    "CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO, CODIGO_EQUIPAMENTO, "
                                    "PLACA_PARA, CODIGO_EQUIPAMENTO_PARA) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
    insert.bind(1, state->nextval(QStringLiteral("VELDA_FRO.SQ_PARAMETRO_PLACA_EPTA")))
        .bind(2, p.plate)
        .bind(3, p.material)
        .bind(4, p.account)
        .bind(5, p.costObject)
        .bind(6, p.vehicle)
        .bind(7, orNull(p.targetPlate))
        .bind(8, p.targetVehicle);
    insert.run();
    return *this;
}

DataSetBuilder& DataSetBuilder::settings(std::optional<std::int64_t> movementType, const QString& folder) {
    auto* state = stateOf(handle());
    Statement insert(handle(), QStringLiteral("INSERT INTO \"VELDA_FRO.PARAMETRO_EPTA\" (ID_PARAMETRO_EPTA, "
                                              "CODIGO_TIPO_MOVIMENTACAO_REQ, CAMINHO_ARQUIVO_EPTA) "
                                              "VALUES (?1, ?2, ?3)"));
    insert.bind(1, state->nextval(QStringLiteral("VELDA_FRO.SQ_PARAMETRO_EPTA")))
        .bind(2, movementType)
        .bind(3, orNull(folder));
    insert.run();
    return *this;
}

std::int64_t DataSetBuilder::importHeader(const ImportHeader& header) {
    auto* state = stateOf(handle());
    const std::int64_t id = state->nextval(QStringLiteral("VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA"));
    Statement insert(handle(),
                     QStringLiteral("INSERT INTO \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" "
                                    "(ID_IMPORTACAO_DADOS_EPTA, CODIGO_EMPRESA, USUARIO_IMPORTACAO, "
                                    "DATA_IMPORTACAO, NOME_ARQUIVO, EXTENSAO_ARQUIVO, SITUACAO) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    insert.bind(1, id)
        .bind(2, header.company)
        .bind(3, orNull(header.user))
        .bind(4, toJulianDay(header.created))
        .bind(5, orNull(header.fileName))
        .bind(6, orNull(header.extension))
        .bind(7, header.situacao);
    insert.run();
    return id;
}

std::int64_t DataSetBuilder::importLine(std::int64_t importId, const ImportLine& line) {
    auto* state = stateOf(handle());
    const std::int64_t id = state->nextval(QStringLiteral("VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA_ITEM"));
    Statement insert(handle(),
                     QStringLiteral("INSERT INTO \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" "
                                    "(ID_IMPORTACAO_DADOS_EPTA_ITEM, ID_IMPORTACAO_DADOS_EPTA, "
                                    "IDENTIFICACAO_VEICULO, IDENTIFICADOR_PRODUTO, CODIGO_EMPRESA, "
                                    "CODIGO_FRENTISTA, QUANTIDADE, VALOR_UNITARIO, "
                                    "VALOR_TOTAL_ABASTECIMENTO, DATA_ABASTECIMENTO, CPF_CNPJ_MOTORISTA, "
                                    "NUMERO_CUPOM, MENSAGEM_ERRO, ANO_REQUISICAO, NUMERO_REQUISICAO) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                                    "?14, ?15)"));
    insert.bind(1, id)
        .bind(2, importId)
        .bind(3, orNull(line.plate))
        .bind(4, orNull(line.product))
        .bind(5, line.company)
        .bind(6, line.attendant)
        .bind(7, line.quantity)
        .bind(8, line.unitPrice)
        .bind(9, line.total)
        .bind(11, orNull(line.driverCpf))
        .bind(12, line.receipt)
        .bind(13, orNull(line.message))
        .bind(14, line.requisitionYear)
        .bind(15, line.requisitionNumber);
    if (line.supplied.isValid())
        insert.bind(10, toJulianDay(line.supplied));
    insert.run();
    return id;
}

} // namespace erpdb
