/*
 * Looks for the column that a named parameter is written into as a whole value, through
 * WrittenColumn::find. Statements are searched for the parameter "p", and the resulting database,
 * table and column are compared with the expected ones.
 */
#include "platform/db/WrittenColumn.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using platform::db::WrittenColumn;

namespace {

TEST(WrittenColumn, FindsTheColumnAParameterAloneIsWrittenInto) {
    struct Case {
        const char* sql;
        const char* database;
        const char* table;
        // Three empty texts mean that no column may be found.
        const char* column;
    } cases[] = {
        {"UPDATE \"VELDA.IMPORTACAO\" SET ARQUIVO = :P WHERE ID = :ID", "", "VELDA.IMPORTACAO", "ARQUIVO"},
        {"update t set a = 1, b = nvl(:X, 2), \"Col \"\"q\"\"\" = :p;", "", "t", "Col \"q\""},
        {"UPDATE main.t AS x SET a = (SELECT 1 FROM u WHERE u.k = :K), b = :P", "main", "t", "b"},
        {"INSERT INTO t (a, b, c) VALUES (1, f(:X, 2), :P)", "", "t", "c"},
        {"INSERT OR REPLACE INTO aux.\"T\" (\"A\", B) VALUES (:P, 2)", "aux", "T", "A"},
        // Not a value of its own, or not written at all.
        {"UPDATE t SET a = :P || 'x'", "", "", ""},
        {"UPDATE t SET a = 1 WHERE b = :P", "", "", ""},
        {"INSERT INTO t (a, b) VALUES (1, 2)", "", "", ""},
        {"INSERT INTO t SELECT :P FROM u", "", "", ""},
        {"SELECT :P FROM DUAL", "", "", ""},
        {"DELETE FROM t WHERE a = :P", "", "", ""},
    };
    for (const Case& c : cases) {
        // The name is given in lower case and without its colon, yet it has to match both :P and
        // :p.
        const WrittenColumn found = WrittenColumn::find(QString::fromUtf8(c.sql), QStringLiteral("p"));
        EXPECT_EQ(found.isValid(), *c.table != '\0') << c.sql;
        if (!found.isValid())
            continue;
        // Names are compared unquoted: "VELDA.IMPORTACAO" in quotes is one table name with a dot,
        // whereas main.t splits into database and table.
        EXPECT_EQ(found.database, QString::fromUtf8(c.database)) << c.sql;
        EXPECT_EQ(found.table, QString::fromUtf8(c.table)) << c.sql;
        EXPECT_EQ(found.column, QString::fromUtf8(c.column)) << c.sql;
    }
}

} // namespace
