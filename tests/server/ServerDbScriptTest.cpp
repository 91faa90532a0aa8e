// scripts/server-db on a server of the test's own: its own folder and a free port, beside the server the test
// command started. Starting prints the two lines a shell evaluates; they open a connection through the
// layer's ODBC driver on a server with Oracle's semantics; a second start reuses the server; stop stops it.

#include "platform/db/DbError.h"
#include "platform/db/OdbcConnection.h"
#include "platform/db/OdbcDriver.h"
#include "support/ServerDatabase.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A port nothing listens on now.
int freePort() {
    // Binding to port 0 lets the system choose a free port, and getsockname then tells which one
    // it was. The socket is closed before returning so that the server can bind the port itself.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    // Still 0 if either call failed, which SetUp turns into a failed test.
    return port;
}

// The exit code stays -1 when the script did not end by itself, so a check for 0 or 3 cannot pass
// by accident.
struct ScriptRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the script as a separate process for each command. What ties a start to a later status or
// stop is the folder and port kept here, passed in the environment every time.
class ServerDbScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(QStringLiteral("/usr/sbin/mariadbd"))) {
            // A missing server program skips the test on an ordinary machine, but fails it where
            // the run demands a server, so that such a run cannot pass without having tested
            // anything.
            if (testsupport::ServerDatabase::required())
                GTEST_FAIL() << "mariadbd is not installed (scripts/install-deps installs mariadb-server)";
            GTEST_SKIP() << "mariadbd is not installed";
        }
        port = freePort();
        ASSERT_GT(port, 0);
    }
    void TearDown() override {
        // Whatever the test left running goes with it.
        script(QStringLiteral("stop"));
    }

    ScriptRun script(const QString& command) {
        QProcess process;
        // Starts from the whole environment, since the script still needs such things as PATH, and
        // overrides just the folder and the port.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("EPTA_SERVER_DIR"), folder.path(QStringLiteral("server")));
        env.insert(QStringLiteral("EPTA_SERVER_PORT"), QString::number(port));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(SERVER_DB_SCRIPT), {command});
        ScriptRun run;
        // The limit is 240000 milliseconds, four minutes.
        if (!process.waitForFinished(240000)) {
            process.kill();
            // Waits for the killed process to end before the QProcess object is destroyed.
            process.waitForFinished();
            run.err = QStringLiteral("scripts/server-db did not finish");
            return run;
        }
        // After a crash exitCode() has no meaning, so -1 stands in for it.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    testsupport::TempDir folder;
    int port = 0;
};

// First column of the first row as text, or a null string when the query returns no rows.
QString scalar(platform::db::Connection& connection, const QString& sql) {
    const platform::db::ResultSet result = connection.select(sql);
    return result.rows.empty() ? QString() : result.rows.front().value(0).toString();
}

// Follows one server through its life, and the order matters: start, connect with the printed
// settings, start again, status, stop, status. Each step relies on the state the one before left.
TEST_F(ServerDbScriptTest, StartsAServerWithOracleSemanticsReusesItAndStopsIt) {
    const ScriptRun started = script(QStringLiteral("start"));
    ASSERT_EQ(started.exitCode, 0) << started.err.toStdString();

    // Exactly two lines, for eval.
    const QStringList lines = started.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << started.out.toStdString();
    // The value is quoted because a connection string contains semicolons, which a shell would
    // take as the end of the command.
    static const QRegularExpression odbcLine(QStringLiteral("^EPTA_ODBC='([^']*)'$"));
    static const QRegularExpression fileLine(QStringLiteral("^EPTA_ODBC_PASSWORD_FILE=(\\S+)$"));
    const QRegularExpressionMatch odbc = odbcLine.match(lines[0]);
    const QRegularExpressionMatch file = fileLine.match(lines[1]);
    ASSERT_TRUE(odbc.hasMatch()) << lines[0].toStdString();
    ASSERT_TRUE(file.hasMatch()) << lines[1].toStdString();
    const QString connectionString = odbc.captured(1);
    EXPECT_TRUE(connectionString.contains(QStringLiteral("Server=127.0.0.1;Port=%1;").arg(port)))
        << connectionString.toStdString();
    EXPECT_TRUE(connectionString.contains(QStringLiteral("OPTION=2"))) << connectionString.toStdString();
    // The password must not be in the printed string; the second line names the file that holds
    // it.
    EXPECT_FALSE(connectionString.contains(QStringLiteral("PWD"), Qt::CaseInsensitive));
    const QFileInfo passwordFile(file.captured(1));
    ASSERT_TRUE(passwordFile.isFile());
    // Clears the owner's read and write bits, which Qt reports under both Owner and User, and
    // expects nothing to remain: no execute bit and no access for group or others.
    EXPECT_EQ(int(passwordFile.permissions() &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser)),
              0)
        << "the password file must be readable by its owner only";

    {
        // The function is called on the spot to supply the password, the file's first line without
        // its line break. The enclosing block also ends the connection before the script is run
        // again.
        testsupport::ServerDatabase server(connectionString, [&] {
            QFile f(passwordFile.filePath());
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            return QString::fromUtf8(f.readLine()).trimmed();
        }());
        const auto connection = server.connect();
        EXPECT_EQ(connection->dbmsName(), QStringLiteral("MariaDB"));
        // sql_mode is one comma-separated text; splitting it compares whole mode names, whatever
        // their order.
        const QStringList mode =
            scalar(*connection, QStringLiteral("SELECT @@sql_mode FROM DUAL")).split(QLatin1Char(','));
        EXPECT_TRUE(mode.contains(QStringLiteral("ORACLE"))) << mode.join(',').toStdString();
        EXPECT_TRUE(mode.contains(QStringLiteral("STRICT_ALL_TABLES"))) << mode.join(',').toStdString();
        EXPECT_EQ(scalar(*connection, QStringLiteral("SELECT @@tx_isolation FROM DUAL")),
                  QStringLiteral("READ-COMMITTED"));
        // With 1, table names are stored in lower case and compared without regard to case, so SQL
        // may write them either way.
        EXPECT_EQ(scalar(*connection, QStringLiteral("SELECT @@lower_case_table_names FROM DUAL")),
                  QStringLiteral("1"));
        EXPECT_EQ(scalar(*connection, QStringLiteral("SELECT @@character_set_server FROM DUAL")),
                  QStringLiteral("utf8mb4"));
        // Listening on the loopback only.
        EXPECT_EQ(scalar(*connection, QStringLiteral("SELECT @@bind_address FROM DUAL")),
                  QStringLiteral("127.0.0.1"));
        // The login may make the ERP's schemas (installing the ERP database does) and nothing else.
        connection->execute(QStringLiteral("CREATE DATABASE VELDA_FRO"));
        // Dropped at once; the point is that the login is allowed to do both.
        connection->execute(QStringLiteral("DROP DATABASE VELDA_FRO"));
        EXPECT_THROW(connection->execute(QStringLiteral("CREATE DATABASE OUTRA_BASE")),
                     platform::db::DatabaseError);
    }

    const ScriptRun again = script(QStringLiteral("start"));
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    // The same two lines mean that a shell can evaluate a second start just like the first. The
    // notice that the server already runs goes to the error stream, where it cannot mix with them.
    EXPECT_EQ(again.out, started.out);
    EXPECT_TRUE(again.err.contains(QStringLiteral("já está em execução"))) << again.err.toStdString();

    // Status answers through its exit code: 0 while the server runs and, as checked after the
    // stop, 3 when it does not.
    EXPECT_EQ(script(QStringLiteral("status")).exitCode, 0);
    const ScriptRun stopped = script(QStringLiteral("stop"));
    EXPECT_EQ(stopped.exitCode, 0) << stopped.err.toStdString();
    EXPECT_EQ(script(QStringLiteral("status")).exitCode, 3);
    // The server no longer answers.
    EXPECT_THROW(testsupport::ServerDatabase(connectionString, QStringLiteral("x")).connect(),
                 platform::db::DatabaseError);
}

// Checks what a caller sees when starting fails: an exit code other than 0, nothing on standard
// output that a shell could evaluate, and an error text that names the server's log.
TEST_F(ServerDbScriptTest, AServerThatCannotStartFailsWithItsLog) {
    // The port is taken by a listener of the test's own: the server cannot bind it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port SetUp found, the same one script() hands to the server, so the two are bound to
    // collide.
    address.sin_port = htons(quint16(port));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The listener stays open until the script has returned, so the port is taken during the whole
    // attempt.
    ASSERT_EQ(::listen(fd, 1), 0);
    const ScriptRun run = script(QStringLiteral("start"));
    ::close(fd);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("mariadbd.err"))) << run.err.toStdString();
    // The failed start must not leave something behind that status would report as a running
    // server.
    EXPECT_EQ(script(QStringLiteral("status")).exitCode, 3);
}

} // namespace
