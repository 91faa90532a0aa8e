#pragma once

// The sequences of one connection, as an Oracle session draws them. The counters live in the sidecar file
// "<database>-seq", written through a second connection of our own, so that a value drawn in a transaction
// that rolls back is never handed out again. A sequence defined with a cache takes a block of values from its
// counter in one durable write and hands them out from memory, as a server's sequence cache does: after a
// crash the rest of the block is skipped, never handed out again.

#include "Sqlite.h"
#include "erpdb/ErpDb.h"

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace erpdb::detail {

// The sequence file could not be opened, read or written: raised with a message naming the file, and
// reported to the caller as a file error rather than as a statement's.
class SidecarError : public Error {
public:
    using Error::Error;
};

class SequenceCounters {
public:
    explicit SequenceCounters(sqlite3* db) : m_db(db) {}
    ~SequenceCounters();
    SequenceCounters(const SequenceCounters&) = delete;
    SequenceCounters& operator=(const SequenceCounters&) = delete;

    // Next value of a sequence (name as written, any case, blanks around it ignored); throws Error naming an
    // unknown sequence.
    std::int64_t nextval(const QString& name);
    // The last value handed out on this connection.
    std::int64_t currval(const QString& name) const;

private:
    struct Definition {
        std::int64_t start = 1;
        std::int64_t increment = 1;
        std::int64_t cacheSize = 1; // values reserved by one write of the counter
        QString keyTable;
        QString keyColumn;
    };
    // Values reserved in the sidecar and not handed out yet: next, next + increment, ..., last.
    struct Block {
        Definition definition;
        std::int64_t next = 0;
        std::int64_t last = 0;
        std::int64_t repairs = 0; // of the counter, when the block was reserved
    };
    struct Reservation {
        std::int64_t last = 0;
        std::int64_t repairs = 0;
    };

    Definition definition(const QString& name) const;
    std::int64_t cacheSizeOf(const QString& name) const;
    sqlite3* sidecar();
    QString sidecarPath() const;
    // Closes the sequence file when it was deleted or replaced since it was opened, so the next use
    // opens the file now at its place; the blocks taken from the old file are dropped with it.
    void dropMovedSidecar();
    // The lowest value the counter may hand out next: past the highest key of the table it feeds (and
    // past what this connection drew already).
    std::int64_t floorOf(const QString& name, const Definition& definition) const;
    // Raises the counter to the floor (creating it when missing); a stale copy of the file is repaired here.
    void initialiseCounter(const QString& name, const Definition& definition);
    // Moves the counter past one block; answers the block's last value and the counter's repairs.
    std::optional<Reservation> reserve(const QString& name, const Definition& definition);
    // The next value of the block held for `name`, when there is one and it is still safe to hand out.
    std::optional<std::int64_t> takeFromBlock(const QString& name);
    // Whether the counter in the file still stands at or past the block's last value, unrepaired since.
    bool blockStillSound(const QString& name, const Block& block);

    sqlite3* m_db;
    sqlite3* m_sidecar = nullptr;
    std::unique_ptr<Statement> m_blockQuery; // on m_sidecar, finalized before it closes
    std::set<QString> m_initialisedCounters;
    std::map<QString, std::int64_t> m_currentValues;
    std::map<QString, Block> m_blocks;
};

} // namespace erpdb::detail
