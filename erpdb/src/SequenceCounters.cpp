#include "SequenceCounters.h"

#include "Schema.h"
#include "Sqlite.h"

#include <algorithm>

namespace erpdb::detail {

namespace {

// A hand-edited definition cannot make one write reserve more than this.
constexpr std::int64_t kLargestCache = 1000000;

QString quotedName(QString name) {
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

SequenceCounters::~SequenceCounters() {
    m_blockQuery.reset();
    if (m_sidecar)
        sqlite3_close_v2(m_sidecar);
}

SequenceCounters::Definition SequenceCounters::definition(const QString& name) const {
    Statement query(m_db, QStringLiteral("SELECT START_WITH, INCREMENT_BY, KEY_TABLE, KEY_COLUMN "
                                         "FROM main.ERPDB_SEQUENCE WHERE NAME = ?1"));
    query.bind(1, name);
    if (!query.step())
        throw Error(QStringLiteral("Sequência %1 não existe.").arg(name));
    Definition result;
    result.start = query.integer(0);
    result.increment = query.integer(1);
    result.keyTable = query.text(2);
    result.keyColumn = query.text(3);
    result.cacheSize = cacheSizeOf(name);
    // One write must not carry the counter past what a whole number holds: such a sequence draws one at a
    // time.
    std::int64_t step = 0;
    if (__builtin_mul_overflow(result.increment, result.cacheSize, &step))
        result.cacheSize = 1;
    return result;
}

// A database made before sequences had a cache has no CACHE_SIZE column: its sequences take the cache this
// version defines for them (the counter in the file is the same either way, so older programs on the same
// file still draw past every block).
std::int64_t SequenceCounters::cacheSizeOf(const QString& name) const {
    Statement column(m_db, QStringLiteral("SELECT 1 FROM pragma_table_info('ERPDB_SEQUENCE', 'main') "
                                          "WHERE name = 'CACHE_SIZE'"));
    if (column.step()) {
        Statement size(m_db, QStringLiteral("SELECT CACHE_SIZE FROM main.ERPDB_SEQUENCE WHERE NAME = ?1 "
                                            "AND typeof(CACHE_SIZE) = 'integer'"));
        size.bind(1, name);
        return size.step() ? std::clamp<std::int64_t>(size.integer(0), 1, kLargestCache) : 1;
    }
    for (const SequenceDefinition& known : sequenceDefinitions())
        if (name == QLatin1String(known.name))
            return known.cacheSize;
    return 1;
}

QString SequenceCounters::sidecarPath() const {
    const char* mainFile = sqlite3_db_filename(m_db, "main");
    return !mainFile || !*mainFile ? QString() : QString::fromUtf8(mainFile) + QStringLiteral("-seq");
}

// The counters must survive a rollback of the connection's transaction, so they live in another file, written
// through a connection of our own in autocommit transactions, each synced before a value is handed out. A
// database without a file (in memory or temporary) gets an in-memory sidecar, which lives exactly as long as
// the connection.
sqlite3* SequenceCounters::sidecar() {
    if (m_sidecar)
        return m_sidecar;
    const QString file = sidecarPath();
    const bool inMemory = file.isEmpty();
    const QByteArray path = inMemory ? QByteArray(":memory:") : file.toUtf8();
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        const QString engine =
            handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("sem memória");
        sqlite3_close_v2(handle);
        throw SidecarError(QStringLiteral("Não foi possível abrir o arquivo de sequências %1: %2")
                               .arg(QString::fromUtf8(path), engine),
                           engine);
    }
    try {
        sqlite3_busy_timeout(handle, 5000);
        if (!inMemory)
            exec(handle, QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL"));
        // SEQUENCE_REPAIR counts, per sequence, the times a connection found the counter behind the keys in
        // use (a lost, older or damaged file) and moved it forward: blocks reserved before that are suspect.
        exec(handle, QStringLiteral("CREATE TABLE IF NOT EXISTS SEQUENCE_VALUE ("
                                    "NAME TEXT PRIMARY KEY, LAST_VALUE INTEGER NOT NULL); "
                                    "CREATE TABLE IF NOT EXISTS SEQUENCE_REPAIR ("
                                    "NAME TEXT PRIMARY KEY, REPAIRS INTEGER NOT NULL)"));
    } catch (const Error& error) {
        sqlite3_close_v2(handle);
        throw SidecarError(QStringLiteral("O arquivo de sequências %1 não pôde ser lido: %2")
                               .arg(QString::fromUtf8(path), error.message()),
                           error.engineText());
    }
    m_sidecar = handle;
    return m_sidecar;
}

void SequenceCounters::dropMovedSidecar() {
    if (!m_sidecar)
        return;
    int moved = 0;
    if (sqlite3_file_control(m_sidecar, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || !moved)
        return;
    m_blockQuery.reset();
    sqlite3_close_v2(m_sidecar);
    m_sidecar = nullptr;
    m_initialisedCounters.clear();
    // What the file now at its place says of these values is unknown: another connection may hand them out.
    m_blocks.clear();
}

std::int64_t SequenceCounters::floorOf(const QString& name, const Definition& definition) const {
    std::int64_t first = definition.start;
    if (!definition.keyTable.isEmpty() && !definition.keyColumn.isEmpty() && definition.increment > 0) {
        Statement highest(m_db, QStringLiteral("SELECT max(%1) FROM main.%2")
                                    .arg(quotedName(definition.keyColumn), quotedName(definition.keyTable)));
        if (highest.step() && !highest.isNull(0) && highest.integer(0) >= first)
            first = highest.integer(0) + definition.increment;
    }
    const auto drawn = m_currentValues.find(name);
    if (definition.increment > 0 && drawn != m_currentValues.end() && drawn->second >= first)
        first = drawn->second + definition.increment;
    return first;
}

// A counter missing from the sidecar (a new file, or one that was lost) starts at the sequence's first value,
// or past the highest key of the table the sequence feeds; one behind that (an older copy of the file) is
// moved forward, and so is one that is not a whole number (a damaged or hand-edited file), which counts for
// nothing. No key already in use is handed out again. Such a repair is counted in the same transaction, so
// every connection holding a block of the sequence drops it before handing out another value.
void SequenceCounters::initialiseCounter(const QString& name, const Definition& definition) {
    const std::int64_t first = floorOf(name, definition);
    sqlite3* side = sidecar();
    try {
        Savepoint transaction(side, "INICIALIZA_SEQUENCIA");
        Statement raise(
            side, definition.increment > 0
                      ? QStringLiteral("INSERT INTO SEQUENCE_VALUE (NAME, LAST_VALUE) VALUES (?1, ?2) "
                                       "ON CONFLICT (NAME) DO UPDATE SET LAST_VALUE = excluded.LAST_VALUE "
                                       "WHERE typeof(LAST_VALUE) <> 'integer' OR LAST_VALUE < "
                                       "excluded.LAST_VALUE RETURNING 1")
                      : QStringLiteral("INSERT INTO SEQUENCE_VALUE (NAME, LAST_VALUE) VALUES (?1, ?2) "
                                       "ON CONFLICT (NAME) DO UPDATE SET LAST_VALUE = "
                                       "excluded.LAST_VALUE WHERE typeof(LAST_VALUE) <> 'integer' "
                                       "RETURNING 1"));
        raise.bind(1, name).bind(2, first - definition.increment);
        // A row comes back only when the counter was created or moved.
        const bool repaired = raise.step();
        raise.run();
        if (repaired) {
            Statement count(side, QStringLiteral("INSERT INTO SEQUENCE_REPAIR (NAME, REPAIRS) VALUES (?1, 1) "
                                                 "ON CONFLICT (NAME) DO UPDATE SET REPAIRS = REPAIRS + 1"));
            count.bind(1, name);
            count.run();
        }
        transaction.release();
    } catch (const Error& error) {
        throw SidecarError(QStringLiteral("O arquivo de sequências %1 não pôde ser gravado: %2")
                               .arg(sidecarPath(), error.message()),
                           error.engineText());
    }
    m_initialisedCounters.insert(name);
}

std::optional<SequenceCounters::Reservation> SequenceCounters::reserve(const QString& name,
                                                                       const Definition& definition) {
    try {
        // One statement in its own autocommit transaction, synced before any value of the block is handed
        // out: atomic against every other connection, and after a crash the counter stands past every value
        // this connection may have handed out. A counter that is not a whole number is not drawn from (text
        // plus one would be one): it is set up again.
        Statement next(sidecar(), QStringLiteral("UPDATE SEQUENCE_VALUE SET LAST_VALUE = LAST_VALUE + ?1 "
                                                 "WHERE NAME = ?2 AND typeof(LAST_VALUE) = 'integer' "
                                                 "RETURNING LAST_VALUE, ifnull((SELECT REPAIRS FROM "
                                                 "SEQUENCE_REPAIR WHERE SEQUENCE_REPAIR.NAME = "
                                                 "SEQUENCE_VALUE.NAME), 0)"));
        next.bind(1, definition.increment * definition.cacheSize).bind(2, name);
        if (!next.step())
            return std::nullopt;
        const Reservation reserved{next.integer(0), next.integer(1)};
        next.run();
        return reserved;
    } catch (const SidecarError&) {
        throw;
    } catch (const Error& error) {
        throw SidecarError(QStringLiteral("O arquivo de sequências %1 não pôde ser lido: %2")
                               .arg(sidecarPath(), error.message()),
                           error.engineText());
    }
}

// Read before every value handed out from memory, so the statement is kept prepared; it is reset at once,
// so no read transaction stays open on the file.
bool SequenceCounters::blockStillSound(const QString& name, const Block& block) {
    std::optional<std::int64_t> counter;
    std::int64_t repairs = 0;
    try {
        if (!m_blockQuery)
            m_blockQuery = std::make_unique<Statement>(
                sidecar(), QStringLiteral("SELECT v.LAST_VALUE, ifnull(r.REPAIRS, 0) FROM SEQUENCE_VALUE v "
                                          "LEFT JOIN SEQUENCE_REPAIR r ON r.NAME = v.NAME "
                                          "WHERE v.NAME = ?1 AND typeof(v.LAST_VALUE) = 'integer'"));
        m_blockQuery->bind(1, name);
        if (m_blockQuery->step()) {
            counter = m_blockQuery->integer(0);
            repairs = m_blockQuery->integer(1);
        }
        m_blockQuery->reset();
    } catch (const SidecarError&) {
        throw;
    } catch (const Error& error) {
        m_blockQuery.reset();
        throw SidecarError(QStringLiteral("O arquivo de sequências %1 não pôde ser lido: %2")
                               .arg(sidecarPath(), error.message()),
                           error.engineText());
    }
    if (!counter || repairs != block.repairs)
        return false;
    return block.definition.increment > 0 ? *counter >= block.last : *counter <= block.last;
}

// A value held in memory is handed out only while nothing says another connection may hand it out too: the
// file it was reserved from is still in place (checked by the caller), its counter was not set back behind
// the block (an older copy restored while we had it open, a hand edit), and no connection has had to repair
// the counter since the block was reserved (it went back and was moved forward again, maybe past this block,
// by a connection that may hand out these very values). When in doubt the rest of the block is dropped and a
// new one reserved past the keys in use: gaps are allowed, a key twice never is.
std::optional<std::int64_t> SequenceCounters::takeFromBlock(const QString& name) {
    auto held = m_blocks.extract(name);
    if (held.empty())
        return std::nullopt;
    Block& block = held.mapped();
    if (!blockStillSound(name, block)) {
        m_initialisedCounters.erase(name);
        return std::nullopt;
    }
    const std::int64_t value = block.next;
    if (value != block.last) {
        block.next += block.definition.increment;
        m_blocks.insert(std::move(held));
    }
    return value;
}

std::int64_t SequenceCounters::nextval(const QString& rawName) {
    const QString name = rawName.trimmed().toUpper();
    dropMovedSidecar();
    if (const auto value = takeFromBlock(name)) {
        m_currentValues[name] = *value;
        return *value;
    }
    const Definition def = definition(name);
    for (int attempt = 0; attempt < 3; ++attempt) {
        dropMovedSidecar();
        if (!m_initialisedCounters.contains(name))
            initialiseCounter(name, def);
        const auto reserved = reserve(name, def);
        if (!reserved) {
            // The counter vanished (the file was emptied while we had it open): set it up again.
            m_initialisedCounters.erase(name);
            continue;
        }
        const std::int64_t first = reserved->last - def.increment * (def.cacheSize - 1);
        const auto previous = m_currentValues.find(name);
        if (def.increment > 0 && previous != m_currentValues.end() && first <= previous->second) {
            // The file went back (an older copy put in its place while we had it open): raise it past the
            // keys in use and draw again.
            m_initialisedCounters.erase(name);
            continue;
        }
        if (first != reserved->last)
            m_blocks[name] = Block{def, first + def.increment, reserved->last, reserved->repairs};
        m_currentValues[name] = first;
        return first;
    }
    throw Error(QStringLiteral("Não foi possível obter o próximo valor da sequência %1.").arg(name));
}

std::int64_t SequenceCounters::currval(const QString& rawName) const {
    const QString name = rawName.trimmed().toUpper();
    const auto found = m_currentValues.find(name);
    if (found != m_currentValues.end())
        return found->second;
    definition(name); // names an unknown sequence
    throw Error(QStringLiteral("A sequência %1 ainda não foi usada nesta sessão: CURRVAL só existe depois de "
                               "NEXTVAL.")
                    .arg(name));
}

} // namespace erpdb::detail
