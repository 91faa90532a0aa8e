#pragma once

#include "erpdb/ErpDb.h"
#include "platform/db/NativeHandle.h"

#include <QString>
#include <memory>
#include <optional>

struct HostOptions;

// The ERP database as the host opens it: the file of --db through the embedded engine, or a data source
// through unixODBC's driver manager, with the connection's company and user set and the connection
// parameters written for the hand-over (rows of velda.velda_session). The host keeps the connection for as
// long as it runs and closes it when this goes: the library, plug-in or not, only attaches to it.
class HostDatabase {
public:
    // Raises erpdb::Error or platform::db::DatabaseError with the database's text, std::runtime_error with a
    // Portuguese one (an ODBC connection that failed, a password setting that cannot be used).
    explicit HostDatabase(const HostOptions& options);
    ~HostDatabase();
    HostDatabase(const HostDatabase&) = delete;
    HostDatabase& operator=(const HostDatabase&) = delete;

    // The handle the host hands over: client API "sqlite3" or "odbc".
    platform::db::NativeHandle handle() const;
    // The same as the plug-in's export takes it.
    const char* clientApi() const { return m_odbc ? "odbc" : "sqlite3"; }
    void* nativeHandle() const;

private:
    class OdbcSession;

    std::optional<erpdb::Connection> m_file;
    std::unique_ptr<OdbcSession> m_odbc;
};
