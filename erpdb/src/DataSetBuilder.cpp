/*
 * Fills the ERP tables with rows for a data set, either in an embedded database file it creates or
 * through a connection supplied by the caller. The constructor chooses the row writer, and from
 * then on the insert methods talk only to that writer, so their code is the same for both targets.
 * Most of them return the builder for chaining; the two import methods return the generated id
 * instead, because a line has to name its header. Small helpers turn absent optionals, and the
 * texts that may be left out, into nulls before the writer sees them.
 */
#include "erpdb/DataSetBuilder.h"

#include "RowWriter.h"

namespace erpdb {

using namespace detail;

namespace {

// An empty text is stored as null, as Oracle stores it.
SqlValue text(const QString& value) {
    // isEmpty() is true for a null QString as well as for a zero-length one, so both end up as
    // null.
    return value.isEmpty() ? SqlValue() : SqlValue(value);
}

// Maps an absent value to null and widens a present one to one of the two number types a cell can
// hold. The type decides, not the value: a std::optional<int> holding 2 becomes the 64-bit integer
// 2, while a double holding 2 stays the real 2.0.
template <typename T> SqlValue optional(const std::optional<T>& value) {
    if (!value)
        return {};
    // Chosen at compile time from T, so each instantiation contains a single conversion.
    if constexpr (std::is_floating_point_v<T>)
        return double(*value);
    else
        return std::int64_t(*value);
}

// Yes/no columns hold the integers 1 and 0; the cast selects the integer alternative of SqlValue
// explicitly.
SqlValue flag(bool value) {
    return std::int64_t(value ? 1 : 0);
}

} // namespace

// Embedded target. The order matters: the database is created with its data set first, then
// opened, and only then can the writer take the raw SQLite handle, which belongs to m_connection
// and must not be used after that connection closes.
DataSetBuilder::DataSetBuilder(const QString& path, DataSet dataSet) {
    createDatabase(path, dataSet);
    m_connection = openDatabase(path);
    m_writer = std::make_unique<SqliteRowWriter>(m_connection->handle());
}

// Server target. m_connection stays null here, and that null is how connection() and handle()
// recognise that there is no embedded database to give out.
DataSetBuilder::DataSetBuilder(platform::db::Connection& connection)
    : m_writer(std::make_unique<LayerRowWriter>(connection)) {}

DataSetBuilder::~DataSetBuilder() = default;

// Only for a builder made from a path; throws Error for one that writes to a server. The reference
// points at the connection the builder owns, so it must not outlive the builder.
Connection& DataSetBuilder::connection() {
    if (!m_connection)
        throw Error(
            QStringLiteral("Este conjunto de dados é gravado num servidor, não num arquivo do banco de "
                           "dados embutido."));
    return *m_connection;
}

// Has the same precondition as connection(): without an embedded database it throws instead of
// returning null, so callers need no null check for the server case.
sqlite3* DataSetBuilder::handle() const {
    if (!m_connection)
        throw Error(
            QStringLiteral("Este conjunto de dados é gravado num servidor, não num arquivo do banco de "
                           "dados embutido."));
    return m_connection->handle();
}

DataSetBuilder& DataSetBuilder::company(int code, const QString& name) {
    m_writer->insert(QStringLiteral("VELDA_FIS.EMPRESA"),
                     {QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL")},
                     {std::int64_t(code), name});
    return *this;
}

DataSetBuilder& DataSetBuilder::branch(int company, int branch) {
    m_writer->insert(QStringLiteral("VELDA_FIS.FILIAL"),
                     {QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("CODIGO_EMPRESA_FILIAL")},
                     {std::int64_t(company), std::int64_t(branch)});
    return *this;
}

DataSetBuilder& DataSetBuilder::material(std::int64_t code, const QString& name, const QString& situacao) {
    m_writer->insert(QStringLiteral("VELDA_MAT.MATERIAL"),
                     {QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("NOME"), QStringLiteral("SITUACAO")},
                     {code, name, situacao});
    return *this;
}

// The code given here is the one settings() later refers to through its movementType argument.
DataSetBuilder& DataSetBuilder::movementType(std::int64_t code, const QString& description) {
    m_writer->insert(QStringLiteral("VELDA_MAT.TIPO_MOVIMENTACAO"),
                     {QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"), QStringLiteral("DESCRICAO")},
                     {code, description});
    return *this;
}

DataSetBuilder& DataSetBuilder::costObject(std::int64_t code, const QString& description, bool active) {
    m_writer->insert(
        QStringLiteral("VELDA_GER.OBJETO_CUSTO"),
        {QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("DESCRICAO"), QStringLiteral("ATIVO")},
        {code, description, flag(active)});
    return *this;
}

// The plate is used twice: inside the description, so ABC1234 gives "VEÍCULO ABC1234", and as the
// plate column, where an empty plate becomes null. writtenOff is turned into a fixed write-off
// date, 31 January 2023 at midnight; a vehicle still in use has null there.
DataSetBuilder& DataSetBuilder::vehicle(std::int64_t code, const QString& plate,
                                        std::optional<std::int64_t> costObject, bool writtenOff) {
    m_writer->insert(QStringLiteral("VELDA_FRO.EQUIPAMENTO"),
                     {QStringLiteral("CODIGO_EQUIPAMENTO"), QStringLiteral("DESCRICAO"),
                      QStringLiteral("NUMERO_PLACA"), QStringLiteral("CODIGO_OBJETO_CUSTO"),
                      QStringLiteral("DATA_BAIXA")},
                     {code, QStringLiteral("VEÍCULO %1").arg(plate), text(plate), optional(costObject),
                      writtenOff ? SqlValue(QDateTime(QDate(2023, 1, 31), QTime(0, 0))) : SqlValue()});
    return *this;
}

// The same conta text fills both CONTA and CLASSIFICACAO, so accounts added here have no separate
// dotted classification. Without a parent the account is stored with a null CODIGO_CONTA_PAI,
// which makes it a root of the account tree.
DataSetBuilder& DataSetBuilder::account(std::int64_t code, int company, const QString& conta,
                                        const QString& description, std::optional<std::int64_t> parent,
                                        bool requiresCostObject, bool active) {
    m_writer->insert(QStringLiteral("VELDA_FIS.CONTA_CONTABIL"),
                     {QStringLiteral("CODIGO_CONTA_CONTABIL"), QStringLiteral("CODIGO_EMPRESA"),
                      QStringLiteral("CONTA"), QStringLiteral("CLASSIFICACAO"), QStringLiteral("DESCRICAO"),
                      QStringLiteral("CODIGO_CONTA_PAI"), QStringLiteral("ATIVA"),
                      QStringLiteral("POSSUI_CENTRO_CUSTO")},
                     {code, std::int64_t(company), conta, conta, description, optional(parent), flag(active),
                      flag(requiresCostObject)});
    return *this;
}

// A dismissed employee gets the fixed date 30 June 2023; a null DATA_DEMISSAO means still
// employed.
DataSetBuilder& DataSetBuilder::employee(std::int64_t code, const QString& name, bool dismissed) {
    m_writer->insert(
        QStringLiteral("VELDA_RH.FUNCIONARIO"),
        {QStringLiteral("CODIGO_FUNCIONARIO"), QStringLiteral("NOME"), QStringLiteral("DATA_DEMISSAO")},
        {code, name, dismissed ? SqlValue(QDateTime(QDate(2023, 6, 30), QTime(0, 0))) : SqlValue()});
    return *this;
}

DataSetBuilder& DataSetBuilder::entity(std::int64_t code, const QString& name, const QString& cpfCnpj) {
    m_writer->insert(QStringLiteral("VELDA_VEN.ENTIDADE"),
                     {QStringLiteral("CODIGO_ENTIDADE"), QStringLiteral("NOME"), QStringLiteral("CPF_CNPJ")},
                     {code, name, text(cpfCnpj)});
    return *this;
}

// The id comes from the sequence, so it follows the order of the calls. Leaving out the material
// stores a product code that is known but mapped to nothing, which is a different case from having
// no row at all.
DataSetBuilder& DataSetBuilder::productMapping(const QString& eptaCode, const QString& description,
                                               std::optional<std::int64_t> material) {
    const std::int64_t id = m_writer->nextval(QStringLiteral("VELDA_FRO.SQ_MATERIAL_DE_PARA_EPTA"));
    m_writer->insert(QStringLiteral("VELDA_FRO.MATERIAL_DE_PARA_EPTA"),
                     {QStringLiteral("ID_MATERIAL_DE_PARA_EPTA"), QStringLiteral("CODIGO_MATERIAL_DE"),
                      QStringLiteral("DESCRICAO_MATERIAL_DE"), QStringLiteral("CODIGO_MATERIAL_PARA")},
                     {id, eptaCode, description, optional(material)});
    return *this;
}

// Plate, material and account are passed on as they are; the cost object, the vehicle and the two
// target fields may be missing and are then stored as null.
DataSetBuilder& DataSetBuilder::plateParameter(const PlateParameter& p) {
    const std::int64_t id = m_writer->nextval(QStringLiteral("VELDA_FRO.SQ_PARAMETRO_PLACA_EPTA"));
    m_writer->insert(QStringLiteral("VELDA_FRO.PARAMETRO_PLACA_EPTA"),
                     {QStringLiteral("ID_PARAMETRO_PLACA_EPTA"), QStringLiteral("PLACA"),
                      QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("CODIGO_CONTA_CONTABIL"),
                      QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("CODIGO_EQUIPAMENTO"),
                      QStringLiteral("PLACA_PARA"), QStringLiteral("CODIGO_EQUIPAMENTO_PARA")},
                     {id, p.plate, p.material, p.account, optional(p.costObject), optional(p.vehicle),
                      text(p.targetPlate), optional(p.targetVehicle)});
    return *this;
}

// Each call inserts another row with a new id and does not replace earlier settings, so call it
// once when a single settings row is wanted.
DataSetBuilder& DataSetBuilder::settings(std::optional<std::int64_t> movementType, const QString& folder) {
    const std::int64_t id = m_writer->nextval(QStringLiteral("VELDA_FRO.SQ_PARAMETRO_EPTA"));
    m_writer->insert(QStringLiteral("VELDA_FRO.PARAMETRO_EPTA"),
                     {QStringLiteral("ID_PARAMETRO_EPTA"), QStringLiteral("CODIGO_TIPO_MOVIMENTACAO_REQ"),
                      QStringLiteral("CAMINHO_ARQUIVO_EPTA")},
                     {id, optional(movementType), text(folder)});
    return *this;
}

// Breaks the chain on purpose of the id: the value returned is what importLine() expects as its
// importId.
std::int64_t DataSetBuilder::importHeader(const ImportHeader& header) {
    // The id is drawn before the insert because it is both stored in the row and returned to the
    // caller.
    const std::int64_t id = m_writer->nextval(QStringLiteral("VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA"));
    m_writer->insert(QStringLiteral("VELDA_FRO.IMPORTACAO_DADOS_EPTA"),
                     {QStringLiteral("ID_IMPORTACAO_DADOS_EPTA"), QStringLiteral("CODIGO_EMPRESA"),
                      QStringLiteral("USUARIO_IMPORTACAO"), QStringLiteral("DATA_IMPORTACAO"),
                      QStringLiteral("NOME_ARQUIVO"), QStringLiteral("EXTENSAO_ARQUIVO"),
                      QStringLiteral("SITUACAO")},
                     {id, std::int64_t(header.company), text(header.user), header.created,
                      text(header.fileName), text(header.extension), header.situacao});
    return id;
}

// importId should come from importHeader(); it is written without a check here. Nearly every field
// may be missing, which allows incomplete lines to be built: empty texts, absent optionals and an
// invalid supply date are all stored as null. The returned id is the line's own, not the header's.
std::int64_t DataSetBuilder::importLine(std::int64_t importId, const ImportLine& line) {
    const std::int64_t id = m_writer->nextval(QStringLiteral("VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA_ITEM"));
    m_writer->insert(QStringLiteral("VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM"),
                     {QStringLiteral("ID_IMPORTACAO_DADOS_EPTA_ITEM"),
                      QStringLiteral("ID_IMPORTACAO_DADOS_EPTA"), QStringLiteral("IDENTIFICACAO_VEICULO"),
                      QStringLiteral("IDENTIFICADOR_PRODUTO"), QStringLiteral("CODIGO_EMPRESA"),
                      QStringLiteral("CODIGO_FRENTISTA"), QStringLiteral("QUANTIDADE"),
                      QStringLiteral("VALOR_UNITARIO"), QStringLiteral("VALOR_TOTAL_ABASTECIMENTO"),
                      QStringLiteral("DATA_ABASTECIMENTO"), QStringLiteral("CPF_CNPJ_MOTORISTA"),
                      QStringLiteral("NUMERO_CUPOM"), QStringLiteral("MENSAGEM_ERRO"),
                      QStringLiteral("ANO_REQUISICAO"), QStringLiteral("NUMERO_REQUISICAO")},
                     {id, importId, text(line.plate), text(line.product), optional(line.company),
                      optional(line.attendant), optional(line.quantity), optional(line.unitPrice),
                      optional(line.total), line.supplied.isValid() ? SqlValue(line.supplied) : SqlValue(),
                      text(line.driverCpf), optional(line.receipt), text(line.message),
                      optional(line.requisitionYear), optional(line.requisitionNumber)});
    return id;
}

} // namespace erpdb
