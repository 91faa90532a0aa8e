/*
 * Makes connections from a host's handle or from a connection string. open() takes the string from
 * the parameters, connect() allocates the environment and then the connection handle, and the
 * resulting pair passes to an OdbcConnection. attach() hands over the connection handle alone,
 * without an environment, which leaves its ownership with the host. When a step of connect()
 * fails, the handles already allocated are freed before the error is raised.
 */
#include "OdbcDriver.h"

#include "DbError.h"
#include "OdbcConnection.h"
#include "OdbcDiagnostics.h"

#include <sql.h>
#include <sqlext.h>

namespace platform::db {

OdbcDriver& OdbcDriver::instance() {
    static OdbcDriver driver;
    return driver;
}

std::unique_ptr<Connection> OdbcDriver::attach(void* handle) {
    return std::make_unique<OdbcConnection>(handle);
}

OdbcDriver::Handles OdbcDriver::connect(const QString& connectionString) {
    Handles h;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h.env)))
        throw DatabaseError(QStringLiteral("Não foi possível iniciar o gerenciador de drivers ODBC."));
    // The version has to be declared before a connection handle is allocated: the driver manager
    // refuses the allocation on an environment without one.
    SQLSetEnvAttr(h.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, h.env, &h.dbc))) {
        SQLFreeHandle(SQL_HANDLE_ENV, h.env);
        throw DatabaseError(QStringLiteral("Não foi possível iniciar o gerenciador de drivers ODBC."));
    }
    const QByteArray text = connectionString.toUtf8();
    const SQLRETURN rc = SQLDriverConnect(h.dbc, nullptr, (SQLCHAR*)text.constData(),
                                          SQLSMALLINT(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // The diagnostics live in the connection handle, so they are copied out before it is
        // freed.
        const OdbcDiagnostics d = OdbcDiagnostics::read(SQL_HANDLE_DBC, h.dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, h.dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, h.env);
        // The connection string may hold a password: it is not repeated in the error.
        throw DatabaseError(d.message, d.nativeCode, {}, d.sqlState);
    }
    return h;
}

void OdbcDriver::disconnect(Handles handles) {
    if (handles.dbc) {
        // The order matters: a handle still connected cannot be freed, nor can an environment that
        // still has a connection handle.
        SQLDisconnect(handles.dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, handles.dbc);
    }
    if (handles.env)
        SQLFreeHandle(SQL_HANDLE_ENV, handles.env);
}

std::unique_ptr<Connection> OdbcDriver::open(const QStringList& params) {
    const QString connectionString = paramValue(params, QStringLiteral("CONNECTION STRING"));
    if (connectionString.isEmpty())
        throw DataSetError(QStringLiteral("Informe a conexão ODBC no parâmetro \"CONNECTION STRING\" (por "
                                          "exemplo DSN=ERP;UID=...;PWD=...)."));
    const Handles h = connect(connectionString);
    return std::make_unique<OdbcConnection>(h.dbc, h.env);
}

} // namespace platform::db
