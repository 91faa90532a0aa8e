#include "ConnectionState.h"

#include "Sqlite.h"

#include <QDateTime>

namespace erpdb::detail {

ConnectionState::~ConnectionState() {
    if (m_sidecar)
        sqlite3_close_v2(m_sidecar);
}

double ConnectionState::sysdate() const {
    return toJulianDay(QDateTime::currentDateTime()) + clockOffsetDays;
}

ConnectionState::Definition ConnectionState::definition(const QString& name) const {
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
    return result;
}

QString ConnectionState::sidecarPath() const {
    const char* mainFile = sqlite3_db_filename(m_db, "main");
    return !mainFile || !*mainFile ? QString() : QString::fromUtf8(mainFile) + QStringLiteral("-seq");
}

// The counters must survive a rollback of the connection's transaction, so they live in another file, written
// through a connection of our own in autocommit transactions, each synced before the value is handed out. A
// database without a file (in memory or temporary) gets an in-memory sidecar, which lives exactly as long as
// the connection.
sqlite3* ConnectionState::sidecar() {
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
        exec(handle, QStringLiteral("CREATE TABLE IF NOT EXISTS SEQUENCE_VALUE ("
                                    "NAME TEXT PRIMARY KEY, LAST_VALUE INTEGER NOT NULL)"));
    } catch (const Error& error) {
        sqlite3_close_v2(handle);
        throw SidecarError(QStringLiteral("O arquivo de sequências %1 não pôde ser lido: %2")
                               .arg(QString::fromUtf8(path), error.message()),
                           error.engineText());
    }
    m_sidecar = handle;
    return m_sidecar;
}

void ConnectionState::dropMovedSidecar() {
    if (!m_sidecar)
        return;
    int moved = 0;
    if (sqlite3_file_control(m_sidecar, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || !moved)
        return;
    sqlite3_close_v2(m_sidecar);
    m_sidecar = nullptr;
    m_initialisedCounters.clear();
}

std::int64_t ConnectionState::floorOf(const QString& name, const Definition& definition) const {
    std::int64_t first = definition.start;
    if (!definition.keyTable.isEmpty() && !definition.keyColumn.isEmpty() && definition.increment > 0) {
        QString column = definition.keyColumn;
        QString table = definition.keyTable;
        column.replace(QLatin1Char('"'), QLatin1String("\"\""));
        table.replace(QLatin1Char('"'), QLatin1String("\"\""));
        Statement highest(m_db, QStringLiteral("SELECT max(\"%1\") FROM main.\"%2\"").arg(column, table));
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
// nothing. No key already in use is handed out again.
void ConnectionState::initialiseCounter(const QString& name, const Definition& definition) {
    const std::int64_t first = floorOf(name, definition);
    sqlite3* side = sidecar();
    try {
        Statement raise(side,
                        definition.increment > 0
                            ? QStringLiteral("INSERT INTO SEQUENCE_VALUE (NAME, LAST_VALUE) VALUES (?1, ?2) "
                                             "ON CONFLICT (NAME) DO UPDATE SET LAST_VALUE = CASE WHEN "
                                             "typeof(LAST_VALUE) = 'integer' THEN max(LAST_VALUE, "
                                             "excluded.LAST_VALUE) ELSE excluded.LAST_VALUE END")
                            : QStringLiteral("INSERT INTO SEQUENCE_VALUE (NAME, LAST_VALUE) VALUES (?1, ?2) "
                                             "ON CONFLICT (NAME) DO UPDATE SET LAST_VALUE = "
                                             "excluded.LAST_VALUE WHERE typeof(LAST_VALUE) <> 'integer'"));
        raise.bind(1, name).bind(2, first - definition.increment);
        raise.run();
    } catch (const Error& error) {
        throw SidecarError(QStringLiteral("O arquivo de sequências %1 não pôde ser gravado: %2")
                               .arg(sidecarPath(), error.message()),
                           error.engineText());
    }
    m_initialisedCounters.insert(name);
}

std::optional<std::int64_t> ConnectionState::draw(const QString& name, const Definition& definition) {
    try {
        // One statement in its own autocommit transaction: atomic against every other connection. A counter
        // that is not a whole number is not drawn from (text plus one would be one): it is set up again.
        Statement next(sidecar(), QStringLiteral("UPDATE SEQUENCE_VALUE SET LAST_VALUE = LAST_VALUE + ?1 "
                                                 "WHERE NAME = ?2 AND typeof(LAST_VALUE) = 'integer' "
                                                 "RETURNING LAST_VALUE"));
        next.bind(1, definition.increment).bind(2, name);
        if (!next.step())
            return std::nullopt;
        const std::int64_t value = next.integer(0);
        next.run();
        return value;
    } catch (const SidecarError&) {
        throw;
    } catch (const Error& error) {
        throw SidecarError(QStringLiteral("O arquivo de sequências %1 não pôde ser lido: %2")
                               .arg(sidecarPath(), error.message()),
                           error.engineText());
    }
}

std::int64_t ConnectionState::nextval(const QString& rawName) {
    const QString name = rawName.trimmed().toUpper();
    const Definition def = definition(name);
    for (int attempt = 0; attempt < 3; ++attempt) {
        dropMovedSidecar();
        if (!m_initialisedCounters.contains(name))
            initialiseCounter(name, def);
        const auto value = draw(name, def);
        if (!value) {
            // The counter vanished (the file was emptied while we had it open): set it up again.
            m_initialisedCounters.erase(name);
            continue;
        }
        const auto previous = m_currentValues.find(name);
        if (def.increment > 0 && previous != m_currentValues.end() && *value <= previous->second) {
            // The file went back (an older copy put in its place while we had it open): raise it past the
            // keys in use and draw again.
            m_initialisedCounters.erase(name);
            continue;
        }
        m_currentValues[name] = *value;
        return *value;
    }
    throw Error(QStringLiteral("Não foi possível obter o próximo valor da sequência %1.").arg(name));
}

std::int64_t ConnectionState::currval(const QString& rawName) const {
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
