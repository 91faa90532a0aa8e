#pragma once

#include "SqlValue.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct sqlite3;

namespace platform::db {
class Connection;
}

namespace erpdb::detail {

// Where a data set's rows go: one row into one of the ERP's tables (named as the ERP names it, SCHEMA.TABLE),
// and the next key of one of its sequences. The data set builder writes through it, so the same rows reach
// the embedded database and a server alike.
class RowWriter {
public:
    virtual ~RowWriter() = default;
    virtual void insert(const QString& table, const QStringList& columns,
                        const std::vector<SqlValue>& values) = 0;
    virtual std::int64_t nextval(const QString& sequence) = 0;
};

// On the embedded database's own handle: the object's one quoted name, dates as Julian day numbers, keys from
// the connection's sequence counters.
class SqliteRowWriter : public RowWriter {
public:
    explicit SqliteRowWriter(sqlite3* db) : m_db(db) {}
    void insert(const QString& table, const QStringList& columns,
                const std::vector<SqlValue>& values) override;
    std::int64_t nextval(const QString& sequence) override;

private:
    sqlite3* m_db;
};

// Through the database layer (a server reached through ODBC): the statement as the product writes its own,
// with named binds, keys from the server's sequences.
class LayerRowWriter : public RowWriter {
public:
    explicit LayerRowWriter(platform::db::Connection& connection) : m_connection(connection) {}
    void insert(const QString& table, const QStringList& columns,
                const std::vector<SqlValue>& values) override;
    std::int64_t nextval(const QString& sequence) override;

private:
    platform::db::Connection& m_connection;
};

} // namespace erpdb::detail
