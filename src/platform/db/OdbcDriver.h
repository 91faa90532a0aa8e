#pragma once

#include "Driver.h"

namespace platform::db {

// Connections through unixODBC: client API "odbc", the handle a connected SQLHDBC. A connection opened here
// takes its ODBC connection string from the "CONNECTION STRING" parameter ("DSN=ERP;UID=...;PWD=..." or
// "Driver=...;Database=...").
class OdbcDriver : public Driver {
public:
    static OdbcDriver& instance();

    QString clientApi() const override { return QStringLiteral("odbc"); }
    std::unique_ptr<Connection> attach(void* handle) override;
    std::unique_ptr<Connection> open(const QStringList& params) override;

    // Connects through the driver manager; the caller owns the answered environment and connection handles
    // and frees them with disconnect(). Raises a DatabaseError with the driver's diagnostics.
    struct Handles {
        void* env = nullptr;
        void* dbc = nullptr;
    };
    static Handles connect(const QString& connectionString);
    static void disconnect(Handles handles);

private:
    OdbcDriver() = default;
};

} // namespace platform::db
