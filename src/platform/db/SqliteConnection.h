#pragma once

#include "Connection.h"
#include "SqlTranslator.h"
#include "StatementCache.h"
#include "WrittenColumn.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <optional>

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

    // Runs a statement (or block); rows it returns are discarded. Answers the rows changed. A value read
    // piece by piece (Param::setAsStream) goes in as zeros of its length, then is written over them through
    // the engine's incremental large-value writes, so neither the statement nor the engine builds it whole;
    // the engine then keeps it as bytes (a large text's UTF-8), which the layer reads back as the text.
    int execute(const QString& sql, const ParamList& params = {}) override;
    QList<ResultColumn> selectRows(const QString& sql, const ParamList& params,
                                   const RowHandler& onRow) override;

    bool inTransaction() const override;
    void begin() override;
    void commit() override;
    void rollback() override;

private:
    struct Prepared {
        sqlite3_stmt* stmt = nullptr; // null for a text without a statement (comments only)
        QVector<QString> paramNames;  // upper case, without the leading colon
        bool busy = false;
        // The result's columns, typed by their declared types, made on the first run and kept while the
        // engine runs the statement as it was prepared: `declared` tells the columns so typed (the others,
        // expressions, are typed by their values on each run); `preparedAs` is the engine's count of the
        // statement's re-preparations (after a schema change) when they were made.
        QList<ResultColumn> columns;
        QVector<bool> declared;
        int preparedAs = -1;

        Prepared() = default;
        Prepared(const Prepared&) = delete;
        Prepared& operator=(const Prepared&) = delete;
        ~Prepared();
        void reset();
    };
    using Lease = StatementCache<Prepared>::Lease;

    Lease acquire(const QString& engineSql, const QString& original);
    // A parameter read piece by piece binds as zeros of its length, and only as `streamed`.
    void bind(Prepared& prepared, const ParamList& params, const QString& original,
              const Param* streamed = nullptr);
    // Steps through the statement; each row goes to `onRow`, typed by `columns` (both or neither).
    int runSteps(Prepared& prepared, const QString& original, const RowHandler* onRow,
                 QList<ResultColumn>* columns);
    // Where a view keeps the values of one of its columns: `column` of `table`, the row whose `keyColumn`
    // holds the view's key (listed in the database's SQL_DIALECT_COLUMN_STORE).
    struct ColumnStore {
        QString table;
        QString column;
        QString keyColumn;
    };
    std::optional<ColumnStore> columnStore(const WrittenColumn& target);
    // Zeros of `size` bytes where `store` keeps the value of the view's row `key`; answers their row id.
    qint64 reserveStored(const ColumnStore& store, qint64 key, qint64 size, const QString& original);
    static QString quoted(QString name);
    int runStreaming(const QString& engineSql, const ParamList& params, const Param& streamed,
                     const QString& original);
    void writeStream(const QString& database, const QString& table, const QString& column, qint64 rowid,
                     QIODevice& source, const QString& original);
    int runBlock(const TranslatedStatement& block, const ParamList& params, const QString& original);
    void control(const char* sql);
    // Raises the error of a number `param` holds that the engine cannot keep exactly, naming the column the
    // statement writes it into.
    [[noreturn]] void refuseInexact(const Prepared& prepared, const Param& param, const QString& original);
    // Raises the DatabaseError of a call that answered `code`.
    [[noreturn]] void fail(const QString& statement, int code);
    void endedTransaction(const QString& engineSql);

    sqlite3* m_db;
    bool m_owned;
    SqlTranslator m_translator;
    StatementCache<Prepared> m_cache;
    int m_blockDepth = 0;
};

} // namespace platform::db
