#pragma once

#include "erpdb/DataSetBuilder.h"
#include "platform/db/Database.h"
#include "platform/db/OdbcConnection.h"
#include "platform/db/OdbcDriver.h"
#include "platform/db/Param.h"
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
inline void PrintTo(ErpEngine engine, std::ostream* out) {
    *out << nameOf(engine);
}

// The ERP's database with the schema only on one engine, a builder for the rows a test needs, and a
// "Data_Base" of the test's own on that engine with its statements traced. On the server the ERP's schemas
// are installed once (again only when their text changed: CTest runs each test in a process of its own), and
// every test starts from them emptied, with the sequences started again, as a new file starts. With the demo
// data set the database holds the demo's rows instead, its sample files under dir/epta; on the server that
// installs the ERP's database again for the test (the same text, so the schema-only suites find it
// installed).
class ErpEngineDatabase {
public:
    // From a test's SetUp: without a server it skips the test saying why, or fails it where the server is
    // required (EPTA_REQUIRE_SERVER).
    void open(ErpEngine engine, erpdb::DataSet dataSet = erpdb::DataSet::Empty);
    void close();

    ErpEngine engine() const { return m_engine; }
    bool onServer() const { return m_engine == ErpEngine::Server; }

    // A statement run beside the test's "Data_Base" (on a connection of the engine's own), written as the
    // product writes its statements: its rows, columns joined by '|' and rows by '\n', null as "NULL",
    // numbers as numbers (5.5, not 5.500), dates as "yyyy-MM-dd hh:mm:ss".
    QString rows(const QString& sql);
    // A statement's rows read through a connection of the engine's own that is not the test's "Data_Base"
    // (on the embedded engine a second connection to the file), so only what was committed is seen: each row
    // its values joined by '|', written as `rows` writes them.
    QStringList committedRows(const QString& sql, const platform::db::ParamList& params = {});
    // A statement without rows, run there too.
    void execute(const QString& sql, const platform::db::ParamList& params = {});
    // The company of the test's "Data_Base" session, set as the library sets it (the ERP's package state is
    // each connection's own).
    void setCompany(int company);

    TempDir dir;
    std::unique_ptr<erpdb::DataSetBuilder> data;
    std::unique_ptr<platform::db::Database> db;
    StatementLog log;

private:
    void outside(const std::function<void(platform::db::Connection&)>& use);

    ErpEngine m_engine = ErpEngine::Embedded;
    // The embedded file's second connection, made when committedRows first needs it.
    std::optional<erpdb::Connection> m_committed;
    std::optional<ServerDatabase> m_server;
    // The connection the builder writes through on the server, or the file's through the SQLite ODBC driver.
    std::unique_ptr<platform::db::OdbcConnection> m_outside;
    // The one "Data_Base" is attached to, on the ODBC engines.
    platform::db::OdbcDriver::Handles m_handles;
};

} // namespace testsupport
