/*
 * Runs SQL through SQLite's C API and turns its result codes into Error. A Statement is prepared
 * on construction, bound, stepped and read column by column from the current row; reset() readies
 * it for another round. Savepoint brackets several such calls so that they can be undone together.
 * The Julian day functions convert date-times to and from numbers. The connection is borrowed
 * throughout and must outlive these objects.
 */
#include "Sqlite.h"

#include <QDateTime>
#include <cmath>

namespace erpdb::detail {

QString engineMessage(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("sem conexão");
}

void throwEngineError(sqlite3* db, const QString& context) {
    // Copied first, since a later call on the connection can replace the text.
    const QString engine = engineMessage(db);
    throw Error(context + QStringLiteral(": ") + engine, engine);
}

void exec(sqlite3* db, const QString& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // SQLite may leave `message` null, for instance when memory runs out. The text is copied
        // before the buffer is freed.
        const QString engine = message ? QString::fromUtf8(message) : engineMessage(db);
        sqlite3_free(message);
        throw Error(QStringLiteral("Falha ao executar o comando no banco de dados: ") + engine, engine);
    }
}

// Compiles only the first statement in `sql`, as no tail pointer is passed. On failure SQLite
// leaves `m_stmt` null, so throwing here, where the destructor won't run, leaks nothing.
Statement::Statement(sqlite3* db, const QString& sql) : m_db(db), m_sql(sql) {
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &m_stmt, nullptr) !=
        SQLITE_OK)
        throwEngineError(db, QStringLiteral("Falha ao preparar o comando no banco de dados"));
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

namespace {
// Parameter indexes count from 1, while the column readers count from 0; an index out of range
// ends here as an Error.
void checkBind(sqlite3* db, int rc) {
    if (rc != SQLITE_OK)
        throwEngineError(db, QStringLiteral("Falha ao informar um parâmetro do comando"));
}
} // namespace

Statement& Statement::bindNull(int index) {
    checkBind(m_db, sqlite3_bind_null(m_stmt, index));
    return *this;
}

Statement& Statement::bind(int index, double value) {
    checkBind(m_db, sqlite3_bind_double(m_stmt, index, value));
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    checkBind(m_db, sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

Statement& Statement::bind(int index, const QString& value) {
    if (value.isNull())
        return bindNull(index);
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, because `utf8` is gone when this method
    // returns.
    checkBind(m_db, sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()),
                                      SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindBlob(int index, const QByteArray& value) {
    if (value.isNull())
        return bindNull(index);
    checkBind(m_db, sqlite3_bind_blob(m_stmt, index, value.constData(), static_cast<int>(value.size()),
                                      SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind(int index, std::optional<double> value) {
    return value ? bind(index, *value) : bindNull(index);
}

Statement& Statement::bind(int index, std::optional<std::int64_t> value) {
    return value ? bind(index, *value) : bindNull(index);
}

Statement& Statement::bind(int index, std::optional<int> value) {
    return value ? bind(index, static_cast<std::int64_t>(*value)) : bindNull(index);
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throwEngineError(m_db, QStringLiteral("Falha ao executar o comando no banco de dados"));
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    // The result is ignored because it only repeats the failure of the last step. Resetting keeps
    // bound values, hence the separate clearing, after which each parameter is null until bound
    // again.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

// Ask before calling text() or blob() on the same column: those may convert the value, after which
// its reported type is undefined.
bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}
// A null column reads as 0 here and in integer(); the optional variants keep the difference.
double Statement::real(int column) const {
    return sqlite3_column_double(m_stmt, column);
}
std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

QString Statement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!data)
        return {};
    // The length is asked after the text, so it counts UTF-8 bytes, and text with embedded NULs is
    // kept whole.
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
}

QByteArray Statement::blob(int column) const {
    const void* data = sqlite3_column_blob(m_stmt, column);
    // SQLite also gives a null pointer for a zero-length blob; isNull() tells the two apart.
    if (!data)
        return {};
    return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_stmt, column));
}

std::optional<double> Statement::optionalReal(int column) const {
    if (isNull(column))
        return std::nullopt;
    return real(column);
}

std::optional<std::int64_t> Statement::optionalInteger(int column) const {
    if (isNull(column))
        return std::nullopt;
    return integer(column);
}

// The name goes into the SQL unquoted, so it must be a plain identifier. If this throws, the
// destructor doesn't run and nothing is rolled back.
Savepoint::Savepoint(sqlite3* db, const char* name) : m_db(db), m_name(name) {
    exec(db, QStringLiteral("SAVEPOINT ") + QString::fromLatin1(m_name));
}

Savepoint::~Savepoint() {
    if (!m_open)
        return;
    // Undo our own work and leave the caller's transaction as it was; nothing useful can be done if the
    // engine refuses here, and a destructor must not throw.
    const QByteArray rollback = "ROLLBACK TO " + m_name + "; RELEASE " + m_name;
    // ROLLBACK TO undoes the changes but keeps the savepoint on the stack; RELEASE removes it.
    sqlite3_exec(m_db, rollback.constData(), nullptr, nullptr, nullptr);
}

void Savepoint::release() {
    exec(m_db, QStringLiteral("RELEASE ") + QString::fromLatin1(m_name));
    // Cleared only after success, so a refused RELEASE still leads to the rollback on destruction.
    m_open = false;
}

double toJulianDay(const QDateTime& local) {
    const QDate date = local.date();
    const QTime time = local.time();
    // Julian days begin at noon, so midnight lies half a day before the date's whole number:
    // 2000-01-01 is 2451545, and 18:00 that day gives 2451545 - 0.5 + 0.75 = 2451545.25.
    return static_cast<double>(date.toJulianDay()) - 0.5 + time.msecsSinceStartOfDay() / 86400000.0;
}

QDateTime fromJulianDay(double jd) {
    // Adding the half day back makes the whole part the date and the fraction the time: 2451545.25
    // becomes 2451545.75, thus 18:00.
    const double shifted = jd + 0.5;
    const double day = std::floor(shifted);
    qint64 msecs = std::llround((shifted - day) * 86400000.0);
    QDate date = QDate::fromJulianDay(static_cast<qint64>(day));
    // Rounding a time just before midnight can yield a full day of milliseconds, which QTime can't
    // hold; it becomes 00:00 of the next date.
    if (msecs >= 86400000) {
        msecs -= 86400000;
        date = date.addDays(1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)));
}

} // namespace erpdb::detail
