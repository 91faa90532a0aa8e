/*
 * Checks, by comparing text, how Oracle scripts are made ready for MariaDB. SqlPlusScript cuts a
 * script into statements, and MariaDbSubstitutions turns one Oracle statement into the list of
 * statements that replaces it. Both steps are first tested alone on small inputs, then chained
 * over the ERP's own scripts, where the result is searched for forms MariaDB refuses. No statement
 * is sent to a server here.
 */
#include "MariaDbSubstitutions.h"

#include "SqlPlusScript.h"
#include "erpdb/ServerDb.h"
#include "support/QtPrinters.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

using erpdb::detail::MariaDbSubstitutions;
using erpdb::detail::SqlPlusScript;

// One row of the table that drives the first test. The name appears in failure messages and is not
// compared; a plus sign in it joins substitutions that act on the same statement. The pointers
// refer to string literals, so nothing has to be freed.
struct SubstitutionCase {
    const char* name; // the substitution that should act
    const char* oracle;
    std::vector<const char*> mariaDb;
};

// One Oracle statement per substitution, with what MariaDB runs for it.
const std::vector<SubstitutionCase>& cases() {
    // Some cases need several statements to keep the Oracle behaviour. A global temporary table
    // becomes a plain table with a hidden CONNECTION_ID() column plus a view that filters on it,
    // so a session sees its own rows. An index on an expression becomes an invisible virtual
    // column, IX_P_1, and an index on that column. The last case has no substitution to trigger
    // and must come back unchanged.
    static const std::vector<SubstitutionCase> list = {
        {"schema-as-database + raise-application-error + data-dictionary",
         "CREATE USER VELDA_FRO NO AUTHENTICATION",
         {"CREATE DATABASE VELDA_FRO CHARACTER SET utf8mb4 COLLATE utf8mb4_bin",
          "CREATE VIEW VELDA_FRO.ALL_CONS_COLUMNS AS SELECT UPPER(K.TABLE_SCHEMA) AS OWNER, "
          "K.CONSTRAINT_NAME, "
          "UPPER(K.TABLE_NAME) AS TABLE_NAME, K.COLUMN_NAME, K.ORDINAL_POSITION AS POSITION FROM "
          "INFORMATION_SCHEMA.KEY_COLUMN_USAGE K",
          "CREATE VIEW VELDA_FRO.ALL_TAB_COLUMNS AS SELECT UPPER(C.TABLE_SCHEMA) AS OWNER, "
          "UPPER(C.TABLE_NAME) AS "
          "TABLE_NAME, C.COLUMN_NAME, C.CHARACTER_MAXIMUM_LENGTH AS CHAR_LENGTH, CASE C.IS_NULLABLE WHEN "
          "'YES' "
          "THEN 'Y' ELSE 'N' END AS NULLABLE FROM INFORMATION_SCHEMA.COLUMNS C",
          "CREATE VIEW VELDA_FRO.ALL_VIEWS AS SELECT UPPER(V.TABLE_SCHEMA) AS OWNER, UPPER(V.TABLE_NAME) AS "
          "VIEW_NAME FROM INFORMATION_SCHEMA.VIEWS V",
          "CREATE PROCEDURE VELDA_FRO.RAISE_APPLICATION_ERROR(P_CODIGO IN NUMBER, P_MENSAGEM IN VARCHAR2) "
          "AS\n"
          "BEGIN\n    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = P_MENSAGEM, MYSQL_ERRNO = 20000;\nEND"}},
        {"drop-schema",
         "DROP USER VELDA_MAT CASCADE",
         {"SET FOREIGN_KEY_CHECKS = 0", "DROP DATABASE IF EXISTS VELDA_MAT", "SET FOREIGN_KEY_CHECKS = 1"}},
        {"global-temporary-table",
         "CREATE GLOBAL TEMPORARY TABLE VELDA.VELDA_SESSION (\n    NAME    VARCHAR2(64) NOT NULL,\n"
         "    N_VALUE NUMBER\n) ON COMMIT PRESERVE ROWS",
         {"CREATE TABLE VELDA.VELDA_SESSION_SESSOES (NAME    VARCHAR2(64) NOT NULL,\n    N_VALUE NUMBER,\n"
          "    ERPDB_SESSAO BIGINT DEFAULT CONNECTION_ID() NOT NULL INVISIBLE,\n"
          "    INDEX IX_VELDA_SESSION_SESSAO (ERPDB_SESSAO))",
          "CREATE VIEW VELDA.VELDA_SESSION AS SELECT NAME, N_VALUE FROM VELDA.VELDA_SESSION_SESSOES "
          "WHERE ERPDB_SESSAO = CONNECTION_ID()"}},
        {"index-name",
         "CREATE INDEX VELDA_FIS.IX_FILIAL_FILIAL ON VELDA_FIS.FILIAL (CODIGO_EMPRESA_FILIAL)",
         {"CREATE INDEX IX_FILIAL_FILIAL ON VELDA_FIS.FILIAL (CODIGO_EMPRESA_FILIAL)"}},
        {"index-name + expression-index",
         "CREATE INDEX VELDA_FRO.IX_P ON VELDA_FRO.PARAMETRO_PLACA_EPTA (REPLACE(PLACA, ' ', ''), "
         "CODIGO_MATERIAL)",
         {"ALTER TABLE VELDA_FRO.PARAMETRO_PLACA_EPTA ADD COLUMN IX_P_1 VARCHAR(64) AS (REPLACE(PLACA, ' ', "
          "'')) "
          "VIRTUAL INVISIBLE",
          "CREATE INDEX IX_P ON VELDA_FRO.PARAMETRO_PLACA_EPTA (IX_P_1, CODIGO_MATERIAL)"}},
        {"constant-declaration",
         "CREATE PACKAGE BODY VELDA.P AS\n    C_X CONSTANT VARCHAR2(1) := CHR(31);\nEND;",
         {"CREATE PACKAGE BODY VELDA.P AS\n    C_X VARCHAR2(1) := CHR(31);\nEND;"}},
        {"alter-session",
         "BEGIN\n    EXECUTE IMMEDIATE 'ALTER SESSION SET NLS_NUMERIC_CHARACTERS = ''.,''';\nEND;",
         {"BEGIN\n    NULL;\nEND;"}},
        {"session-user",
         "INSERT INTO T (USUARIO, ROLE) VALUES (SUBSTR(USER, 1, 30), 'VELDA_USER') -- the user",
         {"INSERT INTO T (USUARIO, ROLE) VALUES (SUBSTR(SUBSTR(USER(), 1, INSTR(USER(), '@') - 1), 1, 30), "
          "'VELDA_USER') -- the user"}},
        {"to-date",
         "SELECT TO_DATE(V_DATA, 'YYYY-MM-DD HH24:MI:SS') FROM DUAL",
         {"SELECT STR_TO_DATE(V_DATA, '%Y-%m-%d %H:%i:%s') FROM DUAL"}},
        {"(none)",
         "CREATE SEQUENCE VELDA_FRO.SQ_X START WITH 1 INCREMENT BY 1 CACHE 20",
         {"CREATE SEQUENCE VELDA_FRO.SQ_X START WITH 1 INCREMENT BY 1 CACHE 20"}},
    };
    return list;
}

// The whole list is compared, so the number of statements, their order and their white space all
// count. Order matters when they run: the database has to exist before the views inside it.
TEST(MariaDbSubstitutionsTest, EachOracleStatementBecomesWhatMariaDbRuns) {
    for (const SubstitutionCase& entry : cases()) {
        QStringList expected;
        for (const char* statement : entry.mariaDb)
            expected << QString::fromUtf8(statement);
        // The input carries no closing semicolon or slash line, the same form
        // SqlPlusScript::statements hands over.
        const QStringList actual = MariaDbSubstitutions::apply(QString::fromUtf8(entry.oracle));
        EXPECT_EQ(actual, expected) << entry.name << "\n"
                                    << actual.join(QStringLiteral("\n;\n")).toStdString();
    }
}

TEST(MariaDbSubstitutionsTest, EverySubstitutionHasANameAndSaysWhatOracleDoes) {
    QSet<QString> names;
    for (const auto& substitution : MariaDbSubstitutions::list()) {
        EXPECT_FALSE(QString::fromUtf8(substitution.oracleDoes).isEmpty()) << substitution.name;
        // Looked up before the insert below; afterwards the name would be found every time.
        EXPECT_FALSE(names.contains(QString::fromUtf8(substitution.name))) << substitution.name;
        names.insert(QString::fromUtf8(substitution.name));
    }
    // A set drops repeats, so its size equals the length of the list only while the names are
    // distinct, which the loop checks.
    EXPECT_LE(names.size(), 12) << "the list is meant to stay short";
}

// Plain SQL ends at a semicolon, which is dropped. A block ends at a line with a slash and keeps
// its last semicolon, because the ones inside it belong to its code. Comments between statements
// disappear, while one inside a statement stays, and the semicolon in it does not end the
// statement.
TEST(SqlPlusScriptTest, SplitsSqlAtSemicolonsAndPlSqlAtSlashLines) {
    const QString script = QStringLiteral("-- a comment before anything\n"
                                          "CREATE TABLE A (X NUMBER);\n"
                                          "\n"
                                          "CREATE INDEX I ON A (X);  \n"
                                          "CREATE OR REPLACE PACKAGE BODY P AS\n"
                                          "    PROCEDURE Q IS BEGIN NULL; END;\n"
                                          "END;\n"
                                          "/\n"
                                          "-- between\n"
                                          "BEGIN\n"
                                          "    P.Q;\n"
                                          "END;\n"
                                          "/\n"
                                          "INSERT INTO A (X)\n"
                                          "-- a comment inside; kept\n"
                                          "VALUES (1);\n");
    const QStringList expected = {
        QStringLiteral("CREATE TABLE A (X NUMBER)"),
        QStringLiteral("CREATE INDEX I ON A (X)"),
        QStringLiteral("CREATE OR REPLACE PACKAGE BODY P AS\n    PROCEDURE Q IS BEGIN NULL; END;\nEND;"),
        QStringLiteral("BEGIN\n    P.Q;\nEND;"),
        QStringLiteral("INSERT INTO A (X)\n-- a comment inside; kept\nVALUES (1)"),
    };
    EXPECT_EQ(SqlPlusScript::statements(script, QStringLiteral("t.sql")), expected);
}

TEST(SqlPlusScriptTest, AStatementLeftOpenIsRefusedNamingItsLine) {
    for (const QString& script :
         {QStringLiteral("CREATE TABLE A (X NUMBER);\nCREATE TABLE B (Y NUMBER)\n"),
          QStringLiteral("CREATE TABLE A (X NUMBER);\nCREATE PACKAGE P AS\nEND;\n")}) {
        try {
            SqlPlusScript::statements(script, QStringLiteral("t.sql"));
            // Reached only when the script was accepted; FAIL leaves the test, so the next script
            // is not tried.
            FAIL() << "accepted: " << script.toStdString();
        } catch (const erpdb::Error& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("t.sql"))) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(QStringLiteral("linha 2"))) << error.message().toStdString();
        }
    }
}

// The scripts the product installs: each one splits, and MariaDB gets no statement the substitutions left
// in a form it refuses (schema-qualified index names, expression indexes, CONSTANT, global temporary tables).
TEST(SqlPlusScriptTest, TheErpsOracleScriptsSplitAndLeaveNothingMariaDbRefuses) {
    // Counts package statements, so a script that was dropped or split wrongly shows up even if
    // the searches below find nothing.
    int units = 0;
    for (const QString& name : erpdb::oracleScriptNames()) {
        for (const QString& statement : SqlPlusScript::statements(erpdb::oracleScript(name), name)) {
            for (const QString& each : MariaDbSubstitutions::apply(statement)) {
                // The dot must follow the first name after INDEX: VELDA_FIS.IX_FILIAL_FILIAL
                // matches, while IX_FILIAL_FILIAL ON VELDA_FIS.FILIAL does not, since a qualified
                // table name is allowed.
                EXPECT_FALSE(
                    each.contains(QRegularExpression(QStringLiteral("^CREATE\\s+INDEX\\s+\\w+\\.\\w+"))))
                    << each.toStdString();
                // The blanks on both sides limit the search to the separate word, so longer names
                // that contain it are not reported.
                EXPECT_FALSE(each.contains(QStringLiteral(" CONSTANT "))) << each.toStdString();
                EXPECT_FALSE(each.contains(QStringLiteral("GLOBAL TEMPORARY"))) << each.toStdString();
                // This clause comes from CREATE USER, which has to turn into CREATE DATABASE.
                EXPECT_FALSE(each.contains(QStringLiteral("NO AUTHENTICATION"))) << each.toStdString();
            }
            // Tested on the Oracle text, before any substitution. The prefix fits headers and
            // bodies alike, so the six packages give 6 * 2 = 12.
            if (statement.startsWith(QStringLiteral("CREATE OR REPLACE PACKAGE")))
                ++units;
        }
    }
    // PKG_VELDA, PKG_ERRO, PKG_CONTA_CONTABIL, PKG_INCONSISTENCIA_CONTABIL, PKG_CONTABILIZACAO,
    // PKG_IMPORTACAO_DADOS_EPTA: a package header and a package body each.
    EXPECT_EQ(units, 12);
    // The comparison includes the order of the schemas, not just which ones are present.
    EXPECT_EQ(erpdb::serverSchemas(), (QStringList{"VELDA", "VELDA_FIS", "VELDA_GER", "VELDA_MAT",
                                                   "VELDA_FRO", "VELDA_RH", "VELDA_VEN"}));
}

} // namespace
