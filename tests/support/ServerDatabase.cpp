/*
 * Turns two environment variables into the settings of a MariaDB server, opens ODBC connections
 * from them and gives a test a database of its own. fromEnvironment() comes first, connect()
 * builds on its result, and a ServerScratchSchema then works on that connection. The schema keeps
 * a reference and uses it again in its destructor, so the connection must outlive it.
 */
#include "ServerDatabase.h"

#include "platform/db/OdbcDriver.h"

#include <QFile>
#include <QProcessEnvironment>
#include <atomic>
#include <unistd.h>

namespace testsupport {

std::optional<ServerDatabase> ServerDatabase::fromEnvironment(QString* whyNot) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString connection = env.value(QStringLiteral("EPTA_ODBC"));
    const QString passwordFile = env.value(QStringLiteral("EPTA_ODBC_PASSWORD_FILE"));
    if (connection.isEmpty() || passwordFile.isEmpty()) {
        *whyNot =
            QStringLiteral("No MariaDB server: EPTA_ODBC and EPTA_ODBC_PASSWORD_FILE are not set. Start one "
                           "with eval \"$(scripts/server-db start)\" (the test command does).");
        return std::nullopt;
    }
    QFile file(passwordFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *whyNot = QStringLiteral("The server's password file %1 cannot be read: %2")
                      .arg(passwordFile, file.errorString());
        return std::nullopt;
    }
    // The first line is the password: "abc\r\n" gives "abc", while blanks at its end stay.
    QByteArray password = file.readLine();
    while (password.endsWith('\n') || password.endsWith('\r'))
        password.chop(1);
    return ServerDatabase(connection, QString::fromUtf8(password));
}

// Presence alone decides, so a variable set to "0" counts as well.
bool ServerDatabase::required() {
    return qEnvironmentVariableIsSet("EPTA_SERVER_REQUIRED") || qEnvironmentVariableIsSet("CI");
}

ServerDatabase::ServerDatabase(QString connectionString, QString password)
    : m_connectionString(std::move(connectionString)), m_password(std::move(password)) {}

QString ServerDatabase::connectionStringWithPassword() const {
    QString text = m_connectionString;
    // The separator goes in where it is missing: "DSN=x" becomes "DSN=x;" before PWD follows.
    if (!text.endsWith(QLatin1Char(';')))
        text += QLatin1Char(';');
    return text + QStringLiteral("PWD={%1}").arg(m_password);
}

std::unique_ptr<platform::db::OdbcConnection> ServerDatabase::connect() const {
    const auto handles = platform::db::OdbcDriver::connect(connectionStringWithPassword());
    return std::make_unique<platform::db::OdbcConnection>(handles.dbc, handles.env);
}

ServerScratchSchema::ServerScratchSchema(platform::db::Connection& connection) : m_connection(connection) {
    // The counter is shared by the whole process: under pid 4711 the first two names end in 4711_1
    // and 4711_2.
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("EPTA_TESTE_%1_%2").arg(::getpid()).arg(++counter);
    // Pids come round again, and CREATE DATABASE fails on a leftover of the same name.
    m_connection.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name);
    m_connection.execute(QStringLiteral("CREATE DATABASE ") + m_name);
}

ServerScratchSchema::~ServerScratchSchema() {
    // An exception leaving a destructor would end the test program.
    try {
        m_connection.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name);
    } catch (const std::exception&) {
        // A connection the test broke on purpose (a server stopped) cannot drop it; the next run's name is
        // another, and the test command's server is made afresh in CI.
    }
}

} // namespace testsupport
