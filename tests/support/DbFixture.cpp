/*
 * Builds the file, tables and rows a test starts from through the raw SQLite handle, then lends
 * that handle to the "Data_Base" connection. The fixture keeps ownership of the handle, so
 * teardown drops the connection first and closes SQLite afterwards.
 */
#include "DbFixture.h"

#include <sqlite3.h>
#include <stdexcept>

namespace testsupport {

void DbFixture::SetUp() {
    const std::string path = dir.stdPath("test.db");
    ASSERT_EQ(sqlite3_open(path.c_str(), &host), SQLITE_OK);
    raw("PRAGMA journal_mode=WAL");
    raw("CREATE TABLE SQL_DIALECT_SCHEMA(NAME TEXT PRIMARY KEY)");
    raw("INSERT INTO SQL_DIALECT_SCHEMA VALUES ('APP')");
    raw("CREATE TABLE DUAL(DUMMY VARCHAR2(1))");
    raw("INSERT INTO DUAL VALUES ('X')");
    // The quotes make APP.ITEM one table name with a dot in it; unquoted, SQLite would look for a
    // database called APP.
    raw("CREATE TABLE \"APP.ITEM\"(ID NUMBER PRIMARY KEY, NOME VARCHAR2(20) NOT NULL, PRECO NUMBER(10,2),"
        " DATA DATE, OBS CLOB, FOTO BLOB)");
    raw("INSERT INTO \"APP.ITEM\" VALUES (1, 'Diesel', 5.5, 2460000.5, 'texto', NULL)");
    raw("INSERT INTO \"APP.ITEM\" VALUES (2, 'Gasolina', 6.25, NULL, NULL, NULL)");
    raw("INSERT INTO \"APP.ITEM\" VALUES (3, 'Óleo', NULL, NULL, NULL, NULL)");
    db = std::make_unique<platform::db::Database>(QStringLiteral("Data_Base"));
    db->attach({QStringLiteral("sqlite3"), host});
}

void DbFixture::TearDown() {
    db.reset();
    // TearDown also runs after a failed open in SetUp, when host may be null or may still need
    // closing.
    if (host) {
        EXPECT_EQ(sqlite3_close(host), SQLITE_OK) << "the layer left statements open on the host's handle";
    }
}

void DbFixture::raw(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(host, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied before sqlite3_free releases the buffer.
        const std::string text = message ? message : "?";
        sqlite3_free(message);
        throw std::runtime_error(text + " in " + sql);
    }
}

long long DbFixture::count(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(host, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(host));
    // Stays -1 when the statement yields no row, which keeps that apart from a count of 0.
    long long n = -1;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        n = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return n;
}

} // namespace testsupport
