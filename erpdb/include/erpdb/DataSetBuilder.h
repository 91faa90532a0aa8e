#pragma once

// Small data sets for tests: a fresh database with the schema only, then the rows a test needs, a line each.
//
//   erpdb::DataSetBuilder data(dir.path("t.db"));
//   data.company(1, "Transportes São João Ltda").material(1001, "ÓLEO DIESEL S10").movementType(10, "REQ")
//       .settings(10, "/tmp/epta");
//   const auto id = data.importHeader({.company = 1});

#include "erpdb/ErpDb.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform::db {
class Connection;
}

namespace erpdb {

namespace detail {
class RowWriter;
}

struct PlateParameter {
    QString plate = {}; // as the parameter screen stores it, e.g. "ABC 1234"
    std::int64_t material = 0;
    std::int64_t account = 0;
    std::optional<std::int64_t> costObject = {};
    std::optional<std::int64_t> vehicle = {};
    QString targetPlate = {};
    std::optional<std::int64_t> targetVehicle = {};
};

struct ImportHeader {
    int company = 1;
    QString situacao = QStringLiteral("P");
    QString fileName = {};
    QString extension = {};
    QString user = QStringLiteral("VELDA");
    QDateTime created = QDateTime::currentDateTime();
};

// One supply line as stored in VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM (only the columns tests usually need).
struct ImportLine {
    QString plate = {};
    QString product = {};
    std::optional<int> company = 1;
    std::optional<std::int64_t> attendant = {};
    std::optional<double> quantity = 10;
    std::optional<double> unitPrice = 5.5;
    std::optional<double> total = 55;
    QDateTime supplied = QDateTime(QDate(2024, 3, 1), QTime(8, 0));
    QString driverCpf = {};
    std::optional<std::int64_t> receipt = {};
    QString message = {}; // MENSAGEM_ERRO; empty stores null
    std::optional<int> requisitionYear = {};
    std::optional<std::int64_t> requisitionNumber = {};
};

class DataSetBuilder {
public:
    // Creates `path` with the schema only, or with the demo data set and its sample files beside it (refuses
    // an existing file), and opens it with the server side.
    explicit DataSetBuilder(const QString& path, DataSet dataSet = DataSet::Empty);
    // Writes into the ERP's schemas a server already holds (erpdb::createServerDatabase), through the
    // database layer's `connection`; the same rows, with keys from the server's sequences.
    explicit DataSetBuilder(platform::db::Connection& connection);
    ~DataSetBuilder();
    DataSetBuilder(const DataSetBuilder&) = delete;
    DataSetBuilder& operator=(const DataSetBuilder&) = delete;

    // The embedded database's connection and handle; a builder on a server has neither (throws Error).
    Connection& connection();
    sqlite3* handle() const;

    DataSetBuilder& company(int code, const QString& name);
    DataSetBuilder& branch(int company, int branch);
    DataSetBuilder& material(std::int64_t code, const QString& name,
                             const QString& situacao = QStringLiteral("D"));
    DataSetBuilder& movementType(std::int64_t code, const QString& description);
    DataSetBuilder& costObject(std::int64_t code, const QString& description, bool active = true);
    DataSetBuilder& vehicle(std::int64_t code, const QString& plate,
                            std::optional<std::int64_t> costObject = {}, bool writtenOff = false);
    DataSetBuilder& account(std::int64_t code, int company, const QString& conta, const QString& description,
                            std::optional<std::int64_t> parent = {}, bool requiresCostObject = false,
                            bool active = true);
    DataSetBuilder& employee(std::int64_t code, const QString& name, bool dismissed = false);
    DataSetBuilder& entity(std::int64_t code, const QString& name, const QString& cpfCnpj);
    // A product mapping row; its key comes from VELDA_FRO.SQ_MATERIAL_DE_PARA_EPTA.
    DataSetBuilder& productMapping(const QString& eptaCode, const QString& description,
                                   std::optional<std::int64_t> material);
    DataSetBuilder& plateParameter(const PlateParameter& parameter);
    DataSetBuilder& settings(std::optional<std::int64_t> movementType, const QString& folder);

    // Keys come from the integration's sequences, as the screens draw them.
    std::int64_t importHeader(const ImportHeader& header);
    std::int64_t importLine(std::int64_t importId, const ImportLine& line);

private:
    std::optional<Connection> m_connection;
    std::unique_ptr<detail::RowWriter> m_writer;
};

} // namespace erpdb
