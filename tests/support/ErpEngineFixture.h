#pragma once

#include "erpdb/DataSetBuilder.h"
#include "platform/db/Database.h"
#include "platform/db/OdbcConnection.h"
#include "platform/db/OdbcDriver.h"
#include "support/QtPrinters.h"
#include "support/ServerDatabase.h"
#include "support/StatementLog.h"
#include "support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace testsupport {

// The engines the ERP's database runs on: the embedded one on its own handle, the same file through the
// SQLite ODBC driver (the ERP's routines loaded as the driver's extension), and the MariaDB server in its
// Oracle mode with the ERP's Oracle text installed.
enum class ErpEngine { Embedded, SqliteOdbc, Server };

std::string nameOf(ErpEngine engine);
// For INSTANTIATE_TEST_SUITE_P: every engine, named by nameOf.
inline auto allErpEngines() {
    return ::testing::Values(ErpEngine::Embedded, ErpEngine::SqliteOdbc, ErpEngine::Server);
}
inline std::string erpEngineTestName(const ::testing::TestParamInfo<ErpEngine>& info) {
    return nameOf(info.param);
}

// The ERP's database with the schema only on the test's engine, a builder for the rows a test needs, and a
// "Data_Base" of the test's own on that engine with its statements traced. On the server the ERP's schemas
// are installed once (and again only when their text changed), and every test starts from them emptied, with
// the sequences started again, as a new file starts.
class ErpEngineFixture : public ::testing::TestWithParam<ErpEngine> {
protected:
    void SetUp() override;
    void TearDown() override;

    ErpEngine engine() const { return GetParam(); }
    bool onServer() const { return engine() == ErpEngine::Server; }
    // A statement run outside the test's "Data_Base" (the builder's connection): its rows, columns joined by
    // '|' and rows by '\n', null as "NULL", numbers as numbers (5.5, not 5.500).
    QString rows(const QString& sql);
    // A statement without rows, run there too.
    void execute(const QString& sql);

    TempDir dir;
    std::unique_ptr<erpdb::DataSetBuilder> data;
    std::unique_ptr<platform::db::Database> db;
    StatementLog log;

private:
    // Runs `use` on a connection of the engine's beside the test's "Data_Base".
    void outside(const std::function<void(platform::db::Connection&)>& use);

    std::optional<ServerDatabase> m_server;
    // The connection the builder writes through (the server, or the file through the SQLite ODBC driver).
    std::unique_ptr<platform::db::OdbcConnection> m_outside;
    // The one "Data_Base" is attached to, on the ODBC engines.
    platform::db::OdbcDriver::Handles m_handles;
};

} // namespace testsupport
