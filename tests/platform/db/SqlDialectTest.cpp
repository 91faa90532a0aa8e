// The dialects an ODBC connection chooses from what the data source reports, and MariaDB's pass over the
// forms its Oracle mode refuses. Running the answers on a real server is ServerDialectTest's (tests/server).

#include "platform/db/SqlDialect.h"

#include "platform/db/MariaDbDialect.h"
#include "platform/db/OracleDialect.h"
#include "platform/db/SqliteDialect.h"

#include <gtest/gtest.h>

using platform::db::MariaDbDialect;
using platform::db::OracleDialect;
using platform::db::SqlDialect;
using platform::db::TranslatedStatement;

namespace {

// MySQL shares MariaDB's dialect, and a data source that reports no name falls back to Oracle's.
TEST(SqlDialectTest, IsChosenFromTheDatabaseTheDataSourceNames) {
    struct Case {
        const char* dbms;
        const char* dialect;
    };
    const Case cases[] = {{"SQLite", "SQLite"},
                          {"MariaDB", "MariaDB"},
                          {"MySQL", "MariaDB"},
                          {"Oracle", "Oracle"},
                          {"", "Oracle"}};
    for (const Case& c : cases)
        EXPECT_EQ(SqlDialect::forDbms(QString::fromLatin1(c.dbms))->name(), QString::fromLatin1(c.dialect))
            << c.dbms;
    EXPECT_TRUE(SqlDialect::forDbms(QStringLiteral("SQLite"))->isEmbedded());
    EXPECT_FALSE(SqlDialect::forDbms(QStringLiteral("MariaDB"))->isEmbedded());
    // Oracle has no RELEASE SAVEPOINT statement, so a caller must not send it one.
    EXPECT_FALSE(SqlDialect::forDbms(QStringLiteral("Oracle"))->releasesSavepoints());
}

// The kind depends on the first word after leading blanks and comments: BEGIN or DECLARE makes a
// ServerBlock, SELECT stays Plain. The text itself is passed on untouched, even the DELETE without
// FROM, which Oracle accepts.
TEST(SqlDialectTest, OracleGetsEveryStatementAsWrittenAndRunsBlocksOnTheServer) {
    OracleDialect oracle;
    const QString select = QStringLiteral("SELECT USER FROM DUAL");
    EXPECT_EQ(oracle.translate(select).kind, TranslatedStatement::Kind::Plain);
    EXPECT_EQ(oracle.translate(select).sql, select);
    const QString block = QStringLiteral("  /* x */ BEGIN\n  DELETE VELDA_FIS.T;\nEND;");
    EXPECT_EQ(oracle.translate(block).kind, TranslatedStatement::Kind::ServerBlock);
    EXPECT_EQ(oracle.translate(block).sql, block);
    EXPECT_EQ(oracle.translate(QStringLiteral("DECLARE X NUMBER; BEGIN NULL; END;")).kind,
              TranslatedStatement::Kind::ServerBlock);
}

TEST(SqlDialectTest, TheEmbeddedEngineSplitsBlocksIntoSteps) {
    platform::db::SqliteDialect sqlite;
    // The callback stands in for running a query: it ignores the SQL and answers VELDA. Loading
    // comes before translating because this list decides that VELDA.T is an object of a schema and
    // must become one quoted name.
    sqlite.load([](const QString&) { return QStringList{QStringLiteral("VELDA")}; });
    const TranslatedStatement& t = sqlite.translate(QStringLiteral("BEGIN VELDA.P(1); END;"));
    // Block means the dialect has cut the text into steps to run one by one, unlike ServerBlock,
    // where the server gets the whole text.
    EXPECT_EQ(t.kind, TranslatedStatement::Kind::Block);
    EXPECT_EQ(sqlite.translate(QStringLiteral("SELECT X FROM VELDA.T")).sql,
              QStringLiteral("SELECT X FROM \"VELDA.T\""));
}

TEST(SqlDialectTest, MariaDbMendsWhatItsOracleModeRefusesAndNothingElse) {
    MariaDbDialect mariadb;
    // Package names match in any case, so velda.pkg_velda covers VELDA.PKG_VELDA.GET_EMPRESA. The
    // list is what tells a package's function from other three-part names: VELDA_FRO.SEQ_X.NEXTVAL
    // gets no parentheses because VELDA_FRO.SEQ_X is not in it.
    mariadb.setPackages({QStringLiteral("velda.pkg_velda"), QStringLiteral("VELDA.PKG_ERRO")});
    struct Case {
        const char* oracle;
        const char* mariadb;
    };
    // The inserted FROM is in upper case whatever the case of the statement, and the text around a
    // change keeps its case and spacing. MariaDB's USER() returns name and host, as in
    // velda@localhost, so SUBSTRING_INDEX cuts it at the @ to leave velda, which is what Oracle's
    // USER would give.
    const Case cases[] = {
        // DELETE without FROM, in a statement and in a block; an alias or a quoted name after it.
        {"DELETE VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO",
         "DELETE FROM VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO"},
        {"delete velda.velda_session where name like '*BDE*%'",
         "delete FROM velda.velda_session where name like '*BDE*%'"},
        {"BEGIN\n  X.P;\n  DELETE VELDA_FIS.T;\nEND;", "BEGIN\n  X.P;\n  DELETE FROM VELDA_FIS.T;\nEND;"},
        {"DELETE \"VELDA.T\" WHERE 1 = 1", "DELETE FROM \"VELDA.T\" WHERE 1 = 1"},
        {"DELETE FROM VELDA.T", "DELETE FROM VELDA.T"},
        // A trigger's event is no statement.
        {"CREATE TRIGGER S.T BEFORE DELETE ON S.R FOR EACH ROW BEGIN DELETE S.L; END;",
         "CREATE TRIGGER S.T BEFORE DELETE ON S.R FOR EACH ROW BEGIN DELETE FROM S.L; END;"},
        {"CREATE TRIGGER S.T AFTER INSERT OR DELETE OR UPDATE ON S.R FOR EACH ROW BEGIN NULL; END;",
         "CREATE TRIGGER S.T AFTER INSERT OR DELETE OR UPDATE ON S.R FOR EACH ROW BEGIN NULL; END;"},
        // USER as a value; a column named USER, a call and an account are left alone.
        {"SELECT USER FROM DUAL", "SELECT SUBSTRING_INDEX(USER(), '@', 1) FROM DUAL"},
        {"SELECT NVL(:U, USER) U FROM DUAL", "SELECT NVL(:U, SUBSTRING_INDEX(USER(), '@', 1)) U FROM DUAL"},
        {"SELECT T.USER FROM T", "SELECT T.USER FROM T"},
        {"SELECT USER() FROM DUAL", "SELECT USER() FROM DUAL"},
        {"CREATE USER X", "CREATE USER X"},
        // A package's routine as a value, without parentheses; with them, or of no known package, unchanged.
        {"SELECT VELDA.PKG_VELDA.GET_EMPRESA FROM DUAL", "SELECT VELDA.PKG_VELDA.GET_EMPRESA() FROM DUAL"},
        {"select velda.pkg_velda.get_NO_INSERT x, velda.pkg_velda.get_NO_DELETE y from dual",
         "select velda.pkg_velda.get_NO_INSERT() x, velda.pkg_velda.get_NO_DELETE() y from dual"},
        {"SELECT VELDA.PKG_ERRO.MENSAGEM_ERRO(:1) MENSAGEM FROM DUAL",
         "SELECT VELDA.PKG_ERRO.MENSAGEM_ERRO(:1) MENSAGEM FROM DUAL"},
        {"SELECT VELDA_FRO.SEQ_X.NEXTVAL FROM DUAL", "SELECT VELDA_FRO.SEQ_X.NEXTVAL FROM DUAL"},
        {"BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:1); END;", "BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:1); END;"},
        // Literals, quoted names and comments are never touched.
        {"SELECT 'DELETE X USER', \"USER\" FROM DUAL -- USER\n",
         "SELECT 'DELETE X USER', \"USER\" FROM DUAL -- USER\n"},
        // A role's password is Oracle's alone: MariaDB's roles have none.
        {"SET ROLE VELDA_USER IDENTIFIED BY segredo", "SET ROLE VELDA_USER"},
        {"SET ROLE VELDA_USER", "SET ROLE VELDA_USER"},
    };
    for (const Case& c : cases) {
        const QString oracle = QString::fromUtf8(c.oracle);
        EXPECT_EQ(mariadb.translate(oracle).sql, QString::fromUtf8(c.mariadb)) << c.oracle;
    }
    // MariaDB's Oracle mode runs anonymous blocks itself, so the block stays whole instead of
    // being split as for SQLite.
    EXPECT_EQ(mariadb.translate(QStringLiteral("BEGIN NULL; END;")).kind,
              TranslatedStatement::Kind::ServerBlock);
    EXPECT_EQ(mariadb.translate(QStringLiteral("SELECT 1 FROM DUAL")).kind, TranslatedStatement::Kind::Plain);
}

TEST(SqlDialectTest, MariaDbLearnsThePackagesFromTheCatalog) {
    MariaDbDialect mariadb;
    const QString text = QStringLiteral("SELECT S.PKG.F FROM DUAL");
    // With no packages known, S.PKG.F is left as it is. This call has to come before load: it puts
    // the unchanged answer in the cache, and without it the last check could not tell whether load
    // drops old answers.
    EXPECT_EQ(mariadb.translate(text).sql, text);
    QString asked;
    // The callback keeps the query it was handed and returns the package name in lower case, while
    // the statement spells it in upper case, so the match must ignore case here as well.
    mariadb.load([&](const QString& sql) {
        asked = sql;
        return QStringList{QStringLiteral("s.pkg")};
    });
    // If load did not call back at all, asked would still be empty and this check would fail.
    EXPECT_TRUE(asked.contains(QStringLiteral("information_schema.ROUTINES"))) << asked.toStdString();
    // What was cached before is forgotten.
    EXPECT_EQ(mariadb.translate(text).sql, QStringLiteral("SELECT S.PKG.F() FROM DUAL"));
}

} // namespace
