#pragma once

#include "Param.h"
#include "SqlTranslator.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::db {

struct ResultColumn {
    QString name;
    QString declType; // declared type of the column it comes from; empty for an expression
};

// Rows as the engine gave them: integers, reals, texts, byte arrays or null.
struct ResultSet {
    QList<ResultColumn> columns;
    std::vector<QVector<QVariant>> rows;
};

// Sees every statement run through the layer, as written by its caller, with its parameters.
using TraceHandler = std::function<void(const QString& sql, const ParamList& params)>;

// The embedded engine's driver on one native connection: translates the ERP's dialect, keeps prepared
// statements, binds parameters, runs anonymous blocks inside a savepoint. It closes the handle only when
// it opened it itself; a host's handle is left as it was found.
class SqliteConnection {
public:
    SqliteConnection(sqlite3* handle, bool owned);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    sqlite3* handle() const { return m_db; }
    SqlTranslator& translator() { return m_translator; }

    // Reads the schema names of the dialect from the database's SQL_DIALECT_SCHEMA table, if it has one.
    void loadDialectSchemas();

    // Runs a statement (or block); rows it returns are discarded. Answers the rows changed.
    int execute(const QString& sql, const ParamList& params = {});
    // Runs a statement and answers all its rows.
    ResultSet select(const QString& sql, const ParamList& params = {});

    bool inTransaction() const;
    void begin();
    void commit();
    void rollback();

    void setTraceHandler(TraceHandler handler) { m_trace = std::move(handler); }

    // Called when a transaction ends through this driver (commit or rollback, also inside blocks).
    std::function<void()> onCommitted;
    std::function<void()> onRolledBack;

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
    void trace(const QString& sql, const ParamList& params);
    [[noreturn]] void fail(const QString& statement);
    void endedTransaction(const QString& engineSql);

    sqlite3* m_db;
    bool m_owned;
    SqlTranslator m_translator;
    QHash<QString, Prepared*> m_cache;
    TraceHandler m_trace;
    int m_blockDepth = 0;
};

} // namespace platform::db
