// Anonymous blocks on the server are atomic: a procedure that fails half way leaves nothing behind, though
// MariaDB with the commit mode on would commit each of its statements by itself.

#include "platform/db/DbError.h"
#include "support/ServerDatabase.h"

#include <gtest/gtest.h>

namespace {

class ServerBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        EPTA_REQUIRE_SERVER(server);
        connection = server->connect();
        schema = std::make_unique<testsupport::ServerScratchSchema>(*connection);
        const QString& s = schema->name();
        connection->execute(QStringLiteral("CREATE TABLE %1.T (ID NUMBER(10) PRIMARY KEY)").arg(s));
        // Inserts, then fails on its own duplicate key.
        connection->execute(
            QStringLiteral("CREATE PROCEDURE %1.P_FALHA(P_ID NUMBER) AS BEGIN INSERT INTO %1.T "
                           "VALUES (P_ID); INSERT INTO %1.T VALUES (P_ID + 1); INSERT INTO %1.T "
                           "VALUES (P_ID); END;")
                .arg(s));
        // Commits its first row, then fails.
        connection->execute(
            QStringLiteral("CREATE PROCEDURE %1.P_GRAVA_E_FALHA AS BEGIN INSERT INTO %1.T VALUES "
                           "(100); COMMIT; INSERT INTO %1.T VALUES (101); INSERT INTO %1.T VALUES "
                           "(101); END;")
                .arg(s));
        other = server->connect();
    }
    void TearDown() override {
        other.reset();
        schema.reset();
        connection.reset();
    }
    // Rows as another connection sees them: only what was committed.
    QList<int> committedIds() {
        QList<int> ids;
        for (const auto& row :
             other->select(QStringLiteral("SELECT ID FROM %1.T ORDER BY ID").arg(schema->name())).rows)
            ids << row.value(0).toInt();
        return ids;
    }

    std::optional<testsupport::ServerDatabase> server;
    std::unique_ptr<platform::db::OdbcConnection> connection;
    std::unique_ptr<platform::db::OdbcConnection> other;
    std::unique_ptr<testsupport::ServerScratchSchema> schema;
};

TEST_F(ServerBlockTest, AProcedureThatFailsHalfWayLeavesNothingBehind) {
    const QString& s = schema->name();
    platform::db::ParamList params;
    params.add(QStringLiteral("ID"), 1, platform::db::ParamKind::Number);
    EXPECT_THROW(connection->execute(QStringLiteral("BEGIN %1.P_FALHA(:ID); END;").arg(s), params),
                 platform::db::DatabaseError);
    EXPECT_EQ(committedIds(), QList<int>{});
    EXPECT_FALSE(connection->inTransaction());
    // The connection goes on in its own commit mode: the next block's work is committed when it ends.
    connection->execute(QStringLiteral("BEGIN INSERT INTO %1.T VALUES (7); END;").arg(s));
    EXPECT_EQ(committedIds(), QList<int>{7});
}

TEST_F(ServerBlockTest, AFailedBlockLeavesTheCallersTransactionAsItWas) {
    const QString& s = schema->name();
    connection->begin();
    connection->execute(QStringLiteral("INSERT INTO %1.T VALUES (50)").arg(s));
    EXPECT_THROW(connection->execute(QStringLiteral("BEGIN %1.P_FALHA(1); END;").arg(s)),
                 platform::db::DatabaseError);
    EXPECT_TRUE(connection->inTransaction());
    EXPECT_EQ(committedIds(), QList<int>{});
    const auto own = connection->select(QStringLiteral("SELECT ID FROM %1.T ORDER BY ID").arg(s));
    ASSERT_EQ(own.rows.size(), 1);
    EXPECT_EQ(own.rows.front().value(0).toInt(), 50);
    connection->commit();
    EXPECT_EQ(committedIds(), QList<int>{50});
}

TEST_F(ServerBlockTest, WhatAProcedureCommittedStaysAndWhatFollowedIsUndone) {
    const QString& s = schema->name();
    bool ended = false;
    connection->onRolledBack = [&] { ended = true; };
    connection->begin();
    EXPECT_THROW(connection->execute(QStringLiteral("BEGIN %1.P_GRAVA_E_FALHA; END;").arg(s)),
                 platform::db::DatabaseError);
    EXPECT_EQ(committedIds(), QList<int>{100});
    // The procedure's COMMIT ended the caller's transaction.
    EXPECT_FALSE(connection->inTransaction());
    EXPECT_TRUE(ended);
}

} // namespace
