#pragma once

#include "Connection.h"
#include "SqlTranslator.h"

#include <QHash>
#include <QString>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::db {

// The embedded engine's connection: translates the Oracle dialect the screens write, keeps prepared
// statements, binds parameters, runs anonymous blocks inside a savepoint, and turns what the engine stores
// into typed values (date-times are stored as Julian day numbers). It closes the handle only when it
// opened it itself; a host's handle is left as it was found.
class SqliteConnection : public Connection {
public:
    SqliteConnection(sqlite3* handle, bool owned);
    ~SqliteConnection() override;

    sqlite3* handle() const { return m_db; }
    void* nativeHandle() const override { return m_db; }
    SqlTranslator& translator() { return m_translator; }

    // Reads the schema names of the dialect from the database's SQL_DIALECT_SCHEMA table, if it has one.
    void loadDialectSchemas();

    // Runs a statement (or block); rows it returns are discarded. Answers the rows changed.
    int execute(const QString& sql, const ParamList& params = {}) override;
    // Runs a statement and answers all its rows.
    ResultSet select(const QString& sql, const ParamList& params = {}) override;

    bool inTransaction() const override;
    void begin() override;
    void commit() override;
    void rollback() override;

private:
    struct Prepared {
        sqlite3_stmt* stmt = nullptr; // null for a text without a statement (comments only)
        QVector<QString> paramNames;  // upper case, without the leading colon
        bool busy = false;
    };
    class Lease;

    Lease acquire(const QString& engineSql, const QString& original);
    void bind(Prepared& prepared, const ParamList& params, const QString& original);
    int runSteps(Prepared& prepared, const QString& original, ResultSet* result);
    int runBlock(const TranslatedStatement& block, const ParamList& params, const QString& original);
    void control(const char* sql);
    [[noreturn]] void fail(const QString& statement);
    void endedTransaction(const QString& engineSql);

    sqlite3* m_db;
    bool m_owned;
    SqlTranslator m_translator;
    QHash<QString, Prepared*> m_cache;
    int m_blockDepth = 0;
};

} // namespace platform::db
