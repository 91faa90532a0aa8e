/*
 * Carries a named connection through its life: attached to a host's handle or opened through a
 * driver, used by the registered datasets, then closed or detached. Both ways in end in connectTo,
 * which installs the connection, records who owns the handle and wires the trace and transaction
 * callbacks. Name, client API and parameters are fixed while it is connected. Commit and rollback
 * only go to the connection; its callbacks come back to transactionEnded, which tells the datasets
 * how the numbered transaction ended.
 */
#include "Database.h"

#include "DbError.h"
#include "Driver.h"
#include "Query.h"
#include "Session.h"

namespace platform::db {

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
    // Closing does not take a dataset off the list, so those still registered are told here that
    // this object is going.
    for (Query* q : std::as_const(m_dataSets))
        q->databaseGone(this);
    m_session->remove(this);
}

void Database::setDatabaseName(const QString& name) {
    if (isConnected())
        throw DataSetError(QStringLiteral("Não é possível renomear uma conexão aberta."));
    m_name = name;
}

void Database::setClientApi(const QString& clientApi) {
    if (isConnected())
        throw DataSetError(
            QStringLiteral("A interface da conexão \"%1\" só pode ser alterada com ela fechada.")
                .arg(m_name));
    m_clientApi = clientApi;
}

void Database::attach(const NativeHandle& handle) {
    if (isConnected())
        throw DataSetError(QStringLiteral("A conexão \"%1\" já está aberta.").arg(m_name));
    // The handle's own API picks the driver, not m_clientApi. Both checks come before connectTo,
    // so a refused handle leaves this object unconnected.
    Driver* driver = Driver::find(handle.clientApi);
    if (!driver)
        throw DataSetError(QStringLiteral("Interface de banco de dados \"%1\" não suportada; use \"%2\".")
                               .arg(handle.clientApi, Driver::clientApis().join(QStringLiteral("\" ou \""))));
    if (!handle.handle)
        throw DataSetError(QStringLiteral("A conexão recebida do programa principal é nula."));
    // Attaching neither logs in nor runs the after-connect handler: the host prepared its connection.
    connectTo(driver->attach(handle.handle), false);
}

void Database::connectTo(std::unique_ptr<Connection> connection, bool owned) {
    m_connection = std::move(connection);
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

void* Database::nativeHandle() const {
    return m_connection ? m_connection->nativeHandle() : nullptr;
}

void Database::setParams(const QStringList& lines) {
    if (isConnected())
        throw DataSetError(
            QStringLiteral("Os parâmetros da conexão \"%1\" só podem ser alterados com ela fechada.")
                .arg(m_name));
    m_params = lines;
}

QString Database::paramValue(const QString& name) const {
    return db::paramValue(m_params, name);
}

bool Database::hasParam(const QString& name) const {
    for (const QString& line : m_params) {
        // A line without "=" counts as a name alone. This tells "X" or "X=" from an absent X,
        // which paramValue answers alike with an empty string.
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if ((eq < 0 ? line : line.left(eq)).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Database::open() {
    if (isConnected())
        return;
    Driver* driver = Driver::find(m_clientApi);
    if (!driver)
        throw DataSetError(QStringLiteral("Interface de banco de dados \"%1\" não suportada; use \"%2\".")
                               .arg(m_clientApi, Driver::clientApis().join(QStringLiteral("\" ou \""))));
    connectTo(driver->open(m_params), true);
    // The handler runs with the connection already installed, so it can use it. If it throws,
    // detach drops the connection and the caller gets the handler's own error.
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
    // Datasets close first, while the connection they read from still exists.
    closeDataSets();
    detach();
}

void Database::closeDataSets() {
    // Closing runs handlers that may register or remove datasets, so the loop walks a copy and
    // skips those no longer on the live list.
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

Connection& Database::connection() const {
    if (!m_connection)
        throw DataSetError(QStringLiteral("A conexão \"%1\" não está aberta.").arg(m_name));
    return *m_connection;
}

void Database::setTraceHandler(TraceHandler handler) {
    // Kept here as well, so a handler set before connecting reaches the next connection through
    // connectTo.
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
    // A number is given only when first asked for: the first transaction asked about is 1 on each
    // call until it ends, the next is 2. The counter is not reset by detach, so an old serial
    // cannot match a later transaction.
    if (m_openTransaction == 0)
        m_openTransaction = ++m_transactionCounter;
    return m_openTransaction;
}

void Database::transactionEnded(bool committed) {
    // The serial is cleared before the datasets are told, so it no longer counts as open during
    // their calls. Zero means nobody asked for a number, so no work is marked with it and there is
    // nothing to settle.
    const quint64 serial = m_openTransaction;
    m_openTransaction = 0;
    if (serial == 0)
        return;
    const QList<Query*> dataSets = m_dataSets;
    for (Query* q : dataSets)
        q->transactionEnded(serial, committed);
}

} // namespace platform::db
