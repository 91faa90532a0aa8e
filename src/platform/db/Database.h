#pragma once

#include "Connection.h"
#include "NativeHandle.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform::db {

class Query;
class Session;

// A named connection. It either attaches to a host's open handle (and later only detaches from it:
// the host's connection is never closed here) or opens one itself from its parameter list, in which
// case its after-connect handler runs. Transactions are those of the connection. The engine behind it is
// reached through a Driver and its Connection; nothing here knows which one it is.
class Database {
public:
    explicit Database(const QString& databaseName, Session* session = nullptr);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& databaseName() const { return m_name; }
    void setDatabaseName(const QString& name);

    QString driverName() const { return m_driverName; }
    void setDriverName(const QString& name) { m_driverName = name; }

    // Client API of the driver that opens this connection's own connections ("sqlite3" unless set);
    // attaching goes by the handle's API instead.
    const QString& clientApi() const { return m_clientApi; }
    void setClientApi(const QString& clientApi);

    // Host hand-over: the driver is the one of the handle's client API.
    void attach(const NativeHandle& handle);
    void detach();
    bool isConnected() const { return m_connection != nullptr; }
    bool isAttached() const { return m_connection && !m_ownsHandle; }
    void* nativeHandle() const;

    // Parameters as "NAME=value" lines; changed only while not connected.
    const QStringList& params() const { return m_params; }
    void setParams(const QStringList& lines);
    // Value of a parameter, names compared without regard to case; empty when absent.
    QString paramValue(const QString& name) const;
    bool hasParam(const QString& name) const;

    // Opens a connection of its own through the driver of `clientApi()` from the parameter list (the
    // SQLite driver reads the file from "SERVER NAME") and runs `afterConnect`. A failing handler closes
    // it again.
    void open();
    // Closes every dataset, then detaches from the host's handle or closes the own connection.
    void close();
    std::function<void(Database&)> afterConnect;

    // Datasets that use this connection.
    void closeDataSets();
    int dataSetCount() const { return int(m_dataSets.size()); }

    bool inTransaction() const;
    void startTransaction();
    void commit();
    void rollback();

    // Raises a DataSetError while not connected.
    Connection& connection() const;

    void setTraceHandler(TraceHandler handler);

    // Used by Query.
    void registerDataSet(Query* query);
    void unregisterDataSet(Query* query);
    // Serial of the transaction in progress (0 outside one); work applied inside it is undone with it.
    quint64 currentTransaction();

private:
    void connectTo(std::unique_ptr<Connection> connection, bool owned);
    void transactionEnded(bool committed);

    QString m_name;
    Session* m_session;
    QString m_driverName;
    QStringList m_params;
    QString m_clientApi = QStringLiteral("sqlite3");
    std::unique_ptr<Connection> m_connection;
    bool m_ownsHandle = false;
    QList<Query*> m_dataSets;
    TraceHandler m_trace;
    quint64 m_transactionCounter = 0;
    quint64 m_openTransaction = 0;
};

} // namespace platform::db
