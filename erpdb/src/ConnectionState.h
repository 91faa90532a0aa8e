#pragma once

// The package state of one connection, as an Oracle session keeps it: current company, the user's
// restrictions, the clock offset, the accounting inconsistencies recorded by a posting, the values drawn from
// sequences, and the second connection that keeps the sequence counters.

#include "erpdb/ErpDb.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

struct sqlite3;

namespace erpdb::detail {

struct Inconsistency {
    std::optional<std::int64_t> company;
    double date = 0;
    std::optional<std::int64_t> key;
    QString kind;
    QString document;
    QString description;
};

// The sequence file could not be opened, read or written: raised with a message naming the file, and
// reported to the caller as a file error rather than as a statement's.
class SidecarError : public Error {
public:
    using Error::Error;
};

class ConnectionState {
public:
    explicit ConnectionState(sqlite3* db) : m_db(db) {}
    ~ConnectionState();
    ConnectionState(const ConnectionState&) = delete;
    ConnectionState& operator=(const ConnectionState&) = delete;

    sqlite3* db() const { return m_db; }

    QString user = QStringLiteral("VELDA");
    std::optional<std::int64_t> company;
    bool noInsert = false;
    bool noUpdate = false;
    bool noDelete = false;
    double clockOffsetDays = 0;
    bool nlsParametersSet = false;
    std::vector<Inconsistency> inconsistencies;

    // The server's clock as this connection sees it: the local time as a Julian day, plus the offset.
    double sysdate() const;

    // Next value of a sequence (name as written, any case, blanks around it ignored); throws Error naming an
    // unknown sequence.
    std::int64_t nextval(const QString& name);
    std::int64_t currval(const QString& name) const;

    // Registrations that point at this state; the last one to go deletes it (SQLite calls xDestroy once per
    // function when the connection closes).
    std::atomic<int> references{0};

private:
    struct Definition {
        std::int64_t start = 1;
        std::int64_t increment = 1;
        QString keyTable;
        QString keyColumn;
    };
    Definition definition(const QString& name) const;
    sqlite3* sidecar();
    QString sidecarPath() const;
    // Closes the sequence file when it was deleted or replaced since it was opened, so the next use
    // opens the file now at its place.
    void dropMovedSidecar();
    // The lowest value the counter may hand out next: past the highest key of the table it feeds (and
    // past what this connection drew already).
    std::int64_t floorOf(const QString& name, const Definition& definition) const;
    // Raises the counter to the floor (creating it when missing); a stale copy of the file is repaired here.
    void initialiseCounter(const QString& name, const Definition& definition);
    std::optional<std::int64_t> draw(const QString& name, const Definition& definition);

    sqlite3* m_db;
    sqlite3* m_sidecar = nullptr;
    std::set<QString> m_initialisedCounters;
    std::map<QString, std::int64_t> m_currentValues;
};

// The state installed on `db`, or null when the server side is not installed there.
ConnectionState* stateOf(sqlite3* db);

} // namespace erpdb::detail
