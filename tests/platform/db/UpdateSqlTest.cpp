/*
 * Edits rows through a Query with cached updates, then checks which columns the UPDATE for them
 * assigns and what the table holds afterwards. Triggers on the item table log the name of an
 * assigned column in ATRIBUIDAS; write() empties that log, edits, posts, applies and commits, then
 * returns the log. A COUNT query on the table checks the stored values separately. The helpers
 * share one query, one UpdateSql and the log, so a case that needs the original rows calls reset()
 * before write().
 */
#include "platform/db/UpdateSql.h"

#include "platform/db/OdbcDriver.h"
#include "platform/db/Query.h"
#include "support/DbFixture.h"

#include <QStringList>
#include <cmath>
#include <functional>
#include <sqlite3.h>

using namespace platform::db;

namespace {

// The item table with a trigger per column that notes each column an UPDATE assigns, whatever its value;
// run through the embedded engine's driver and through ODBC, which reads values back by other paths.
class UpdateSqlTest : public testsupport::DbFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        // The parameter is a C string, so it is wrapped to compare characters; a plain == would
        // compare addresses.
        if (QLatin1String(GetParam()) == QLatin1String("odbc")) {
            db = std::make_unique<Database>(QStringLiteral("Data_Base"));
            // The connection is opened on the test's own database file, so the rows and the log
            // can be checked the same way for both drivers.
            odbcHandles =
                OdbcDriver::connect(QStringLiteral("Driver=%1;Database=%2")
                                        .arg(SQLITE_ODBC_DRIVER, dir.path(QStringLiteral("test.db"))));
            db->attach({QStringLiteral("odbc"), odbcHandles.dbc});
        }
        raw("CREATE TABLE ATRIBUIDAS(COLUNA TEXT)");
        // One arg() call fills every %1, so a column's name goes into the trigger's name, its OF
        // clause and the text it logs.
        for (const char* column : {"ID", "NOME", "PRECO", "DATA", "OBS", "FOTO"})
            raw(QStringLiteral("CREATE TRIGGER ATRIBUI_%1 AFTER UPDATE OF %1 ON \"APP.ITEM\" BEGIN "
                               "INSERT INTO ATRIBUIDAS VALUES ('%1'); END")
                    .arg(QLatin1String(column))
                    .toUtf8()
                    .constData());
        q.setName(QStringLiteral("qryItem"));
        q.sql().add(QStringLiteral("SELECT * FROM APP.ITEM ORDER BY ID"));
        // A comment at the end of an assignment's line must not swallow the assignments after it.
        upd.modifySql().setText(QStringLiteral("UPDATE APP.ITEM SET ID = :ID, NOME = :NOME, -- o nome\n"
                                               "  PRECO = :PRECO, DATA = :DATA, OBS = :OBS, FOTO = :FOTO\n"
                                               "WHERE ID = :OLD_ID"));
        q.setUpdateObject(&upd);
        // Posted changes wait until applyUpdates(), which lets a test gather several posts on one
        // row into one write.
        q.setCachedUpdates(true);
        q.open();
    }

    void TearDown() override {
        q.close();
        // The Database is attached to the ODBC connection, so it goes before the handles are
        // disconnected, and the query is closed before both.
        db.reset();
        OdbcDriver::disconnect(odbcHandles);
        DbFixture::TearDown();
    }

    // The fixture's three rows again, as they were.
    void reset() {
        q.close();
        // Neither the DELETE nor the INSERTs reach the log, as the triggers fire on UPDATE alone.
        raw("DELETE FROM \"APP.ITEM\"");
        raw("INSERT INTO \"APP.ITEM\" VALUES (1, 'Diesel', 5.5, 2460000.5, 'texto', NULL)");
        raw("INSERT INTO \"APP.ITEM\" VALUES (2, 'Gasolina', 6.25, NULL, NULL, NULL)");
        raw("INSERT INTO \"APP.ITEM\" VALUES (3, 'Óleo', NULL, NULL, NULL, NULL)");
        q.open();
    }

    // Posts the change made by `change` to row `id` and applies it; answers the columns the UPDATE assigned.
    QStringList write(int id, const std::function<void(Query&)>& change) {
        // Names logged by an earlier write would otherwise be counted as assigned by this one.
        raw("DELETE FROM ATRIBUIDAS");
        EXPECT_TRUE(q.locate(QStringLiteral("ID"), id));
        q.edit();
        change(q);
        q.post();
        q.applyUpdates();
        q.commitUpdates();
        return assigned();
    }

    // Reads the log straight from the SQLite handle, whichever driver the query uses. The names
    // come sorted, so expected lists must be alphabetical: DATA before NOME, though the statement
    // sets NOME first.
    QStringList assigned() {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(host, "SELECT COLUNA FROM ATRIBUIDAS ORDER BY COLUNA", -1, &stmt, nullptr);
        QStringList columns;
        // SQLite may free the text at the next step, so each name is copied into a QString at
        // once. Had the prepare failed, stmt would be null, the step would not return a row and
        // the list would be empty.
        while (sqlite3_step(stmt) == SQLITE_ROW)
            columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return columns;
    }

    // Reaches the same query that write() hands to a change, which is why the lambdas below can
    // ignore their argument.
    Field& field(const char* name) { return q.fieldByName(QString::fromLatin1(name)); }

    OdbcDriver::Handles odbcHandles;
    Query q;
    UpdateSql upd;
};

TEST_P(UpdateSqlTest, AModifyAssignsOnlyTheColumnsWhoseValuesChanged) {
    // Row 1: 'Diesel', 5.5, 25/02/2023, 'texto', no photo. Row 3: 'Óleo' and nothing else.
    struct Case {
        const char* what;
        int id;
        std::function<void(Query&)> change;
        QStringList assigned;
        const char* stored; // counts 1 when the row holds what was written
    };
    // Julian days begin at noon, so midnight of this day is the 2460000.5 stored by reset().
    const QDateTime day(QDate(2023, 2, 25), QTime(0, 0));
    // The cases sit at the edges of the comparison. 5.51 and the next double differ by about 9e-16
    // and look alike in 15 digits, so comparing rounded texts would miss the change. Null to 0
    // must count as a change too. One second is about 1.2e-5 of a day, far above the 1e-9 allowed
    // for rounding.
    const Case cases[] = {
        {"nothing set: the key alone, so the statement still runs on its row",
         1,
         [](Query&) {},
         {"ID"},
         "SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 1 AND NOME = 'Diesel' AND PRECO = 5.5"},
        {"every value set again as it was",
         1,
         [&](Query&) {
             field("NOME").setAsString(QStringLiteral("Diesel"));
             field("PRECO").setAsFloat(5.5);
             field("DATA").setAsDateTime(day);
             field("OBS").setAsString(QStringLiteral("texto"));
         },
         {"ID"},
         "SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 1 AND OBS = 'texto'"},
        {"a text",
         1,
         [&](Query&) { field("NOME").setAsString(QStringLiteral("Diesel S10")); },
         {"NOME"},
         "SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 1 AND NOME = 'Diesel S10' AND PRECO = 5.5"},
        {"a number in its last decimal",
         1,
         [&](Query&) { field("PRECO").setAsFloat(5.51); },
         {"PRECO"},
         "SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 1 AND PRECO = 5.51"},
        {"a number in its last bit",
         1,
         [&](Query&) { field("PRECO").setAsFloat(std::nextafter(5.51, 6.0)); },
         {"PRECO"},
         "SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 1 AND PRECO > 5.51"},
        {"a value to null",
         1,
         [&](Query&) { field("PRECO").clear(); },
         {"PRECO"},
         "SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 1 AND PRECO IS NULL"},
        {"null to a value",
         3,
         [&](Query&) { field("PRECO").setAsFloat(0); },
         {"PRECO"},
         "SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 3 AND PRECO = 0"},
        {"a date by a second",
         1,
         [&](Query&) { field("DATA").setAsDateTime(day.addSecs(1)); },
         {"DATA"},
         "SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 1 AND abs(DATA - 2460000.5 - 1.0 / 86400) < 1e-9"},
        {"a large text",
         1,
         [&](Query&) { field("OBS").setAsString(QStringLiteral("texto.")); },
         {"OBS"},
         "SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 1 AND OBS = 'texto.'"},
        {"a large text to null",
         1,
         [&](Query&) { field("OBS").clear(); },
         {"OBS"},
         "SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 1 AND OBS IS NULL"},
        {"bytes from null",
         3,
         [&](Query&) { field("FOTO").setValue(QByteArray("\x89PNG", 4)); },
         {"FOTO"},
         "SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 3 AND FOTO = x'89504E47'"},
        {"two at once",
         3,
         [&](Query&) {
             field("NOME").setAsString(QStringLiteral("Óleo 15W40"));
             field("DATA").setAsDateTime(day);
         },
         {"DATA", "NOME"},
         "SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 3 AND NOME = 'Óleo 15W40' AND DATA = 2460000.5"},
        {"the key, the row found by its old one",
         2,
         [&](Query&) { field("ID").setAsFloat(20); },
         {"ID"},
         "SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 20 AND NOME = 'Gasolina' AND PRECO = 6.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        EXPECT_EQ(write(c.id, c.change), c.assigned);
        EXPECT_EQ(count(c.stored), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM \"APP.ITEM\""), 3);
    }
}

// No reset() between the writes: the second must see 'Arla' as the old value. Compared with the
// 'Diesel' first read, it would find no change and leave NOME out.
TEST_P(UpdateSqlTest, AChangeAfterAWrittenOneIsComparedWithWhatWasWritten) {
    EXPECT_EQ(write(1, [&](Query&) { field("NOME").setAsString(QStringLiteral("Arla")); }),
              QStringList{"NOME"});
    // Back to the value read at first: a change from what the row now holds.
    EXPECT_EQ(write(1, [&](Query&) { field("NOME").setAsString(QStringLiteral("Diesel")); }),
              QStringList{"NOME"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 1 AND NOME = 'Diesel'"), 1);
    // Written while an earlier change of the same row is still pending: both columns.
    raw("DELETE FROM ATRIBUIDAS");
    // There is no locate() here: the edits rely on row 1 still being current after the last write.
    q.edit();
    field("PRECO").setAsFloat(7);
    q.post();
    q.edit();
    // This second edit touches OBS alone, yet PRECO must stay in the UPDATE, since its new value
    // has not been written.
    field("OBS").setAsString(QStringLiteral("outro"));
    q.post();
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_EQ(assigned(), (QStringList{"OBS", "PRECO"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 1 AND PRECO = 7 AND OBS = 'outro'"), 1);
}

TEST_P(UpdateSqlTest, OnlyAColumnSetToItsOwnParameterIsLeftOut) {
    // Anything else may write what the row does not hold, changed fields or not; a statement of another
    // form runs as declared. No field is set.
    struct Case {
        const char* statement;
        QStringList assigned;
        const char* stored;
    } cases[] = {
        {"UPDATE APP.ITEM SET NOME = :NOME, PRECO = PRECO + 1,\n"
         "  OBS = upper(:OBS), DATA = :PRECO WHERE ID = :OLD_ID",
         {"DATA", "OBS", "PRECO"},
         "SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 1 AND NOME = 'Diesel' AND PRECO = 6.5 AND "
         "OBS = 'TEXTO' AND DATA = 5.5"},
        {"UPDATE APP.ITEM SET (NOME, OBS) = (:NOME, :OBS) WHERE ID = :OLD_ID;",
         {"NOME", "OBS"},
         "SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 1 AND NOME = 'Diesel' AND OBS = 'texto'"},
        {"INSERT INTO ATRIBUIDAS SELECT 'NOME' FROM DUAL WHERE :NOME = :OLD_NOME",
         {"NOME"},
         "SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 1 AND NOME = 'Diesel'"},
    };
    // With nothing set, :NOME is still 'Diesel' and :PRECO 5.5. The first statement drops NOME,
    // raises PRECO to 6.5 and puts 5.5 in DATA, whose parameter is another column's. The last one
    // writes 'NOME' to the log itself, so that name shows it ran, not that a trigger fired.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        reset();
        upd.modifySql().setText(QString::fromLatin1(c.statement));
        EXPECT_EQ(write(1, [](Query&) {}), c.assigned);
        EXPECT_EQ(count(c.stored), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, UpdateSqlTest, ::testing::Values("sqlite3", "odbc"),
                         [](const ::testing::TestParamInfo<const char*>& driver) {
                             // Names the runs by driver instead of by index; GoogleTest accepts
                             // only letters, digits and underscores here, and each name must be
                             // unique.
                             return std::string(driver.param);
                         });

} // namespace
