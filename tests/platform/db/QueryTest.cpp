/*
 * Drives a cached-update dataset over a small item table and compares what the dataset shows with
 * what the database holds. An edit lives in the record until post(), which leaves it pending;
 * applyUpdates() then sends it through the insert, modify or delete statement, and commitUpdates()
 * clears the pending mark. Fields are read from the query, while separate counting SQL looks at
 * the table itself. Expected values rest on the fixture's three rows, Diesel, Gasolina and Óleo in
 * ID order, so changing that data breaks them.
 */
#include "platform/db/Query.h"

#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/db/UpdateSql.h"
#include "support/DbFixture.h"

#include <QStringList>

using namespace platform::db;

namespace {

// Prepares q over the whole item table with all three update statements and the cache on, but
// leaves it closed. A test can thus replace the statement or switch the cache off before it opens
// the query.
class QueryTest : public testsupport::DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        q.setName(QStringLiteral("qryItem"));
        q.sql().add(QStringLiteral("SELECT * FROM APP.ITEM"));
        q.sql().add(QStringLiteral("ORDER BY ID"));
        upd.insertSql().setText(QStringLiteral("INSERT INTO APP.ITEM (ID, NOME, PRECO, DATA, OBS)\n"
                                               "VALUES (:ID, :NOME, :PRECO, :DATA, :OBS)"));
        // OLD_ID stands for the key as it was read, ID for the key as it is now. Were the WHERE to
        // use :ID, a record whose key was edited would no longer find its row.
        upd.modifySql().setText(QStringLiteral("UPDATE APP.ITEM SET ID = :ID, NOME = :NOME, PRECO = :PRECO,\n"
                                               " DATA = :DATA, OBS = :OBS WHERE ID = :OLD_ID"));
        upd.deleteSql().setText(QStringLiteral("DELETE APP.ITEM WHERE ID = :OLD_ID"));
        q.setUpdateObject(&upd);
        q.setCachedUpdates(true);
    }

    // Hooks each event so that it appends its own name to the list, which lets a test compare the
    // exact order. Tests call it after open(), so the list starts with the steps they take
    // themselves.
    void logEvents() {
        auto rec = [this](const char* name) {
            return [this, name](Query&) { events << QString::fromLatin1(name); };
        };
        q.beforeInsert = rec("beforeInsert");
        q.afterInsert = rec("afterInsert");
        q.beforeEdit = rec("beforeEdit");
        q.afterEdit = rec("afterEdit");
        q.beforePost = rec("beforePost");
        q.afterPost = rec("afterPost");
        q.beforeCancel = rec("beforeCancel");
        q.afterCancel = rec("afterCancel");
        q.beforeDelete = rec("beforeDelete");
        q.afterDelete = rec("afterDelete");
        q.afterScroll = rec("afterScroll");
    }

    Query q;
    UpdateSql upd;
    QStringList events;
};

TEST_F(QueryTest, FieldKindsComeFromDeclaredTypesAndValues) {
    q.sql().clear();
    q.sql().add(
        QStringLiteral("SELECT I.*, 'x' || NOME AS TXT, PRECO * 2 AS DOBRO FROM APP.ITEM I ORDER BY ID"));
    q.open();
    struct Case {
        const char* field;
        FieldKind kind;
    } cases[] = {{"ID", FieldKind::Number},     {"NOME", FieldKind::Text},     {"PRECO", FieldKind::Number},
                 {"DATA", FieldKind::DateTime}, {"OBS", FieldKind::LargeText}, {"FOTO", FieldKind::Bytes},
                 {"TXT", FieldKind::Text},      {"DOBRO", FieldKind::Number}};
    for (const Case& c : cases)
        EXPECT_EQ(q.fieldByName(QString::fromLatin1(c.field)).kind(), c.kind) << c.field;
    // The column is asked for in lower case on purpose: the lookup ignores case.
    EXPECT_EQ(q.fieldByName(QStringLiteral("nome")).size(), 20);
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA")).asDateTime(), QDateTime(QDate(2023, 2, 25), QTime(0, 0)));
    // Numbers are turned into text with a decimal comma, so 5.5 reads 5,5; DOBRO is the same price
    // doubled, 11.0.
    EXPECT_EQ(q.fieldByName(QStringLiteral("PRECO")).asString(), QStringLiteral("5,5"));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("DOBRO")).asFloat(), 11.0);
    EXPECT_THROW(q.fieldByName(QStringLiteral("NAO_EXISTE")), DataSetError);
}

// Column names are told apart without regard to case: a name taken in another case gets a number, and a
// field or a parameter is found by its name written in any case.
TEST_F(QueryTest, NamesAreToldApartWithoutRegardToCase) {
    q.sql().clear();
    // The names clash in a chain: id meets ID and becomes id_1, then Id_1 meets that new name and
    // becomes Id_1_1. Each keeps the case it was written in, and nome_x, which clashes with
    // nothing, stays as it is.
    q.sql().add(QStringLiteral("SELECT ID, 1 AS id, 2 AS Id_1, NOME AS nome_x, 3 AS \"Preço\" FROM APP.ITEM "
                               "WHERE ID = :Chave ORDER BY ID"));
    q.params().add(QStringLiteral("Chave"), 1, ParamKind::Number);
    q.open();
    QStringList names;
    for (int c = 0; c < q.fieldCount(); ++c)
        names << q.field(c).fieldName();
    EXPECT_EQ(names, (QStringList{"ID", "id_1", "Id_1_1", "nome_x", QStringLiteral("Preço")}));
    struct Case {
        QString asked;
        int field; // -1: none
    } cases[] = {{"ID", 0},
                 {"id", 0},
                 {"Id", 0},
                 {"ID_1", 1},
                 {"id_1", 1},
                 {"ID_1_1", 2},
                 {"NOME_X", 3},
                 {"Nome_X", 3},
                 {"nome_x", 3},
                 {"PREÇO", 4},
                 {QStringLiteral("preço"), 4},
                 {"NOME", -1},
                 {"ID_", -1},
                 {"", -1}};
    for (const Case& c : cases) {
        // findField() answers null for an unknown name where fieldByName() throws, so a miss can
        // be checked as -1 like any other case.
        const Field* f = q.findField(c.asked);
        EXPECT_EQ(f ? f->index() : -1, c.field) << c.asked.toStdString();
    }
    for (const char* name : {"Chave", "CHAVE", "chave", "cHAVE"})
        EXPECT_DOUBLE_EQ(q.params().byName(QString::fromLatin1(name)).asFloat(), 1.0) << name;
    EXPECT_EQ(q.params().find(QStringLiteral("CHAV")), nullptr);
    q.params().add(QStringLiteral("CHAVE"), 2, ParamKind::Number); // the same parameter, in another case
    EXPECT_EQ(q.params().count(), 1);
    EXPECT_DOUBLE_EQ(q.params().byName(QStringLiteral("chave")).asFloat(), 2.0);
}

TEST_F(QueryTest, NavigatesWithEofAndBof) {
    q.open();
    QStringList names;
    // The usual loop: eof turns true only when next() is called on the last row, and the cursor
    // stays on that row. That is why recNo is still 3 afterwards and prior() leads to 2.
    for (q.first(); !q.eof(); q.next())
        names << q.fieldByName(QStringLiteral("NOME")).asString();
    EXPECT_EQ(names, (QStringList{"Diesel", "Gasolina", "Óleo"}));
    EXPECT_EQ(q.recNo(), 3);
    q.prior();
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_FALSE(q.bof());
    // Five steps back from row 2 run past the start: the cursor stops at row 1 and bof is set.
    q.moveBy(-5);
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.recNo(), 1);
    q.setRecNo(3);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ID")).asInteger(), 3);
}

TEST_F(QueryTest, NamedAndNumberedParametersBindByKind) {
    q.sql().clear();
    q.sql().add(
        QStringLiteral("SELECT NOME FROM APP.ITEM WHERE ID = :1 OR NOME = :NOME OR DATA <= :DIA + 0.99999"));
    // The parameters exist before the query is opened, since they are taken from the statement
    // text as it changes. A number after the colon is a name like any other, here "1".
    ASSERT_EQ(q.params().count(), 3);
    q.paramByName(QStringLiteral("1")).setAsString(QStringLiteral("2")); // text converted by the column
    q.paramByName(QStringLiteral("nome")).setAsString(QString());        // an empty text is null: no match
    // Item 1 is dated 25/02/2023 at midnight. The 24th plus 0.99999 of a day ends just before
    // that, so the date test leaves it out and only ID 2 matches.
    q.paramByName(QStringLiteral("DIA")).setAsDate(QDate(2023, 2, 24));  // one day before item 1
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Gasolina"));

    // Editing the statement keeps the values of parameters that are still there.
    q.sql().set(0, QStringLiteral("SELECT NOME FROM APP.ITEM WHERE DATA <= :DIA + 0.99999"));
    // Changing the text closes the query, so it has to be opened again before its fields are read.
    EXPECT_FALSE(q.isActive());
    // With the 25th the limit falls at the end of item 1's own day, so Diesel now passes the same
    // comparison.
    q.paramByName(QStringLiteral("DIA")).setAsDate(QDate(2023, 2, 25));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Diesel"));
    // NOME is no longer in the statement, so its parameter is gone and asking for it throws.
    EXPECT_THROW(q.paramByName(QStringLiteral("NOME")), DataSetError);
}

TEST_F(QueryTest, ParametersInsideLiteralsAndCommentsAreNotParameters) {
    q.sql().clear();
    // One name sits in a literal, one in a block comment and one in a line comment. The line
    // comment must end with its own line, or :W on the next would be lost too.
    q.sql().add(QStringLiteral("SELECT ':X' AS A /* :Y */ FROM DUAL -- :Z"));
    q.sql().add(QStringLiteral("WHERE :W IS NULL"));
    ASSERT_EQ(q.params().count(), 1);
    EXPECT_EQ(q.params().at(0).name(), QStringLiteral("W"));
    // W is given no value and so binds as null, which makes the condition true and lets the single
    // row through.
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("A")).asString(), QStringLiteral(":X"));
}

TEST_F(QueryTest, InsertPostApplyAndCommitWriteTheRow) {
    q.open();
    logEvents();
    q.append();
    EXPECT_EQ(q.state(), DataSetState::Insert);
    q.fieldByName(QStringLiteral("ID")).setAsFloat(10);
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Arla 32"));
    q.fieldByName(QStringLiteral("PRECO")).setAsString(QStringLiteral("3,75"));
    // Text dates are read day first, so this is the 5th of January, not the 1st of May.
    q.fieldByName(QStringLiteral("DATA")).setAsString(QStringLiteral("05/01/2024 10:30:00"));
    q.post();
    EXPECT_EQ(q.state(), DataSetState::Browse);
    EXPECT_TRUE(q.updatesPending());
    // Posting has only filled the cache, so the table does not have the row yet. The counting SQL
    // names the table as one quoted word, "APP.ITEM", unlike the statements given to the query.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 10"), 0);
    q.applyUpdates();
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 10 AND PRECO = 3.75 AND NOME = 'Arla 32'"),
              1);
    // The date is stored as a Julian day in floating point, so it is compared within 1e-6 of a
    // day, about a tenth of a second.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 10 AND "
                    "abs(DATA - julianday('2024-01-05 10:30:00')) < 1e-6"),
              1);
    q.commitUpdates();
    EXPECT_FALSE(q.updatesPending());
    // Applying and committing add none of the logged events: the list ends with afterPost. The
    // scroll comes after afterInsert because the cursor moves to the new row.
    EXPECT_EQ(events, (QStringList{"beforeInsert", "afterInsert", "afterScroll", "beforePost", "afterPost"}));
}

TEST_F(QueryTest, ReleasingWrittenRecordsKeepsOnlyThePendingOnesAndLeavesTheDatabaseAlone) {
    q.open();
    const int before = q.recordCount();
    ASSERT_GT(before, 0);
    q.append();
    q.fieldByName(QStringLiteral("ID")).setAsFloat(10);
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("gravado"));
    q.post();
    q.applyUpdates();
    // Row 10 counts as written from this point, while row 11 below is posted but never applied.
    // The release must tell the two apart.
    q.commitUpdates();
    q.append();
    q.fieldByName(QStringLiteral("ID")).setAsFloat(11);
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("pendente"));
    EXPECT_THROW(q.releaseWrittenRecords(), DataSetError); // not while a record is being edited
    q.post();
    q.releaseWrittenRecords();
    // The three rows that were read and row 10 leave memory, and only row 11 remains. The table
    // still has its 3 + 1 rows, since releasing deletes nothing there.
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("pendente"));
    EXPECT_TRUE(q.updatesPending());
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"APP.ITEM\""), before + 1);
    q.applyUpdates();
    q.commitUpdates();
    // With nothing left pending the release empties the dataset. It is still open, but only
    // opening it again brings the rows back, now 3 + 2.
    q.releaseWrittenRecords();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    q.close();
    q.open();
    EXPECT_EQ(q.recordCount(), before + 2);
}

TEST_F(QueryTest, ModifyAndDeleteFindTheRowByItsOldKey) {
    q.open();
    q.locate(QStringLiteral("ID"), 2);
    q.edit();
    q.fieldByName(QStringLiteral("ID")).setAsInteger(20);
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Gasolina Aditivada"));
    // The old value stays 2 while the field already holds 20; it is what :OLD_ID is bound to when
    // the change is applied.
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("ID")).oldValue().toDouble(), 2.0);
    q.post();
    // Moving to another row leaves the modified one pending, so a single applyUpdates() has both
    // an update and a delete to write.
    q.first();
    q.deleteRecord();
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 20 AND NOME = 'Gasolina Aditivada'"), 1);
    // ID 1 was deleted and ID 2 renumbered to 20, so neither key is left and two of the three rows
    // remain.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID IN (1, 2)"), 0);
    EXPECT_EQ(q.recordCount(), 2);
}

// A failed apply must lose nothing: the row stays current and pending, so the user can fill in
// what was missing and apply again.
TEST_F(QueryTest, FailingApplyKeepsTheRowPendingAndCarriesTheEngineText) {
    q.open();
    q.append();
    q.fieldByName(QStringLiteral("ID")).setAsFloat(11);
    q.post(); // NOME is required by the table
    try {
        q.applyUpdates();
        FAIL() << "the apply should have failed";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NOT NULL constraint failed"))) << e.what();
    }
    EXPECT_TRUE(q.updatesPending());
    EXPECT_EQ(q.recordCount(), 4);
    // The row has never reached the table, so after this edit it must still go out as an insert;
    // an update on its old key would find nothing to change.
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Graxa"));
    q.post();
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 11 AND NOME = 'Graxa'"), 1);
}

// Applying writes the rows but does not clear their pending mark; commitUpdates() does. It must
// therefore come after the database commit, or a rollback would leave rows that count as written
// and are not in the table.
TEST_F(QueryTest, RolledBackApplyIsWrittenAgainNextTime) {
    q.open();
    q.append();
    q.fieldByName(QStringLiteral("ID")).setAsFloat(12);
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Filtro"));
    q.post();
    db->startTransaction();
    q.applyUpdates();
    db->rollback();
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 12"), 0);
    db->startTransaction();
    q.applyUpdates();
    db->commit();
    q.commitUpdates();
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 12"), 1);
}

// Without the cache post() writes to the table at once, so an engine error comes out of post()
// itself. The record must stay in Insert with its typed values, so that correcting the key alone
// is enough.
TEST_F(QueryTest, PostWithoutCacheFailsInItsStateWithTheTypedValues) {
    q.setCachedUpdates(false);
    q.open();
    q.append();
    q.fieldByName(QStringLiteral("ID")).setAsFloat(1); // duplicate key
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Repetido"));
    EXPECT_THROW(q.post(), DatabaseError);
    EXPECT_EQ(q.state(), DataSetState::Insert);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Repetido"));
    q.fieldByName(QStringLiteral("ID")).setAsFloat(13);
    q.post();
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 13"), 1);
    // The row went straight to the table, so there is nothing left for applyUpdates() to do.
    EXPECT_FALSE(q.updatesPending());
}

TEST_F(QueryTest, CancelAndCancelUpdatesPutRowsBack) {
    q.open();
    logEvents();
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Mudado"));
    q.cancel();
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Diesel"));
    q.append();
    // Cancelling a new row removes it and returns the cursor to the row it was on before the
    // append, here row 1.
    q.cancel();
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.recNo(), 1);

    // One pending change of each kind is built up: Diesel is edited, Óleo deleted and Novo added.
    // cancelUpdates() has to undo all three and put the deleted row back in its place.
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Mudado"));
    q.post();
    q.last();
    q.deleteRecord();
    q.append();
    q.fieldByName(QStringLiteral("ID")).setAsFloat(14);
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Novo"));
    q.post();
    q.cancelUpdates();
    EXPECT_FALSE(q.updatesPending());
    QStringList names;
    for (q.first(); !q.eof(); q.next())
        names << q.fieldByName(QStringLiteral("NOME")).asString();
    EXPECT_EQ(names, (QStringList{"Diesel", "Gasolina", "Óleo"}));
}

TEST_F(QueryTest, ARecordReadAgainTakesWhatTheDatabaseHoldsAndWritesNothingBack) {
    q.open();
    ASSERT_TRUE(q.locate(QStringLiteral("ID"), 2));
    // A change posted and not yet written, then another being typed, while someone else writes the row.
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Meu"));
    q.post();
    q.edit();
    q.fieldByName(QStringLiteral("PRECO")).setAsFloat(9);
    raw("UPDATE \"APP.ITEM\" SET NOME = 'Outro', PRECO = 7 WHERE ID = 2");
    // The second query reads only ID and NOME, so PRECO shows what happens to a field that is not
    // among those read again.
    Query again;
    again.sql().setText(QStringLiteral("SELECT ID, NOME FROM APP.ITEM WHERE ID = 2"));
    again.open();

    // Both the posted name and the price still being typed are dropped, and the record leaves edit
    // mode without moving.
    q.refreshRecord(again);
    EXPECT_EQ(q.state(), DataSetState::Browse);
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Outro"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).oldValue().toString(), QStringLiteral("Outro"));
    // 6.25 is the price from the first reading: neither the typed 9 nor the 7 now in the table.
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("PRECO")).asFloat(), 6.25)
        << "a field not read again stays";
    EXPECT_FALSE(q.updatesPending());
    // Nothing is pending, so this must write nothing; otherwise the stale 6.25 would replace the
    // other user's 7.
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 2 AND NOME = 'Outro' AND PRECO = 7"), 1);

    // A change made after it is written alone, the value read kept.
    q.edit();
    q.fieldByName(QStringLiteral("OBS")).setAsString(QStringLiteral("depois"));
    q.post();
    q.applyUpdates();
    q.commitUpdates();
    // The modify statement names PRECO as well and the record still holds 6.25, yet the table must
    // keep 7: the unchanged price may not overwrite it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 2 AND NOME = 'Outro' AND PRECO = 7 AND OBS "
                    "= 'depois'"),
              1);

    q.append();
    // An appended row that was never written has no database row to be read again from, so the
    // call is refused.
    EXPECT_THROW(q.refreshRecord(again), DataSetError);
}

TEST_F(QueryTest, LeavingARecordPostsAChangeAndDropsAnUntouchedNewRow) {
    q.open();
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Diesel S10"));
    // Moving away posts the edit as if post() had been called, so the change is pending
    // afterwards.
    q.next();
    EXPECT_EQ(q.state(), DataSetState::Browse);
    EXPECT_TRUE(q.updatesPending());
    q.append();
    // No field of the new row was set, so leaving it discards the row instead of posting an empty
    // one: the count stays at 3.
    q.first();
    EXPECT_EQ(q.recordCount(), 3);
    q.close(); // closing drops whatever is pending
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Diesel"));
}

// edit() on an empty result has no record to change, so it acts as an insert and the dataset gains
// one row.
TEST_F(QueryTest, EditingAnEmptyListStartsANewRow) {
    q.sql().add(QStringLiteral("")); // reopen on an empty result
    q.sql().clear();
    q.sql().add(QStringLiteral("SELECT * FROM APP.ITEM WHERE 1 = 0"));
    q.open();
    q.edit();
    EXPECT_EQ(q.state(), DataSetState::Insert);
    EXPECT_EQ(q.recordCount(), 1);
}

TEST_F(QueryTest, FieldsCanOnlyBeSetWhileEditingAndEmptyTextIsNull) {
    q.open();
    // The dataset is in Browse, where setting a field is refused; otherwise the change would
    // bypass edit() and post().
    EXPECT_THROW(q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("x")), DataSetError);
    q.edit();
    q.fieldByName(QStringLiteral("PRECO")).setAsString(QString());
    EXPECT_TRUE(q.fieldByName(QStringLiteral("PRECO")).isNull());
    q.fieldByName(QStringLiteral("NOME")).setAsString(QString());
    EXPECT_TRUE(q.fieldByName(QStringLiteral("NOME")).isNull());
    // Text that does not convert throws instead of being guessed at: a point as thousands
    // separator is not accepted, nor is a day that the month does not have.
    EXPECT_THROW(q.fieldByName(QStringLiteral("PRECO")).setAsString(QStringLiteral("1.000,5")), DataSetError);
    EXPECT_THROW(q.fieldByName(QStringLiteral("DATA")).setAsString(QStringLiteral("31/02/2024")),
                 DataSetError);
}

TEST_F(QueryTest, LargeFieldsCarryAModifiedMark) {
    q.open();
    q.edit();
    EXPECT_FALSE(q.fieldByName(QStringLiteral("OBS")).isModified());
    q.fieldByName(QStringLiteral("OBS")).setAsString(QStringLiteral("outro texto"));
    EXPECT_TRUE(q.fieldByName(QStringLiteral("OBS")).isModified());
    EXPECT_FALSE(q.fieldByName(QStringLiteral("NOME")).isModified());
    q.post();
    // The mark covers only the edit in progress: post() clears it even though the change has not
    // been applied yet.
    EXPECT_FALSE(q.fieldByName(QStringLiteral("OBS")).isModified());
}

// The first option ignores case and the second accepts the beginning of a text. Without them
// "gasolina" and "Gas" would both miss Gasolina.
TEST_F(QueryTest, LocateMatchesByKindAndOptions) {
    q.open();
    struct Case {
        const char* fields;
        QVariant values;
        LocateOptions options;
        int recNo; // 0: not found
    } cases[] = {
        {"ID", QVariant(3), {}, 3},
        {"ID", QVariant(QStringLiteral("2")), {}, 2},
        {"ID", QVariant(QStringLiteral("abc")), {}, 0},
        {"NOME", QVariant(QStringLiteral("gasolina")), {}, 0},
        {"NOME", QVariant(QStringLiteral("gasolina")), {true, false}, 2},
        {"NOME", QVariant(QStringLiteral("Gas")), {false, true}, 2},
        {"NOME;PRECO", QVariant(QVariantList{QStringLiteral("Diesel"), 5.5}), {}, 1},
        {"PRECO", QVariant(), {}, 3},
    };
    for (const Case& c : cases) {
        // Starting at row 1 each time makes a failed search visible: the cursor must still be
        // there.
        q.first();
        const bool found = q.locate(QString::fromLatin1(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.recNo != 0) << c.fields << " " << c.values.toString().toStdString();
        EXPECT_EQ(q.recNo(), c.recNo ? c.recNo : 1) << c.fields;
    }
}

// With neither an update object nor the cache, a change would have nowhere to go, so editing and
// appending are refused from the start.
TEST_F(QueryTest, ReadOnlyWithoutUpdateStatementsOrCache) {
    Query plain;
    plain.sql().add(QStringLiteral("SELECT * FROM APP.ITEM"));
    plain.open();
    EXPECT_THROW(plain.edit(), DataSetError);
    EXPECT_THROW(plain.append(), DataSetError);
}

// Statements made only of comments let a dataset be edited as a list in memory: applying succeeds,
// changes no table, and the row stays.
TEST_F(QueryTest, CommentOnlyUpdateStatementsKeepRowsInMemory) {
    Query criteria;
    UpdateSql none;
    none.insertSql().add(QStringLiteral("/* inserido para permitir inserir */"));
    none.modifySql().add(QStringLiteral("/* inserido para permitir alterar */"));
    none.deleteSql().add(QStringLiteral("/* inserido para permitir excluir */"));
    criteria.setUpdateObject(&none);
    criteria.setCachedUpdates(true);
    // The condition is never true, so the query yields its columns and no rows; the literals only
    // give the columns their names and text kind.
    criteria.sql().add(
        QStringLiteral("SELECT '  ' CONECTOR, '                              ' CAMPO FROM DUAL WHERE 1 = 0"));
    criteria.open();
    criteria.append();
    criteria.fieldByName(QStringLiteral("CAMPO")).setAsString(QStringLiteral("NOME"));
    criteria.post();
    criteria.applyUpdates();
    criteria.commitUpdates();
    EXPECT_EQ(criteria.recordCount(), 1);
    EXPECT_EQ(criteria.fieldByName(QStringLiteral("CAMPO")).asString(), QStringLiteral("NOME"));
}

TEST_F(QueryTest, DataSourceHearsStateDataAndScroll) {
    DataSource ds;
    ds.setDataSet(&q);
    QStringList heard;
    QObject::connect(&ds, &DataSource::stateChanged, [&] { heard << QStringLiteral("state"); });
    QObject::connect(&ds, &DataSource::dataChanged, [&](int f) { heard << QStringLiteral("data%1").arg(f); });
    QObject::connect(&ds, &DataSource::scrolled, [&] { heard << QStringLiteral("scroll"); });
    QObject::connect(&ds, &DataSource::dataSetChanged, [&] { heard << QStringLiteral("dataset"); });
    q.open();
    q.next();
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("x"));
    // open() sends dataset and state, next() sends scroll, edit() sends state, and the field
    // change sends data with its index, 1 for NOME.
    EXPECT_EQ(heard, (QStringList{"dataset", "state", "scroll", "state", "data1"}));
    heard.clear();
    // While the controls are disabled nothing is sent, not even for the cancel. Enabling them
    // sends one broad dataset change, so listeners catch up on everything they missed.
    q.disableControls();
    q.cancel();
    q.next();
    EXPECT_TRUE(heard.isEmpty());
    q.enableControls();
    EXPECT_TRUE(heard.contains(QStringLiteral("dataset")));
}

TEST_F(QueryTest, EngineErrorsReachTheCallerWithTheEngineText) {
    q.sql().clear();
    q.sql().add(QStringLiteral("SELECT NAO_EXISTE FROM APP.ITEM"));
    try {
        q.open();
        FAIL();
    } catch (const DatabaseError& e) {
        // The text is compared whole, so the message must be the engine's own with nothing added
        // around it. A failed open also leaves the query closed.
        EXPECT_EQ(e.message(), QStringLiteral("no such column: NAO_EXISTE"));
    }
    EXPECT_FALSE(q.isActive());
}

} // namespace
