#pragma once

// Thin RAII wrappers over the SQLite C API, used by every part of erpdb. Failures throw erpdb::Error carrying
// the engine's text.

#include "erpdb/ErpDb.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <sqlite3.h>

namespace erpdb::detail {

QString engineMessage(sqlite3* db);
[[noreturn]] void throwEngineError(sqlite3* db, const QString& context);

// Runs statements that return no rows.
void exec(sqlite3* db, const QString& sql);

class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bindNull(int index);
    Statement& bind(int index, double value);
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, const QString& value); // a null QString binds null
    Statement& bind(int index, const char* value) { return bind(index, QString::fromUtf8(value)); }
    Statement& bindBlob(int index, const QByteArray& value);
    Statement& bind(int index, std::optional<double> value);
    Statement& bind(int index, std::optional<std::int64_t> value);
    Statement& bind(int index, std::optional<int> value);

    // True when a row is available, false when the statement is done.
    bool step();
    void run(); // steps to the end
    void reset();

    bool isNull(int column) const;
    double real(int column) const;
    std::int64_t integer(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    std::optional<double> optionalReal(int column) const;
    std::optional<std::int64_t> optionalInteger(int column) const;

    sqlite3_stmt* handle() const { return m_stmt; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
};

// A savepoint of our own: rolled back and released on destruction unless released by hand.
class Savepoint {
public:
    Savepoint(sqlite3* db, const char* name);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void release();

private:
    sqlite3* m_db;
    QByteArray m_name;
    bool m_open = true;
};

// Julian day numbers (SQLite's julianday(), as the DATE columns store them) from and to local date-times.
double toJulianDay(const QDateTime& local);
QDateTime fromJulianDay(double jd);

} // namespace erpdb::detail
