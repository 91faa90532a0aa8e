#pragma once

#include "Param.h"
#include "ResultSet.h"

#include <QString>
#include <functional>

namespace platform::db {

// Sees every statement run through the layer, as written by its caller, with its parameters.
using TraceHandler = std::function<void(const QString& sql, const ParamList& params)>;

// Takes one row of a statement as it is read: the columns as far as they are known (an expression's column
// has no declared type and takes the kind of its first value that is not null, so its kind may still change
// until that value comes; the values before it are null) and the row's values, typed, for the taking.
using RowHandler = std::function<void(const QList<ResultColumn>& columns, QVector<QVariant>& values)>;

// One open connection as Database and Query use it, whatever engine is behind it. A driver (see
// Driver.h) makes these; the SQLite one is SqliteConnection. Statements arrive in the dialect the
// screens write, with named parameters (`:NAME`, `:1`); a driver whose engine speaks another dialect or
// takes positional markers translates them itself. Errors are DatabaseErrors with the engine's own text.
class Connection {
public:
    Connection() = default;
    virtual ~Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs a statement (or block); rows it returns are discarded. Answers the rows changed.
    virtual int execute(const QString& sql, const ParamList& params = {}) = 0;
    // Runs a statement and answers all its rows, typed. A statement that returns no rows at all (not a
    // query) answers no columns.
    ResultSet select(const QString& sql, const ParamList& params = {});
    // The same, each row handed to `onRow` as it is read and kept by no one else, so a long result need not
    // be held whole; answers the columns.
    virtual QList<ResultColumn> selectRows(const QString& sql, const ParamList& params,
                                           const RowHandler& onRow) = 0;

    virtual bool inTransaction() const = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // The engine's own handle (a sqlite3* for the SQLite driver, the SQLHDBC for ODBC).
    virtual void* nativeHandle() const = 0;

    void setTraceHandler(TraceHandler handler) { m_trace = std::move(handler); }

    // Called when a transaction ends through this connection (commit or rollback, also when a caller
    // writes COMMIT or ROLLBACK, or a block does).
    std::function<void()> onCommitted;
    std::function<void()> onRolledBack;

protected:
    // The statement's first word in upper case ("SELECT", "BEGIN", "SET"...).
    static QString firstWord(const QString& sql);
    // Every driver traces the statements as their callers wrote them, before running them.
    void trace(const QString& sql, const ParamList& params) const;
    void committed() const;
    void rolledBack() const;

private:
    TraceHandler m_trace;
};

} // namespace platform::db
