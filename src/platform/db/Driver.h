#pragma once

#include "Connection.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace platform::db {

// Makes connections for one client API. Database picks the driver by the API name a host's handle comes
// with ("sqlite3" or "odbc"), or by its own client API when it opens a connection itself.
//
// Two drivers exist, SqliteDriver and OdbcDriver, listed in Driver.cpp. Another one is a Connection
// subclass and a Driver of its own in this folder, added to that list; Database, Query and everything
// above them stay as they are.
class Driver {
public:
    Driver() = default;
    virtual ~Driver() = default;
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Name of the client API, compared without regard to case.
    virtual QString clientApi() const = 0;
    // Wraps a host's open handle; the connection never closes it.
    virtual std::unique_ptr<Connection> attach(void* handle) = 0;
    // Opens a connection of its own from a connection's "NAME=value" parameters; the connection closes
    // it when it goes.
    virtual std::unique_ptr<Connection> open(const QStringList& params) = 0;

    // The driver for `clientApi`; null when there is none.
    static Driver* find(const QString& clientApi);
    // Names of every client API a driver exists for.
    static QStringList clientApis();
};

// Value of a "NAME=value" parameter, names compared without regard to case; empty when absent.
QString paramValue(const QStringList& params, const QString& name);

} // namespace platform::db
