// The server's own errors, met on small tables of the test's own, reach the clerk in the words the embedded
// database gives the same faults.

#include "shared/ServerErrorWording.h"

#include "erpdb/ErpDb.h"
#include "platform/db/DbError.h"
#include "support/ServerDatabase.h"

#include <functional>
#include <gtest/gtest.h>
#include <thread>

using shared::ServerErrorWording;

namespace {

// Tests start from parents 1 and 2 in PAI and one child, (1, 1, 'A', 'X'), in FILHO. The
// statements below are chosen to collide with exactly these rows, so a change to the seed can
// change which fault a statement meets, or let it succeed.
class ServerErrorWordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        EPTA_REQUIRE_SERVER(server);
        connection = server->connect();
        schema = std::make_unique<testsupport::ServerScratchSchema>(*connection);
        const QString& s = schema->name();
        for (const QString& sql : {
                 QStringLiteral("CREATE TABLE %1.PAI (ID NUMBER(10) PRIMARY KEY)"),
                 QStringLiteral(
                     "CREATE TABLE %1.FILHO (ID NUMBER(10) PRIMARY KEY, PAI_ID NUMBER(10) NOT NULL, "
                     "NOME VARCHAR2(5), CODIGO VARCHAR2(10), CONSTRAINT FK_FILHO_PAI FOREIGN KEY "
                     "(PAI_ID) REFERENCES %1.PAI (ID))"),
                 QStringLiteral("CREATE UNIQUE INDEX UK_FILHO_CODIGO ON %1.FILHO (CODIGO)"),
                 QStringLiteral("INSERT INTO %1.PAI VALUES (1)"),
                 QStringLiteral("INSERT INTO %1.PAI VALUES (2)"),
                 QStringLiteral("INSERT INTO %1.FILHO VALUES (1, 1, 'A', 'X')"),
             })
            connection->execute(sql.arg(s));
    }
    // The schema was built on this connection, so it has to go while the connection is still
    // there.
    void TearDown() override {
        schema.reset();
        connection.reset();
    }
    // The server's error of `sql` on `on`, as the layer raises it.
    static QString errorOf(platform::db::Connection& on, const QString& sql) {
        // A statement that succeeds gives an empty string, so callers check for that before they
        // look at the wording. An exception of another type is not caught here and fails the test.
        try {
            on.execute(sql);
        } catch (const platform::db::DatabaseError& e) {
            return e.message();
        }
        return {};
    }

    // Members are destroyed in reverse order, so this order also lets the schema go before the
    // connection, and the connection before the server.
    std::optional<testsupport::ServerDatabase> server;
    std::unique_ptr<platform::db::OdbcConnection> connection;
    std::unique_ptr<testsupport::ServerScratchSchema> schema;
};

TEST_F(ServerErrorWordingTest, TheServersFaultsReadAsTheEmbeddedDatabaseWordsThem) {
    struct Case {
        const char* fault;
        const char* sql;
        // The embedded engine's text for the same fault, whose wording the server's must equal; or null when
        // the wording is the one below.
        const char* embedded;
        const char* wording;
    };
    // Each statement breaks one rule only, so the fault is not in doubt: the first repeats ID 1
    // but brings a new CODIGO, 'Y', and the second brings a new ID, 2, but repeats 'X'. 'ABCDEFG'
    // has 7 characters for the 5 of NOME, and the last insert leaves out PAI_ID, which has no
    // default. Since they all fail, no case changes the rows the next one relies on.
    const Case cases[] = {
        {"duplicate primary key", "INSERT INTO %1.FILHO VALUES (1, 1, 'B', 'Y')", nullptr,
         "Registro duplicado: já existe um registro com o mesmo valor em chave primária. Informe outro "
         "valor."},
        {"duplicate unique key", "INSERT INTO %1.FILHO VALUES (2, 1, 'B', 'X')",
         "UNIQUE constraint failed: index 'UK_FILHO_CODIGO'", nullptr},
        {"child without its parent", "INSERT INTO %1.FILHO VALUES (3, 9, 'B', 'Z')",
         "FOREIGN KEY constraint failed", nullptr},
        {"parent with children", "DELETE FROM %1.PAI WHERE ID = 1", "FOREIGN KEY constraint failed", nullptr},
        {"value too long", "INSERT INTO %1.FILHO VALUES (4, 1, 'ABCDEFG', 'W')", nullptr,
         "Valor muito grande para a coluna NOME."},
        {"required column", "INSERT INTO %1.FILHO (ID, NOME) VALUES (5, 'B')",
         "NOT NULL constraint failed: PAI_ID", nullptr},
    };
    for (const Case& c : cases) {
        const QString raw = errorOf(*connection, QString::fromLatin1(c.sql).arg(schema->name()));
        ASSERT_FALSE(raw.isEmpty()) << c.fault << ": the statement did not fail";
        const std::optional<QString> worded = ServerErrorWording::word(raw);
        ASSERT_TRUE(worded.has_value()) << c.fault << ": " << raw.toStdString();
        // One of the two texts is set in each case. The expected text for a shared fault comes
        // from the embedded wording itself, so the two cannot drift apart unnoticed.
        const QString expected = c.embedded ? erpdb::wordEngineError(QString::fromLatin1(c.embedded))
                                            : QString::fromUtf8(c.wording);
        EXPECT_EQ(*worded, expected) << c.fault << ": " << raw.toStdString();
    }
}

TEST_F(ServerErrorWordingTest, AnotherClerksLocksReadAsTheBusyDatabase) {
    const QString busy = erpdb::wordEngineError(QStringLiteral("database is locked"));
    const QString& s = schema->name();
    auto second = server->connect();
    // Lock wait timeout: the first clerk holds the row.
    connection->begin();
    // Setting ID to itself changes no value but still locks the row until the transaction ends.
    connection->execute(QStringLiteral("UPDATE %1.PAI SET ID = ID WHERE ID = 1").arg(s));
    // One second keeps the wait short; the first clerk does not let go before the error has come
    // back.
    second->execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    const QString timedOut =
        errorOf(*second, QStringLiteral("UPDATE %1.PAI SET ID = ID WHERE ID = 1").arg(s));
    // If the text is not recognised, the raw error is compared instead, so the failure shows what
    // the server said.
    EXPECT_EQ(ServerErrorWording::word(timedOut).value_or(timedOut), busy) << timedOut.toStdString();
    // Row 1 must be free again before the two transactions below take their rows in turn.
    connection->rollback();

    // Deadlock: each holds a row the other asks for; the server ends one of the two.
    second->execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 30"));
    // The first clerk takes row 1 and the second row 2, and then each asks for the other's. The
    // longer timeout set above keeps a plain lock wait from ending the second clerk's request
    // before the deadlock is found.
    connection->begin();
    second->begin();
    connection->execute(QStringLiteral("UPDATE %1.PAI SET ID = ID WHERE ID = 1").arg(s));
    second->execute(QStringLiteral("UPDATE %1.PAI SET ID = ID WHERE ID = 2").arg(s));
    QString firstError;
    // This update blocks, so it needs a thread of its own. Until the join, the main thread must
    // leave `connection` and `firstError` alone and work through `second`.
    std::thread waiting([&] {
        firstError = errorOf(*connection, QStringLiteral("UPDATE %1.PAI SET ID = ID WHERE ID = 2").arg(s));
    });
    const QString secondError =
        errorOf(*second, QStringLiteral("UPDATE %1.PAI SET ID = ID WHERE ID = 1").arg(s));
    if (!secondError.isEmpty())
        second->rollback(); // lets the first clerk's update through
    waiting.join();
    connection->rollback();
    second->rollback();
    // The server picks which clerk to end, so the error may be on either side. An empty
    // secondError means the second update went through and the first clerk was the one refused.
    const QString deadlock = secondError.isEmpty() ? firstError : secondError;
    ASSERT_FALSE(deadlock.isEmpty()) << "no clerk was ended";
    EXPECT_EQ(ServerErrorWording::word(deadlock).value_or(deadlock), busy) << deadlock.toStdString();
}

TEST_F(ServerErrorWordingTest, ALostConnectionIsSaidSoWithoutAskingTheServer) {
    auto victim = server->connect();
    // The id has to be read while the connection still lives; the kill is then sent from the other
    // connection.
    const QString id =
        victim->select(QStringLiteral("SELECT CONNECTION_ID() FROM DUAL")).rows.front().value(0).toString();
    connection->execute(QStringLiteral("KILL CONNECTION ") + id);
    const QString lost = errorOf(*victim, QStringLiteral("SELECT 1 FROM DUAL"));
    ASSERT_FALSE(lost.isEmpty());
    EXPECT_TRUE(ServerErrorWording::isConnectionLost(lost)) << lost.toStdString();
    const std::optional<QString> worded = ServerErrorWording::word(lost);
    ASSERT_TRUE(worded.has_value());
    EXPECT_TRUE(worded->startsWith(QStringLiteral("A conexão com o servidor do banco de dados foi perdida")));
    // And a second statement on the dead connection says the same.
    const QString again = errorOf(*victim, QStringLiteral("SELECT 1 FROM DUAL"));
    EXPECT_TRUE(ServerErrorWording::isConnectionLost(again)) << again.toStdString();
}

} // namespace
