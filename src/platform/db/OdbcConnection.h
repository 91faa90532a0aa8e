#pragma once

#include "Connection.h"
#include "SqlDialect.h"
#include "StatementCache.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

namespace platform::db {

// A connection through an ODBC driver manager (unixODBC). Named parameters become positional markers;
// values are bound with the SQL type of their kind and fields are typed from the result's column
// descriptions. The dialect follows the database the data source reports (SQL_DBMS_NAME, see
// SqlDialect::forDbms): an Oracle server gets the statements as the screens write them; MariaDB in Oracle
// mode gets them through its small pass; an SQLite database gets them through the embedded dialect's
// translator, with date-times stored as Julian day numbers exactly as the embedded driver stores them, so
// both drivers see the same data. Transactions switch the connection's commit mode off and end with
// SQLEndTran. An anonymous block the server runs itself runs with the commit mode off inside a savepoint: a
// block that fails half way leaves nothing behind, also on an engine that would commit each statement of a
// procedure by itself. A value read piece by piece (Param::setAsStream) goes to the driver as data at
// execution, in pieces. A host's handle is never disconnected or freed; a handle opened here is.
class OdbcConnection : public Connection {
public:
    // `dbc` is a connected SQLHDBC. With `env`, the connection owns both and frees them when it goes.
    OdbcConnection(void* dbc, void* env = nullptr);
    ~OdbcConnection() override;

    int execute(const QString& sql, const ParamList& params = {}) override;
    QList<ResultColumn> selectRows(const QString& sql, const ParamList& params,
                                   const RowHandler& onRow) override;

    bool inTransaction() const override { return m_inTransaction; }
    void begin() override;
    void commit() override;
    void rollback() override;

    void* nativeHandle() const override { return m_dbc; }

    // The database's name as the data source reports it ("SQLite", "MariaDB", "Oracle").
    const QString& dbmsName() const { return m_dbmsName; }
    // The dialect the statements go through.
    SqlDialect& dialect() const { return *m_dialect; }
    // Whether statements go through the embedded dialect's translator.
    bool translates() const { return m_embedded; }
    // Reads again what the dialect knows of the database (after objects were made on it).
    void reloadDialect();

private:
    struct Prepared;
    using Lease = StatementCache<Prepared>::Lease;
    struct Bindings;

    Lease acquire(const QString& engineSql, const QString& original);
    void bind(Prepared& prepared, Bindings& bindings, const ParamList& params, const QString& original);
    int run(const QString& engineSql, const ParamList& params, const QString& original,
            const RowHandler* onRow, QList<ResultColumn>* columns);
    // Hands the driver the values it asks for piece by piece; answers how the statement then ended.
    int putStreams(void* stmt, Bindings& bindings, const QString& original);
    void fetch(void* stmt, const RowHandler& onRow, QList<ResultColumn>& columns, const QString& original);
    int runBlock(const QList<struct BlockStep>& steps, const ParamList& params, const QString& original);
    int runServerBlock(const QString& engineSql, const ParamList& params, const QString& original);
    int runTranslated(const TranslatedStatement& t, const ParamList& params, const QString& original,
                      const RowHandler* onRow, QList<ResultColumn>* columns);
    void direct(const QString& sql);
    void setAutocommit(bool on, const QString& statement);
    void endTransaction(bool commit);
    QStringList catalogColumn(const QString& sql);
    // The type `column` of `table` was declared with, as the data source's catalog tells; empty when it
    // does not.
    QString declaredType(const QString& table, const QString& column);
    // Raises the error of a number `param` holds that the embedded engine cannot keep exactly.
    [[noreturn]] void refuseInexact(const Prepared& prepared, const class Param& param,
                                    const QString& original);

    void* m_dbc;
    void* m_env;
    QString m_dbmsName;
    std::unique_ptr<SqlDialect> m_dialect;
    bool m_embedded = false;
    bool m_inTransaction = false;
    int m_blockDepth = 0;
    // Held by pointer: Prepared is known only to the source file.
    std::unique_ptr<StatementCache<Prepared>> m_cache;
};

} // namespace platform::db
