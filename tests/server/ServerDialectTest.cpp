// MariaDB's pass on the server itself: the statements it mends run there and mean what they mean on Oracle.

#include "epta/core/DateBounds.h"
#include "platform/db/DbError.h"
#include "support/ServerDatabase.h"

#include <gtest/gtest.h>

namespace {

class ServerDialectTest : public ::testing::Test {
protected:
    void SetUp() override {
        EPTA_REQUIRE_SERVER(server);
        connection = server->connect();
        schema = std::make_unique<testsupport::ServerScratchSchema>(*connection);
    }
    void TearDown() override {
        schema.reset();
        connection.reset();
    }
    QVariant scalar(const QString& sql) {
        const platform::db::ResultSet result = connection->select(sql);
        return result.rows.empty() ? QVariant() : result.rows.front().value(0);
    }

    std::optional<testsupport::ServerDatabase> server;
    std::unique_ptr<platform::db::OdbcConnection> connection;
    std::unique_ptr<testsupport::ServerScratchSchema> schema;
};

TEST_F(ServerDialectTest, TheFormsOracleModeRefusesRunAsOracleRunsThem) {
    ASSERT_EQ(connection->dialect().name(), QStringLiteral("MariaDB"));
    const QString& s = schema->name();
    connection->execute(QStringLiteral("CREATE TABLE %1.T (ID NUMBER(10) PRIMARY KEY)").arg(s));
    connection->execute(QStringLiteral("INSERT INTO %1.T VALUES (1)").arg(s));
    connection->execute(QStringLiteral("INSERT INTO %1.T VALUES (2)").arg(s));
    connection->execute(
        QStringLiteral("CREATE PACKAGE %1.PKG_T AS FUNCTION GET_X RETURN NUMBER; END;").arg(s));
    connection->execute(
        QStringLiteral("CREATE PACKAGE BODY %1.PKG_T AS FUNCTION GET_X RETURN NUMBER AS BEGIN "
                       "RETURN 7; END; END;")
            .arg(s));
    connection->reloadDialect();

    // DELETE without FROM, with and without a condition; the rows it matched are counted.
    EXPECT_EQ(connection->execute(QStringLiteral("DELETE %1.T WHERE ID = 1").arg(s)), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1.T").arg(s)).toInt(), 1);
    // The login's name, as Oracle's USER gives it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT USER FROM DUAL")).toString(), QStringLiteral("VELDA"));
    // A package's function as a value without parentheses, also in a block.
    EXPECT_EQ(scalar(QStringLiteral("SELECT %1.PKG_T.GET_X FROM DUAL").arg(s)).toInt(), 7);
    connection->execute(
        QStringLiteral("BEGIN DELETE %1.T WHERE ID = %1.PKG_T.GET_X; DELETE %1.T; END;").arg(s));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1.T").arg(s)).toInt(), 0);
    // The role the library sets on a connection it opens itself, with Oracle's password clause.
    EXPECT_NO_THROW(connection->execute(QStringLiteral("SET ROLE VELDA_USER IDENTIFIED BY segredo")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CURRENT_ROLE() FROM DUAL")).toString(),
              QStringLiteral("VELDA_USER"));
}

TEST_F(ServerDialectTest, AnUpdateCountsTheRowsItMatchedAsOracleDoes) {
    // OPTION=2 in the connection string: a row written with the value it had still counts.
    const QString& s = schema->name();
    connection->execute(QStringLiteral("CREATE TABLE %1.T (ID NUMBER(10) PRIMARY KEY, V NUMBER(10))").arg(s));
    connection->execute(QStringLiteral("INSERT INTO %1.T VALUES (1, 5)").arg(s));
    EXPECT_EQ(connection->execute(QStringLiteral("UPDATE %1.T SET V = 5 WHERE ID = 1").arg(s)), 1);
}

TEST_F(ServerDialectTest, DateBoundsComputedInCodeMeanOnTheServerWhatTheyMeanOnOracle) {
    // A date plus a number is a number of seconds here, not of days, so the statements bind the bounds they
    // compare with instead of adding to a date.
    using epta::DateBounds;
    using platform::db::ParamKind;
    using platform::db::ParamList;
    const QString& s = schema->name();
    connection->execute(QStringLiteral("CREATE TABLE %1.T (ID NUMBER(10) PRIMARY KEY, DATA DATE)").arg(s));
    const QDate day(2024, 3, 10);
    const QDateTime rows[] = {QDateTime(day, QTime(23, 59, 59)), QDateTime(day.addDays(1), QTime(0, 0)),
                              QDateTime(day, QTime(10, 0)), QDateTime(day, QTime(10, 0, 1))};
    for (int i = 0; i < 4; ++i) {
        ParamList insert;
        insert.add(QStringLiteral("ID"), i + 1, ParamKind::Number);
        insert.add(QStringLiteral("DATA"), rows[i], ParamKind::DateTime);
        connection->execute(QStringLiteral("INSERT INTO %1.T (ID, DATA) VALUES (:ID, :DATA)").arg(s), insert);
    }
    const auto found = [&](const QString& condition, const ParamList& params) {
        QStringList ids;
        for (const auto& row :
             connection
                 ->select(QStringLiteral("SELECT ID FROM %1.T WHERE %2 ORDER BY ID").arg(s, condition),
                          params)
                 .rows)
            ids << QString::number(row.value(0).toInt());
        return ids;
    };

    // The import list's period: the final date's last second is in, the next day's midnight is not.
    ParamList period;
    period.add(QStringLiteral("DATA_INICIAL"), day, ParamKind::DateTime);
    period.add(QStringLiteral("DATA_FINAL_LIMITE"), DateBounds::endOfDay(day), ParamKind::DateTime);
    EXPECT_EQ(found(QStringLiteral("DATA >= :DATA_INICIAL AND DATA <= :DATA_FINAL_LIMITE"), period),
              (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")}));
    // What the statement said before, the date plus 0.99999, is not that period here.
    ParamList oracleOnly;
    oracleOnly.add(QStringLiteral("DATA_INICIAL"), day, ParamKind::DateTime);
    oracleOnly.add(QStringLiteral("DATA_FINAL"), day, ParamKind::DateTime);
    EXPECT_NE(found(QStringLiteral("DATA >= :DATA_INICIAL AND DATA <= :DATA_FINAL + 0.99999"), oracleOnly),
              (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")}));

    // A supply's moment: half a second either way is the same moment, a second away is another.
    struct Case {
        QDateTime moment;
        QStringList ids;
    } cases[] = {
        {QDateTime(day, QTime(10, 0)), {QStringLiteral("3")}},
        {QDateTime(day, QTime(10, 0, 0, 400)), {QStringLiteral("3")}},
        {QDateTime(day, QTime(9, 59, 59)), {}},
        {QDateTime(day, QTime(10, 0, 1)), {QStringLiteral("4")}},
    };
    for (const Case& c : cases) {
        ParamList moment;
        moment.add(QStringLiteral("DE"), DateBounds::sameMomentFrom(c.moment), ParamKind::DateTime);
        moment.add(QStringLiteral("ATE"), DateBounds::sameMomentTo(c.moment), ParamKind::DateTime);
        EXPECT_EQ(found(QStringLiteral("DATA BETWEEN :DE AND :ATE"), moment), c.ids)
            << c.moment.toString(Qt::ISODateWithMs).toStdString();
    }
}

} // namespace
