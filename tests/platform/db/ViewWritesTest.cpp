/*
 * Runs SQL statements through ViewWrites::redirect and compares the whole resulting text. One view
 * is registered with setViews; an UPDATE or DELETE on it is expected to name the underlying table,
 * unless the statement mentions the column kept apart. INSERT, SELECT and statements on other
 * objects must come back unchanged.
 */
#include "platform/db/ViewWrites.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using platform::db::ViewWrites;

namespace {

TEST(ViewWrites, AWriteThatLeavesTheColumnApartAloneGoesToTheViewsOwnTable) {
    ViewWrites writes;
    // The three texts are the view's name, the table that takes its place and the column kept
    // apart.
    writes.setViews({{QStringLiteral("VELDA_FRO.CABECALHO"), QStringLiteral("ERPDB_CABECALHO"),
                      QStringLiteral("ARQUIVO")}});
    struct Case {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"UPDATE \"VELDA_FRO.CABECALHO\" SET SITUACAO = ?1 WHERE ID = ?2",
         "UPDATE \"ERPDB_CABECALHO\" SET SITUACAO = ?1 WHERE ID = ?2"},
        {"  delete from \"velda_fro.cabecalho\" where ID = ?1",
         "  delete from \"ERPDB_CABECALHO\" where ID = ?1"},
        // The column kept apart is written (or read) by the statement: it goes through the view.
        {"UPDATE \"VELDA_FRO.CABECALHO\" SET ARQUIVO = ?1 WHERE ID = ?2",
         "UPDATE \"VELDA_FRO.CABECALHO\" SET ARQUIVO = ?1 WHERE ID = ?2"},
        {"DELETE FROM \"VELDA_FRO.CABECALHO\" WHERE arquivo IS NULL",
         "DELETE FROM \"VELDA_FRO.CABECALHO\" WHERE arquivo IS NULL"},
        // A name that only contains the column's is another column.
        {"UPDATE \"VELDA_FRO.CABECALHO\" SET NOME_ARQUIVO = ?1",
         "UPDATE \"ERPDB_CABECALHO\" SET NOME_ARQUIVO = ?1"},
        // Other objects, other statements.
        {"UPDATE \"VELDA_FRO.CABECALHO_ITEM\" SET X = 1", "UPDATE \"VELDA_FRO.CABECALHO_ITEM\" SET X = 1"},
        {"INSERT INTO \"VELDA_FRO.CABECALHO\" (ID) VALUES (1)",
         "INSERT INTO \"VELDA_FRO.CABECALHO\" (ID) VALUES (1)"},
        {"SELECT * FROM \"VELDA_FRO.CABECALHO\"", "SELECT * FROM \"VELDA_FRO.CABECALHO\""},
    };
    // The second case shows what must survive: its two leading spaces and lower-case keywords
    // stay, while the view's name is matched whatever its case.
    for (const Case& c : cases)
        EXPECT_EQ(writes.redirect(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.sql;
    // With no views set, even the first statement, rewritten above, comes back as it was.
    EXPECT_EQ(ViewWrites().redirect(QString::fromUtf8(cases[0].sql)), QString::fromUtf8(cases[0].sql));
}

} // namespace
