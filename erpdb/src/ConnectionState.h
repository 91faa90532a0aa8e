#pragma once

// The package state of one connection, as an Oracle session keeps it: current company, the user's
// restrictions, the clock offset, the accounting inconsistencies recorded by a posting, and the connection's
// sequences.

#include "SequenceCounters.h"
#include "erpdb/ErpDb.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <optional>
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

class ConnectionState {
public:
    explicit ConnectionState(sqlite3* db) : m_db(db), m_sequences(db) {}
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
    std::int64_t nextval(const QString& name) { return m_sequences.nextval(name); }
    std::int64_t currval(const QString& name) const { return m_sequences.currval(name); }

    // Registrations that point at this state; the last one to go deletes it (SQLite calls xDestroy once per
    // function when the connection closes).
    std::atomic<int> references{0};

private:
    sqlite3* m_db;
    SequenceCounters m_sequences;
};

// The state installed on `db`, or null when the server side is not installed there.
ConnectionState* stateOf(sqlite3* db);

} // namespace erpdb::detail
