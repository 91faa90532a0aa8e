// A dataset over a long result that holds only a few pages of rows, read again by their keys.

#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "support/DbFixture.h"

#include <QStringList>
#include <algorithm>

using namespace platform::db;

namespace {

// The SQL in SetUp carries the same 40 as a literal, so the two must be changed together.
constexpr int kRows = 40;
// Pages are kept far smaller than the result so that scrolling must let some go: two pages of four
// rows cover only 8 of the 40.
constexpr int kPageRows = 4;
constexpr int kHeldPages = 2;
// Two pages, the current record, and the row being read when a page is let go.
constexpr int kMostHeld = kPageRows * kHeldPages + 2;

QString nameOf(int id) {
    return QStringLiteral("Item %1").arg(id);
}

class QueryWindowTest : public testsupport::DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        // The fixture's own rows go first; their IDs would clash with the numbering from 1 that
        // follows.
        raw("DELETE FROM \"APP.ITEM\"");
        // Each row can be worked out from its ID: ID 4 is "Item 4" at 6.0. Tests can therefore
        // tell at once whether a row read again is the right one.
        raw("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 40) "
            "INSERT INTO \"APP.ITEM\" (ID, NOME, PRECO) SELECT I, 'Item ' || I, I * 1.5 FROM N");
        q.setName(QStringLiteral("qryItem"));
        // ROTULO is computed by the statement and is no column of the table, so it shows whether
        // rows read again by key still go through the full select list.
        q.sql().add(QStringLiteral("SELECT I.*, 'x' || I.NOME AS ROTULO FROM APP.ITEM I"));
        q.sql().add(QStringLiteral("ORDER BY ID"));
        upd.insertSql().setText(
            QStringLiteral("INSERT INTO APP.ITEM (ID, NOME, PRECO) VALUES (:ID, :NOME, :PRECO)"));
        upd.modifySql().setText(
            QStringLiteral("UPDATE APP.ITEM SET ID = :ID, NOME = :NOME, PRECO = :PRECO WHERE ID = :OLD_ID"));
        upd.deleteSql().setText(QStringLiteral("DELETE APP.ITEM WHERE ID = :OLD_ID"));
        q.setUpdateObject(&upd);
        q.setCachedUpdates(true);
        // The window is set before the query opens: the key column, the rows in a page and the
        // number of pages held.
        q.setRowWindow(QStringLiteral("ID"), kPageRows, kHeldPages);
    }

    // Rows are counted from 0 here, while recNo counts from 1: row 9 is record 10.
    QString nameAt(int row) const {
        return q.valueAt(row, q.fieldByName(QStringLiteral("NOME")).index()).toString();
    }
    double idAt(int row) const {
        return q.valueAt(row, q.fieldByName(QStringLiteral("ID")).index()).toDouble();
    }
    // Reads every row through valueAt, as a grid scrolled from top to bottom does.
    QStringList scrollThrough() const {
        QStringList names;
        for (int row = 0; row < q.recordCount(); ++row)
            names << nameAt(row);
        return names;
    }
    static QStringList expectedNames() {
        QStringList names;
        for (int id = 1; id <= kRows; ++id)
            names << nameOf(id);
        return names;
    }

    Query q;
    UpdateSql upd;
};

TEST_F(QueryWindowTest, EveryRowIsShownWhileOnlyAFewPagesAreHeld) {
    q.open();
    EXPECT_EQ(q.recordCount(), kRows);
    // The count already covers all 40 rows although the values of only 4 have been read.
    EXPECT_EQ(q.heldRecordCount(), kPageRows) << "only the first page is read at the opening";
    EXPECT_EQ(scrollThrough(), expectedNames());
    EXPECT_LE(q.heldRecordCount(), kMostHeld);
    // Far jumps both ways, the expression column and the kinds as the opening typed them.
    for (const int row : {37, 2, 25, 0, kRows - 1}) {
        // Each jump is longer than the 8 rows that two pages cover, so the target cannot still be
        // held from the row before it. PRECO also checks the kind: it must come back as a
        // floating-point number.
        EXPECT_EQ(nameAt(row), nameOf(row + 1)) << row;
        EXPECT_EQ(q.valueAt(row, q.fieldByName(QStringLiteral("ROTULO")).index()),
                  QVariant(QStringLiteral("x") + nameOf(row + 1)));
        EXPECT_EQ(q.valueAt(row, q.fieldByName(QStringLiteral("PRECO")).index()), QVariant((row + 1) * 1.5))
            << row;
    }
    EXPECT_LE(q.heldRecordCount(), kMostHeld);
    q.last();
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), nameOf(kRows));
    q.setRecNo(13);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), nameOf(13));
}

TEST_F(QueryWindowTest, APassThatEditsAndWritesEveryRowHoldsOnlyAFewPages) {
    // As a validation pass does: each record is edited, posted, written and committed on its own.
    q.afterPost = [](Query& item) {
        item.applyUpdates();
        item.commitUpdates();
    };
    int mostHeld = 0;
    // Measured at each scroll rather than once at the end, so that a passing peak is caught too.
    q.afterScroll = [&](Query& item) { mostHeld = std::max(mostHeld, item.heldRecordCount()); };
    q.open();
    int seen = 0;
    // Writing each row as it is posted leaves none pending. Pending rows have to stay in memory,
    // and 40 of them would go far beyond the limit of 10.
    for (q.first(); !q.eof(); q.next()) {
        ++seen;
        q.edit();
        q.fieldByName(QStringLiteral("NOME"))
            .setAsString(QStringLiteral("Visto %1").arg(q.fieldByName(QStringLiteral("ID")).asInteger()));
        q.post();
    }
    EXPECT_EQ(seen, kRows);
    EXPECT_LE(mostHeld, kMostHeld);
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"APP.ITEM\" WHERE NOME = 'Visto ' || ID"), kRows);
    // Read again by their keys, the rows show what was written.
    EXPECT_EQ(nameAt(3), QStringLiteral("Visto 4"));
    EXPECT_EQ(nameAt(30), QStringLiteral("Visto 31"));
}

TEST_F(QueryWindowTest, PendingChangesStayWhilePagesComeAndGo) {
    q.open();
    q.setRecNo(2);
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Pendente"));
    q.post(); // cached, not yet written
    q.setRecNo(30);
    q.deleteRecord(); // row 30 (ID 30) goes, pending
    EXPECT_EQ(q.recordCount(), kRows - 1);
    q.first();
    QStringList expected = expectedNames();
    expected[1] = QStringLiteral("Pendente");
    // Record 30 is at index 29. The edited row comes before it, so its index 1 is not shifted.
    expected.removeAt(29);
    EXPECT_EQ(scrollThrough(), expected) << "a row after the deleted one still shows its own values";
    // The second pass starts after the first has pushed the early pages out, so the pending name
    // must survive its page being let go.
    EXPECT_EQ(scrollThrough(), expected);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"APP.ITEM\" WHERE NOME = 'Pendente'"), 0);

    q.cancelUpdates();
    EXPECT_EQ(scrollThrough(), expectedNames()) << "the deleted row is back in its place, the edit undone";

    q.setRecNo(2);
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Pendente"));
    q.post();
    scrollThrough();
    q.applyUpdates();
    q.commitUpdates();
    scrollThrough(); // the row's page may now be let go: it is read again as written
    EXPECT_EQ(nameAt(1), QStringLiteral("Pendente"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ID = 2 AND NOME = 'Pendente'"), 1);
}

TEST_F(QueryWindowTest, ARowReadAgainShowsItAsItNowStands) {
    q.open();
    // Changed in the database behind the dataset's back: a row not held shows the change when reached,
    // a row removed keeps its place with its key only.
    raw("UPDATE \"APP.ITEM\" SET NOME = 'Mudado' WHERE ID = 21");
    // Only rows 0 to 3 have been read so far, so IDs 21 and 22 are fetched after these changes.
    raw("DELETE FROM \"APP.ITEM\" WHERE ID = 22");
    EXPECT_EQ(nameAt(20), QStringLiteral("Mudado"));
    EXPECT_EQ(nameAt(21), QString());
    // The key is known from the opening, so it is still shown for the removed row. The place is
    // kept too, and ID 23 stays at row 22.
    EXPECT_EQ(idAt(21), 22.0);
    EXPECT_EQ(nameAt(22), nameOf(23));
    EXPECT_EQ(q.recordCount(), kRows);
}

TEST_F(QueryWindowTest, RowsAddedAndModifiedKeepTheirPlaceAmongTheRowsReadAgain) {
    q.afterPost = [](Query& item) {
        item.applyUpdates();
        item.commitUpdates();
    };
    q.open();
    q.setRecNo(10);
    q.insert(); // before ID 10, at row 9
    q.fieldByName(QStringLiteral("ID")).setAsInteger(100);
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Novo"));
    q.post();
    // The inserted row has moved the later ones down by one, so record 20 is now ID 19, at row 19.
    // That is the entry replaced in the expected list.
    q.setRecNo(20);
    q.edit();
    q.fieldByName(QStringLiteral("ID")).setAsInteger(200); // its key changes too
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Chave nova"));
    q.post();
    QStringList expected = expectedNames();
    expected.insert(9, QStringLiteral("Novo"));
    expected[19] = QStringLiteral("Chave nova");
    // By the statement's order IDs 100 and 200 would come last, but rows keep their place while
    // the query is open. Repeated passes make the pages be read again, the changed row by its new
    // key 200.
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(scrollThrough(), expected) << "pass " << pass;
    EXPECT_EQ(idAt(19), 200.0);
}

TEST_F(QueryWindowTest, LocateAndSortingReachRowsOutsideTheHeldPages) {
    q.open();
    ASSERT_TRUE(q.locate(QStringLiteral("NOME"), nameOf(33)));
    EXPECT_EQ(q.recNo(), 33);
    // ID 33 at 1.5 each gives 49.5, which shows that the whole record was read and not only the
    // column searched.
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("PRECO")).asFloat(), 49.5);
    EXPECT_FALSE(q.locate(QStringLiteral("NOME"), QStringLiteral("Nenhum")));

    // The last line of the statement is its ORDER BY. With it replaced, the query is opened again
    // and must build its pages in the new order, starting at ID 40.
    q.sql().removeAt(q.sql().count() - 1);
    q.sql().add(QStringLiteral("ORDER BY ID DESC"));
    q.open();
    QStringList descending = expectedNames();
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(scrollThrough(), descending);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), nameOf(kRows));
}

// One name is missing from the result and the other is a text column. setRowWindow() accepts both;
// the error comes at open(), once the columns are known, and leaves the query closed.
TEST_F(QueryWindowTest, TheKeyMustBeANumberColumnOfTheStatement) {
    for (const char* key : {"NAO_EXISTE", "NOME"}) {
        q.setRowWindow(QString::fromLatin1(key), kPageRows, kHeldPages);
        EXPECT_THROW(q.open(), DataSetError) << key;
        EXPECT_FALSE(q.isActive());
    }
}

TEST_F(QueryWindowTest, AGridHearsNothingWhenPagesAreRead) {
    DataSource source;
    source.setDataSet(&q);
    q.open();
    int heard = 0;
    // Connected after open(), so the change announced by the opening itself is not counted. A
    // signal for each page read would make a grid repaint, and so read again, while it scrolls.
    QObject::connect(&source, &DataSource::dataSetChanged, [&] { ++heard; });
    QObject::connect(&source, &DataSource::rowInserted, [&] { ++heard; });
    QObject::connect(&source, &DataSource::rowRemoved, [&] { ++heard; });
    scrollThrough();
    EXPECT_EQ(heard, 0);
}

} // namespace
