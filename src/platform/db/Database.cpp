#include "Database.h"

#include "DbError.h"
#include "Query.h"
#include "Session.h"

#include <sqlite3.h>

namespace platform::db {

namespace {

std::function<void(sqlite3*)>& connectionInitializer() {
    static std::function<void(sqlite3*)> initializer;
    return initializer;
}

// A file opened here waits this long for another writer before it reports the database as busy.
constexpr int kBusyTimeoutMs = 5000;

} // namespace

Database::Database(const QString& databaseName, Session* session)
    : m_name(databaseName), m_session(session ? session : &Session::defaultSession()) {
    m_session->add(this);
}

Database::~Database() {
    try {
        close();
    } catch (...) {
        // Closing datasets runs their close handlers; nothing can be reported from a destructor.
    }
    for (Query* q : std::as_const(m_dataSets))
        q->databaseGone(this);
    m_session->remove(this);
}

void Database::setDatabaseName(const QString& name) {
    if (isConnected())
        throw DataSetError(QStringLiteral("Não é possível renomear uma conexão aberta."));
    m_name = name;
}

void Database::attach(const NativeHandle& handle) {
    if (isConnected())
        throw DataSetError(QStringLiteral("A conexão \"%1\" já está aberta.").arg(m_name));
    if (handle.clientApi.compare(QLatin1String("sqlite3"), Qt::CaseInsensitive) != 0)
        throw DataSetError(
            QStringLiteral("Interface de banco de dados \"%1\" não suportada; use \"sqlite3\".")
                .arg(handle.clientApi));
    if (!handle.handle)
        throw DataSetError(QStringLiteral("A conexão recebida do programa principal é nula."));
    // Attaching neither logs in nor runs the after-connect handler: the host prepared its connection.
    connectTo(static_cast<sqlite3*>(handle.handle), false);
}

void Database::connectTo(sqlite3* handle, bool owned) {
    m_connection = std::make_unique<SqliteConnection>(handle, owned);
    m_ownsHandle = owned;
    m_connection->setTraceHandler(m_trace);
    m_connection->onCommitted = [this] { transactionEnded(true); };
    m_connection->onRolledBack = [this] { transactionEnded(false); };
}

void Database::detach() {
    m_connection.reset(); // finalizes our statements; closes the handle only if we opened it
    m_ownsHandle = false;
    m_openTransaction = 0;
}

sqlite3* Database::nativeHandle() const {
    return m_connection ? m_connection->handle() : nullptr;
}

void Database::setParams(const QStringList& lines) {
    if (isConnected())
        throw DataSetError(
            QStringLiteral("Os parâmetros da conexão \"%1\" só podem ser alterados com ela fechada.")
                .arg(m_name));
    m_params = lines;
}

QString Database::paramValue(const QString& name) const {
    for (const QString& line : m_params) {
        const int eq = int(line.indexOf(QLatin1Char('=')));
        const QString key = eq < 0 ? line : line.left(eq);
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return {};
}

bool Database::hasParam(const QString& name) const {
    for (const QString& line : m_params) {
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if ((eq < 0 ? line : line.left(eq)).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Database::setConnectionInitializer(std::function<void(sqlite3*)> initializer) {
    connectionInitializer() = std::move(initializer);
}

void Database::open() {
    if (isConnected())
        return;
    const QString file = paramValue(QStringLiteral("SERVER NAME"));
    if (file.isEmpty())
        throw DataSetError(
            QStringLiteral("Informe o arquivo do banco de dados no parâmetro \"SERVER NAME\"."));
    sqlite3* handle = nullptr;
    const QByteArray path = file.toUtf8();
    if (sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK) {
        const QString message = QString::fromUtf8(handle ? sqlite3_errmsg(handle) : "out of memory");
        sqlite3_close_v2(handle);
        throw DatabaseError(message, 0, file);
    }
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    sqlite3_exec(handle, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    try {
        if (connectionInitializer())
            connectionInitializer()(handle);
    } catch (...) {
        sqlite3_close_v2(handle);
        throw;
    }
    connectTo(handle, true);
    if (afterConnect) {
        try {
            afterConnect(*this);
        } catch (...) {
            detach();
            throw;
        }
    }
}

void Database::close() {
    closeDataSets();
    detach();
}

void Database::closeDataSets() {
    const QList<Query*> dataSets = m_dataSets;
    for (Query* q : dataSets)
        if (m_dataSets.contains(q))
            q->close();
}

bool Database::inTransaction() const {
    return m_connection && m_connection->inTransaction();
}

void Database::startTransaction() {
    if (inTransaction())
        throw DataSetError(
            QStringLiteral("Já existe uma transação em andamento na conexão \"%1\".").arg(m_name));
    connection().begin();
}

void Database::commit() {
    connection().commit();
}

void Database::rollback() {
    connection().rollback();
}

SqliteConnection& Database::connection() const {
    if (!m_connection)
        throw DataSetError(QStringLiteral("A conexão \"%1\" não está aberta.").arg(m_name));
    return *m_connection;
}

void Database::setTraceHandler(TraceHandler handler) {
    m_trace = std::move(handler);
    if (m_connection)
        m_connection->setTraceHandler(m_trace);
}

void Database::registerDataSet(Query* query) {
    if (!m_dataSets.contains(query))
        m_dataSets.append(query);
}

void Database::unregisterDataSet(Query* query) {
    m_dataSets.removeAll(query);
}

quint64 Database::currentTransaction() {
    if (!inTransaction()) {
        m_openTransaction = 0;
        return 0;
    }
    if (m_openTransaction == 0)
        m_openTransaction = ++m_transactionCounter;
    return m_openTransaction;
}

void Database::transactionEnded(bool committed) {
    const quint64 serial = m_openTransaction;
    m_openTransaction = 0;
    if (serial == 0)
        return;
    const QList<Query*> dataSets = m_dataSets;
    for (Query* q : dataSets)
        q->transactionEnded(serial, committed);
}

} // namespace platform::db
