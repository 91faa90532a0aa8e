/*
 * Creates and opens the embedded SQLite database and owns its handle through Connection.
 * createDatabase() writes schema, sequences, facts and optional demo rows in one transaction and
 * leaves nothing open; openDatabase() then checks the file, sets up the connection and installs
 * the server side. The setters for user, company, restrictions and clock write into the
 * ConnectionState tied to the handle, so they work only after that installation. Failures surface
 * as Error, which carries a message for the user and, apart from it, the engine's own text.
 */
#include "erpdb/ErpDb.h"

#include "ConnectionState.h"
#include "DemoData.h"
#include "ErrorWording.h"
#include "PrecisionChecks.h"
#include "Schema.h"
#include "ServerSide.h"
#include "Sqlite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace erpdb {

using namespace detail;

// what() gives the message as UTF-8. An empty engine text marks an error worded here rather than
// by SQLite, which openDatabase() uses to tell the two apart.
Error::Error(const QString& message, const QString& engineText)
    : std::runtime_error(message.toStdString()), m_message(message), m_engineText(engineText) {}

Connection::~Connection() {
    close();
}

// Closes the handle held so far before taking the other's, then empties the other so that its
// destructor cannot close the same handle. The self-check keeps an assignment to itself from
// closing the connection.
Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        m_db = other.m_db;
        other.m_db = nullptr;
    }
    return *this;
}

// Hands ownership to the caller, who must close the handle; the destructor then finds nothing to
// close.
sqlite3* Connection::release() {
    sqlite3* db = m_db;
    m_db = nullptr;
    return db;
}

// Clearing the pointer makes a second call, or the destructor after an explicit close, do nothing.
void Connection::close() {
    if (m_db) {
        // close_v2 waits for statements a caller may still hold instead of failing.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void Connection::exec(const QString& sql) const {
    detail::exec(m_db, sql);
}

// Answers the first column of the first row, or a null text when the query yields no row.
QString Connection::scalar(const QString& sql) const {
    Statement query(m_db, sql);
    if (!query.step())
        return {};
    return query.text(0);
}

// The qualified name picks the free function; unqualified, the call would find this member
// instead.
void Connection::setUser(const QString& user) const {
    erpdb::setUser(m_db, user);
}
void Connection::setCompany(std::optional<int> company) const {
    erpdb::setCompany(m_db, company);
}
void Connection::setRestrictions(bool noInsert, bool noUpdate, bool noDelete) const {
    erpdb::setRestrictions(m_db, noInsert, noUpdate, noDelete);
}
void Connection::setClockOffset(double days) const {
    erpdb::setClockOffset(m_db, days);
}

namespace {

// SQLite usually hands back a handle even when opening fails, and it must still be closed. The
// message is copied first because it belongs to that handle. A null handle means there was no
// memory for one, and closing null does nothing.
sqlite3* openHandle(const QString& path, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString engine = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("sem memória");
        sqlite3_close_v2(db);
        throw Error(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(path, engine),
                    engine);
    }
    return db;
}

// The side files go too, since a journal or WAL left behind could be applied to a new database of
// the same name. Those that do not exist are passed over.
void removeDatabaseFiles(const QString& path) {
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

// Whether the file and the folder that holds it (where the engine keeps its journal files) can be written; a
// disk mounted read-only refuses even the superuser.
bool writable(const QString& path) {
    const QFileInfo file(path);
    return ::access(QFile::encodeName(file.absoluteFilePath()).constData(), W_OK) == 0 &&
           ::access(QFile::encodeName(file.absolutePath()).constData(), W_OK) == 0;
}

// Why an existing file could not be opened as an ERP database, in words the user can act on; `engine` is the
// engine's own text, kept at the end and as the technical text.
Error openFailure(const QString& path, int code, const QString& engine) {
    // The low byte is the primary code, so extended codes fall into the same cases:
    // SQLITE_BUSY_SNAPSHOT, 517, masks to 5, which is SQLITE_BUSY. Write access is looked at only
    // when the code gives no clearer cause.
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return Error(QStringLiteral("O arquivo %1 não é um banco de dados ERP válido: %2").arg(path, engine),
                     engine);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Error(QStringLiteral("O banco de dados %1 está ocupado por outro programa. Aguarde alguns "
                                    "instantes e tente novamente: %2")
                         .arg(path, engine),
                     engine);
    default:
        break;
    }
    if (!writable(path))
        return Error(
            QStringLiteral("O banco de dados %1 não pode ser aberto para gravação: o arquivo, a pasta ou "
                           "o disco em que ele está permite só leitura. Verifique as permissões e se o "
                           "disco está montado para gravação: %2")
                .arg(path, engine),
            engine);
    return Error(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(path, engine), engine);
}

// Gate for all the setters below: a null handle and one without the server side give the same
// error instead of a null dereference.
ConnectionState& requireState(sqlite3* db) {
    ConnectionState* state = db ? stateOf(db) : nullptr;
    if (!state)
        throw Error(
            QStringLiteral("O lado servidor do banco de dados ERP não está instalado nesta conexão."));
    return *state;
}

} // namespace

// Refuses an existing file, and that check is what allows the failure path to delete the file:
// whatever is there by then came from this call. The server side is not installed here, so callers
// open the result with openDatabase().
void createDatabase(const QString& path, DataSet dataSet) {
    if (QFileInfo::exists(path))
        throw Error(QStringLiteral("O arquivo %1 já existe; o banco de dados não foi criado.").arg(path));
    const QFileInfo file(path);
    if (!file.absoluteDir().exists())
        throw Error(QStringLiteral("A pasta %1 não existe; o banco de dados não foi criado.")
                        .arg(file.absolutePath()));
    Connection connection(openHandle(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    try {
        sqlite3* db = connection.handle();
        // Has to come before BEGIN: SQLite cannot switch to WAL inside a transaction and ignores a
        // change of foreign_keys there.
        detail::exec(db, QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON"));
        detail::exec(db, QStringLiteral("BEGIN"));
        detail::exec(db, QString::fromUtf8(schemaSql()));
        detail::PrecisionChecks::install(db);
        Statement sequence(
            db, QStringLiteral("INSERT INTO ERPDB_SEQUENCE (NAME, START_WITH, INCREMENT_BY, "
                               "KEY_TABLE, KEY_COLUMN, CACHE_SIZE) VALUES (?1, 1, 1, ?2, ?3, ?4)"));
        for (const SequenceDefinition& definition : sequenceDefinitions()) {
            // A statement that has been stepped refuses new bindings until it is reset.
            sequence.reset();
            sequence.bind(1, definition.name)
                .bind(2, definition.keyTable)
                .bind(3, definition.keyColumn)
                .bind(4, definition.cacheSize);
            sequence.run();
        }
        Statement fact(db, QStringLiteral("INSERT INTO ERPDB_INFO (NAME, VALUE) VALUES (?1, ?2)"));
        const QList<QPair<QString, QString>> facts = {
            {QStringLiteral("VERSAO_ESQUEMA"), QStringLiteral("3")},
            {QStringLiteral("CONJUNTO_DADOS"),
             dataSet == DataSet::Demo ? QStringLiteral("demo") : QStringLiteral("empty")},
            {QStringLiteral("CRIADO_EM"), QDateTime::currentDateTime().toString(Qt::ISODate)},
        };
        for (const auto& [name, value] : facts) {
            fact.reset();
            fact.bind(1, name).bind(2, value);
            fact.run();
        }
        if (dataSet == DataSet::Demo)
            insertDemoData(db, file.absolutePath());
        detail::exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        // Closing discards the open transaction, so no ROLLBACK is needed. It also comes before
        // the removal, so that the engine no longer holds the files. The statements were finalised
        // when the try block unwound.
        connection.close();
        removeDatabaseFiles(path);
        throw;
    }
}

Connection openDatabase(const QString& path) {
    if (!QFileInfo::exists(path))
        throw Error(QStringLiteral("O banco de dados %1 não existe.").arg(path));
    // Without the CREATE flag, a file that vanishes after the check above gives an error, not a
    // new empty database.
    Connection connection(openHandle(path, SQLITE_OPEN_READWRITE));
    sqlite3* db = connection.handle();
    sqlite3_busy_timeout(db, 5000);
    try {
        // WAL mode is kept in the file, but synchronous and foreign_keys belong to the connection
        // and must be set at each opening.
        detail::exec(
            db, QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON"));
        // Any SQLite file, even an empty one, can get this far; the sequence table is what marks
        // it as an ERP database.
        Statement check(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = "
                                           "'ERPDB_SEQUENCE'"));
        if (!check.step())
            throw Error(QStringLiteral("O arquivo %1 não é um banco de dados ERP.").arg(path));
    } catch (const Error& error) {
        // No engine text means the message above is already final. Otherwise the code is read from
        // the connection, which is still open because it was declared outside the try.
        if (error.engineText().isEmpty())
            throw;
        throw openFailure(path, sqlite3_extended_errcode(db), error.engineText());
    }
    installServerSide(db);
    return connection;
}

QString wordEngineError(const QString& raw) {
    return wordError(raw);
}

void installServerSide(sqlite3* db) {
    install(db);
}

void setUser(sqlite3* db, const QString& user) {
    requireState(db).user = user;
}

void setCompany(sqlite3* db, std::optional<int> company) {
    auto& state = requireState(db);
    if (company)
        state.company = *company;
    else
        state.company.reset();
}

// Replaces all three flags at once, so a caller changing one must pass the others as they should
// remain.
void setRestrictions(sqlite3* db, bool noInsert, bool noUpdate, bool noDelete) {
    auto& state = requireState(db);
    state.noInsert = noInsert;
    state.noUpdate = noUpdate;
    state.noDelete = noDelete;
}

void setClockOffset(sqlite3* db, double days) {
    requireState(db).clockOffsetDays = days;
}

} // namespace erpdb
