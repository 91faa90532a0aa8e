/*
 * Makes connections over the embedded engine. A handle passed in by the host is only wrapped,
 * while a file named in the parameters is opened, configured and handed to a connection that owns
 * it. The single shared driver keeps the initializer that runs on each handle opened here.
 */
#include "SqliteDriver.h"

#include "DbError.h"
#include "SqliteConnection.h"

#include <sqlite3.h>

namespace platform::db {

namespace {

// A file opened here waits this long for another writer before it reports the database as busy.
constexpr int kBusyTimeoutMs = 5000;

} // namespace

SqliteDriver& SqliteDriver::instance() {
    static SqliteDriver driver;
    return driver;
}

std::unique_ptr<Connection> SqliteDriver::attach(void* handle) {
    return std::make_unique<SqliteConnection>(static_cast<sqlite3*>(handle), false);
}

std::unique_ptr<Connection> SqliteDriver::open(const QStringList& params) {
    const QString file = paramValue(params, QStringLiteral("SERVER NAME"));
    if (file.isEmpty())
        throw DataSetError(
            QStringLiteral("Informe o arquivo do banco de dados no parâmetro \"SERVER NAME\"."));
    sqlite3* handle = nullptr;
    const QByteArray path = file.toUtf8();
    // Without the create flag, a path to a missing file fails here instead of producing a new,
    // empty database.
    if (sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK) {
        const QString message = QString::fromUtf8(handle ? sqlite3_errmsg(handle) : "out of memory");
        sqlite3_close_v2(handle);
        throw DatabaseError(message, 0, file);
    }
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    sqlite3_exec(handle, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // No connection owns the handle yet, so an exception from the initializer must close it here.
    try {
        if (m_initializer)
            m_initializer(handle);
    } catch (...) {
        sqlite3_close_v2(handle);
        throw;
    }
    return std::make_unique<SqliteConnection>(handle, true);
}

} // namespace platform::db
