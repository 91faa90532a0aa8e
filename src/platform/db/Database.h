#pragma once

#include "NativeHandle.h"
#include "SqliteConnection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct sqlite3;

namespace platform::db {

class Query;
class Session;

// A named connection. It either attaches to a host's open handle (and later only detaches from it:
// the host's connection is never closed here) or opens one itself from its parameter list, in which
// case its after-connect handler runs. Transactions are those of the connection.
class Database {
public:
    explicit Database(const QString& databaseName = QStringLiteral("Data_Base"), Session* session = nullptr);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& databaseName() const { return m_name; }
    void setDatabaseName(const QString& name);

    QString driverName() const { return m_driverName; }
    void setDriverName(const QString& name) { m_driverName = name; }

    // Host hand-over.
    void attach(const NativeHandle& handle);
    void detach();
    bool isConnected() const { return m_connection != nullptr; }
    bool isAttached() const { return m_connection && !m_ownsHandle; }
    sqlite3* nativeHandle() const;

    // Parameters as "NAME=value" lines; changed only while not connected.
    const QStringList& params() const { return m_params; }
    void setParams(const QStringList& lines);
    // Value of a parameter, names compared without regard to case; empty when absent.
    QString paramValue(const QString& name) const;
    bool hasParam(const QString& name) const;

    // Opens a connection of its own to the file named by the "SERVER NAME" parameter, prepares it with
    // the installed connection initializer and runs `afterConnect`. A failing handler closes it again.
    void open();
    // Closes every dataset, then detaches from the host's handle or closes the own connection.
    void close();
    std::function<void(Database&)> afterConnect;

    // What a connection opened here needs before use (the ERP database's server side, for instance).
    static void setConnectionInitializer(std::function<void(sqlite3*)> initializer);

    // Datasets that use this connection.
    void closeDataSets();
    int dataSetCount() const { return int(m_dataSets.size()); }

    bool inTransaction() const;
    void startTransaction();
    void commit();
    void rollback();

    // Raises a DataSetError while not connected.
    SqliteConnection& connection() const;

    void setTraceHandler(TraceHandler handler);

    // Used by Query.
    void registerDataSet(Query* query);
    void unregisterDataSet(Query* query);
    // Serial of the transaction in progress (0 outside one); work applied inside it is undone with it.
    quint64 currentTransaction();

private:
    void connectTo(sqlite3* handle, bool owned);
    void transactionEnded(bool committed);

    QString m_name;
    Session* m_session;
    QString m_driverName;
    QStringList m_params;
    std::unique_ptr<SqliteConnection> m_connection;
    bool m_ownsHandle = false;
    QList<Query*> m_dataSets;
    TraceHandler m_trace;
    quint64 m_transactionCounter = 0;
    quint64 m_openTransaction = 0;
};

} // namespace platform::db
