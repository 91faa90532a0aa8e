#pragma once

#include "platform/db/OdbcConnection.h"

#include <QString>
#include <memory>
#include <optional>

namespace testsupport {

// The MariaDB server the test command starts (scripts/server-db): its connection string comes in EPTA_ODBC
// and the file with the login's password in EPTA_ODBC_PASSWORD_FILE, as the product reads them.
class ServerDatabase {
public:
    // The settings, or nothing with the reason in `whyNot`.
    static std::optional<ServerDatabase> fromEnvironment(QString* whyNot);
    // Whether a suite on the server must run: the test command sets EPTA_SERVER_REQUIRED, CI sets CI. There a
    // missing server is a failure, never a silent skip.
    static bool required();

    ServerDatabase(QString connectionString, QString password);

    const QString& connectionString() const { return m_connectionString; }
    // The connection string with the password in it, as erpdb's server side takes it.
    QString connectionStringWithPassword() const;
    // A connection of its own, owning its handles.
    std::unique_ptr<platform::db::OdbcConnection> connect() const;

private:
    QString m_connectionString;
    QString m_password;
};

// A database of the test's own on the server, EPTA_TESTE_<pid>_<n>, created empty and dropped when it goes.
class ServerScratchSchema {
public:
    explicit ServerScratchSchema(platform::db::Connection& connection);
    ~ServerScratchSchema();
    ServerScratchSchema(const ServerScratchSchema&) = delete;
    ServerScratchSchema& operator=(const ServerScratchSchema&) = delete;

    const QString& name() const { return m_name; }
    // `object` qualified with the schema's name.
    QString operator()(const QString& object) const { return m_name + QLatin1Char('.') + object; }

private:
    platform::db::Connection& m_connection;
    QString m_name;
};

} // namespace testsupport

// Opens `server` (a std::optional<ServerDatabase>) in a test's SetUp: fails when the server is required and
// its settings are missing, else skips with the reason.
#define EPTA_REQUIRE_SERVER(server)                                                                          \
    do {                                                                                                     \
        QString whyNot_;                                                                                     \
        server = ::testsupport::ServerDatabase::fromEnvironment(&whyNot_);                                   \
        if (!server) {                                                                                       \
            if (::testsupport::ServerDatabase::required())                                                   \
                GTEST_FAIL() << whyNot_.toStdString();                                                       \
            GTEST_SKIP() << whyNot_.toStdString();                                                           \
        }                                                                                                    \
    } while (false)
