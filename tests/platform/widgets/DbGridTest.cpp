/*
 * Checks the grid bound to a dataset, in both directions. The model shows records as rows and
 * fields as columns, the current cell and the current record follow each other, and an edited cell
 * passes the validator, then the conversion to the field's type, before the field is written. Any
 * refusal on that path leaves the editor open with its text and the record where it was. Further
 * tests cover buttons, colours, titles and tool tips, and count the model's signals so that large
 * lists are changed row by row and not reloaded. Rows in the model count from 0 while recNo()
 * counts from 1, a difference that runs through all the checks.
 */
#include "platform/widgets/DbGrid.h"

#include "WidgetsDbFixture.h"
#include "platform/widgets/DbGridDelegate.h"
#include "platform/widgets/DbGridModel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using namespace platform::widgets;
using platform::db::DataSetState;

namespace {

GridColumn column(const char* field, const QString& caption = {}, int width = 0) {
    GridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.caption = caption;
    c.width = width;
    return c;
}

class DbGridTest : public testsupport::WidgetsDbFixture {
protected:
    void SetUp() override {
        WidgetsDbFixture::SetUp();
        grid.resize(600, 300);
        grid.setDataSource(&ds);
    }

    // Finds the column by field name, so a test keeps working when its columns are in another
    // order. An unknown field gives column -1, which names no cell.
    QModelIndex cell(int row, const char* field) const {
        return grid.model()->index(row, grid.columnOfField(QString::fromLatin1(field)));
    }
    QString shown(int row, const char* field) const { return cell(row, field).data().toString(); }
    // Making the cell current first also moves the dataset to that record. The result is null when
    // no editor opened or when it is not a line edit, as with a memo column, so callers test it
    // before use.
    QLineEdit* openEditor(int row, const char* field) {
        grid.setCurrentIndex(cell(row, field));
        grid.edit(cell(row, field));
        return qobject_cast<QLineEdit*>(grid.indexWidget(cell(row, field)));
    }
    // The view receives its mouse events on the viewport, and visualRect() is in the viewport's
    // coordinates, so the two fit together. The grid has to be shown for the rectangle to mean
    // anything.
    void clickCell(const QModelIndex& index) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(index).center());
    }

    DbGrid grid;
};

TEST_F(DbGridTest, ShowsOneColumnPerVisibleFieldWithRegionalTexts) {
    // With no columns configured they are derived from the fields, so a closed dataset gives none.
    EXPECT_EQ(grid.columnCount(), 0);
    q.open();
    ASSERT_EQ(grid.columnCount(), 5);
    EXPECT_EQ(grid.fieldNameAt(1), QStringLiteral("NOME"));
    // Field names match without regard to case.
    EXPECT_EQ(grid.columnOfField(QStringLiteral("preco")), 2);
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(shown(0, "PRECO"), QStringLiteral("5,5"));
    EXPECT_EQ(shown(1, "PRECO"), QStringLiteral("6,25"));
    EXPECT_EQ(shown(2, "NOME"), QStringLiteral("Óleo"));
    EXPECT_EQ(shown(2, "PRECO"), QString()); // null
    EXPECT_TRUE(shown(0, "DATA").contains(QLatin1Char('/')));
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("NOME"));

    // An empty column list means one column for each visible field. Setting it again after hiding
    // OBS builds the columns anew and leaves four of the five.
    q.fieldByName(QStringLiteral("OBS")).setVisible(false);
    grid.setColumns({});
    EXPECT_EQ(grid.columnCount(), 4);
    EXPECT_EQ(grid.columnOfField(QStringLiteral("OBS")), -1);
}

TEST_F(DbGridTest, ConfiguredColumnsKeepTheirOrderCaptionsAndVisibility) {
    GridColumn nome = column("NOME", QStringLiteral("Descrição"), 120);
    GridColumn id = column("ID", QStringLiteral("Código"));
    // An invisible column is hidden, not left out: it still counts, keeps its index 1 and can be
    // read, so screens may use its value.
    id.visible = false;
    grid.setColumns({nome, id});
    q.open();
    ASSERT_EQ(grid.columnCount(), 2);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Descrição"));
    EXPECT_EQ(grid.columnWidth(0), 120);
    EXPECT_GT(grid.fitWidth(1), 0);
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.fieldNameAt(1), QStringLiteral("ID"));
    EXPECT_EQ(shown(1, "ID"), QStringLiteral("2"));
    // The current cell must be one the user can see, so a hidden leading column would have to be
    // passed over.
    EXPECT_EQ(grid.currentIndex().column(), 0); // the first visible column
}

TEST_F(DbGridTest, CurrentRowFollowsTheDatasetAndDrivesIt) {
    grid.show();
    q.open();
    EXPECT_EQ(grid.currentIndex().row(), 0);
    q.next();
    EXPECT_EQ(grid.currentIndex().row(), 1);
    ASSERT_TRUE(q.locate(QStringLiteral("NOME"), QStringLiteral("Óleo")));
    EXPECT_EQ(grid.currentIndex().row(), 2);

    clickCell(cell(0, "NOME"));
    // Row 0 of the grid is record 1 of the dataset.
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(grid.currentIndex(), cell(0, "NOME"));
    QTest::keyClick(grid.viewport(), Qt::Key_Down);
    EXPECT_EQ(q.recNo(), 2);

    grid.setSelectedColumn(2);
    EXPECT_EQ(grid.selectedColumn(), 2);
    EXPECT_EQ(q.recNo(), 2); // the column moves, the record stays
    // Moving the dataset changes only the row; falling back to column 0 here would make the cursor
    // jump sideways whenever the record changes.
    q.first();
    EXPECT_EQ(grid.selectedColumn(), 2);
    EXPECT_EQ(grid.currentIndex().row(), 0);
}

TEST_F(DbGridTest, LeavingARecordThatCannotBePostedKeepsTheGridOnIt) {
    grid.show();
    q.open();
    // Moving to another record posts the pending edit first, so a beforePost that throws makes the
    // move itself fail.
    q.beforePost = [](platform::db::Query&) { throw std::runtime_error("Informe o preço"); };
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Outro"));
    clickCell(cell(2, "NOME"));
    EXPECT_EQ(errors, QStringList{QStringLiteral("Informe o preço")});
    // The click had already asked for row 2, so the grid has to bring its current cell back to the
    // record the dataset stayed on. The edit stays open, and the typed value can still be
    // corrected.
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(q.state(), DataSetState::Edit);
}

TEST_F(DbGridTest, EditInPlaceValidatesThenWritesTheField) {
    grid.show();
    q.open();
    // Records each call, to show that the validator is asked exactly once per edit, with the
    // grid's column index and the typed text.
    QList<QPair<int, QString>> asked;
    grid.setCellValidator([&](int column, const QVariant& typed) {
        asked.append({column, typed.toString()});
        return CellValidation::accept();
    });
    QLineEdit* editor = openEditor(1, "NOME");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Gasolina"));
    // Opening the editor on row 1 has moved the dataset to record 2, so the later write goes to
    // the right record.
    EXPECT_EQ(q.recNo(), 2);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Etanol"));
    // Qt's stock delegate commits on Return through a queued call, so the results are checked only
    // after settle().
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].first, grid.columnOfField(QStringLiteral("NOME")));
    EXPECT_EQ(asked[0].second, QStringLiteral("Etanol"));
    // The value is in the field but not posted: ending a cell edit does not save the record.
    EXPECT_EQ(q.state(), DataSetState::Edit);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Etanol"));
    EXPECT_EQ(shown(1, "NOME"), QStringLiteral("Etanol"));
    EXPECT_FALSE(grid.isEditing());

    // Numbers are typed the regional way; a text that is no number is reported and not written.
    editor = openEditor(1, "PRECO");
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("7,25"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("PRECO")).asFloat(), 7.25);
    editor = openEditor(1, "PRECO");
    ASSERT_NE(editor, nullptr);
    // The validator accepts everything here, so the refusal comes from the later step, the
    // conversion to a number. The field therefore keeps the 7.25 written just before.
    editor->setText(QStringLiteral("sete"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("PRECO")).asFloat(), 7.25);
    EXPECT_TRUE(grid.isEditing()); // the text stays for correction
}

// A refusal with a message is shown once, and one with an empty message is silent; the cell must
// behave the same in both cases.
struct RefusalCase {
    const char* message;
    int errorsShown;
};

class DbGridRefusalTest : public DbGridTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DbGridRefusalTest, RefusedValueStaysInItsCellAndTheFieldIsUntouched) {
    grid.show();
    q.open();
    const QString message = QString::fromUtf8(GetParam().message);
    // Accepts only "BOM", so one validator serves both the refusals and the final correction.
    grid.setCellValidator([&](int, const QVariant& typed) {
        return typed.toString() == QStringLiteral("BOM") ? CellValidation::accept()
                                                         : CellValidation::refuse(message);
    });
    QLineEdit* editor = openEditor(0, "NOME");
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("RUIM"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(errors.size(), GetParam().errorsShown);
    // The silent case has no message to compare; for it the count of 0 above is the whole check.
    if (GetParam().errorsShown) {
        EXPECT_EQ(errors.value(0), message);
    }
    EXPECT_TRUE(grid.isEditing());
    // Must be the very same editor and not a new one opened in its place, both because a new one
    // would lose the cursor and because the pointer is used again below.
    ASSERT_EQ(grid.indexWidget(cell(0, "NOME")), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("RUIM"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Diesel"));
    // Still Browse: the validator is asked before the dataset goes into Edit, so a refusal leaves
    // no half-started edit behind.
    EXPECT_EQ(q.state(), DataSetState::Browse);

    // Leaving for another row is refused the same way: the cell stays current.
    clickCell(cell(2, "NOME"));
    settle();
    EXPECT_EQ(grid.currentIndex(), cell(0, "NOME"));
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(editor->text(), QStringLiteral("RUIM"));

    // Corrected, it goes in and the editor closes.
    editor->setText(QStringLiteral("BOM"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("BOM"));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutMessage, DbGridRefusalTest,
                         ::testing::Values(RefusalCase{"Placa não localizada", 1}, RefusalCase{"", 0}));

TEST_F(DbGridTest, ValidatorThatSavesTheRowLeavesItSaved) {
    grid.show();
    q.open();
    // Here the validator does the work itself: it fills two fields and posts. Once it accepts, the
    // grid must not write the typed value again, since that would put the saved record back into
    // Edit.
    grid.setCellValidator([&](int, const QVariant& typed) {
        q.edit();
        q.fieldByName(QStringLiteral("ID")).setAsString(typed.toString());
        q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("preenchido"));
        q.post();
        return CellValidation::accept();
    });
    QLineEdit* editor = openEditor(0, "ID");
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("42"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(q.state(), DataSetState::Browse);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ID")).asInteger(), 42);
    EXPECT_EQ(shown(0, "NOME"), QStringLiteral("preenchido"));
}

TEST_F(DbGridTest, MaskedUpperCaseColumnHandsTheValueAsShownToTheValidator) {
    GridColumn plate = column("NOME");
    // The doubled backslash in the source is a single one in the mask, where it makes the space
    // after it a fixed character that is not typed.
    plate.inputMask = QStringLiteral("AAA\\ 0A00;1; ");
    plate.upperCase = true;
    grid.setColumns({column("ID"), plate});
    grid.show();
    q.open();
    QStringList typed;
    grid.setCellValidator([&](int, const QVariant& value) {
        typed << value.toString();
        return CellValidation::accept();
    });
    QLineEdit* editor = openEditor(0, "NOME");
    ASSERT_NE(editor, nullptr);
    // Empties the mask and puts the cursor at its first place, so that the keys fill it from the
    // left.
    editor->clear();
    editor->home(false);
    QTest::keyClicks(editor, QStringLiteral("abc1d23"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    // Seven keys become eight characters: "abc1d23" is raised to upper case and the mask adds its
    // space, giving "ABC 1D23". The validator and the field both get that full text.
    EXPECT_EQ(typed, QStringList{QStringLiteral("ABC 1D23")});
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("ABC 1D23"));
}

TEST_F(DbGridTest, MemoColumnShowsOneLineAndEditsTheWholeText) {
    GridColumn obs = column("OBS");
    obs.multiLine = true;
    grid.setColumns({column("ID"), obs});
    grid.show();
    q.open();
    q.edit();
    q.fieldByName(QStringLiteral("OBS")).setAsString(QStringLiteral("linha 1\nlinha 2"));
    q.post();
    // The cell has a single line, so the line break is shown as a space; the field itself keeps
    // the break, as the editor shows next.
    EXPECT_EQ(shown(0, "OBS"), QStringLiteral("linha 1 linha 2"));
    grid.setCurrentIndex(cell(0, "OBS"));
    grid.edit(cell(0, "OBS"));
    // openEditor() looks for a line edit and would return null for a memo, so the editor is opened
    // and cast by hand.
    auto* memo = qobject_cast<QPlainTextEdit*>(grid.indexWidget(cell(0, "OBS")));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("linha 1\nlinha 2"));
    EXPECT_GT(memo->height(), grid.visualRect(cell(0, "OBS")).height()); // drops down below the cell
    // The new text is meant to follow the old; typing at the start would give another result.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return); // a line break, not the end of the edit
    QTest::keyClicks(memo, QStringLiteral("linha 3"));
    settle();
    EXPECT_TRUE(grid.isEditing());
    QTest::keyClick(memo, Qt::Key_Tab); // ends the edit and moves to the next cell (the next row's first)
    settle();
    EXPECT_EQ(grid.currentIndex(), cell(1, "ID"));
    EXPECT_EQ(q.recNo(), 2);
    // The current record is now 2, so the edited text is read by row, with valueAt() counting from
    // 0.
    EXPECT_EQ(q.valueAt(0, q.fieldByName(QStringLiteral("OBS")).index()).toString(),
              QStringLiteral("linha 1\nlinha 2\nlinha 3"));
}

TEST_F(DbGridTest, ReadOnlyGridAndReadOnlyColumnsOpenNoEditor) {
    GridColumn id = column("ID");
    id.readOnly = true;
    grid.setColumns({id, column("NOME")});
    grid.show();
    q.open();
    EXPECT_FALSE(grid.model()->flags(cell(0, "ID")).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(grid.model()->flags(cell(0, "NOME")).testFlag(Qt::ItemIsEditable));
    // Asking for the editor from code is refused as well, not only the user's keys and clicks.
    EXPECT_EQ(openEditor(0, "ID"), nullptr);
    grid.setReadOnly(true);
    EXPECT_TRUE(grid.isReadOnly());
    EXPECT_EQ(openEditor(0, "NOME"), nullptr);
    // The model refuses the write by itself, so read-only does not depend on no editor being open.
    EXPECT_FALSE(grid.model()->setData(cell(0, "NOME"), QStringLiteral("x")));
    EXPECT_EQ(q.state(), DataSetState::Browse);
}

TEST_F(DbGridTest, CellButtonSignalsItsColumnOnTheClickedRow) {
    GridColumn nome = column("NOME");
    nome.hasButton = true;
    grid.setColumns({column("ID"), nome});
    grid.setReadOnly(true);
    grid.show();
    q.open();
    QSignalSpy clicked(&grid, &DbGrid::cellButtonClicked);
    const QRect r = grid.visualRect(cell(2, "NOME"));
    // The button's place is asked of the delegate that draws it, so the click still hits it if its
    // size changes.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, DbGridDelegate::buttonRect(r).center());
    ASSERT_EQ(clicked.size(), 1);
    // The signal carries the column index, and it is sent although the grid is read-only: the
    // button is not an edit of the cell.
    EXPECT_EQ(clicked[0][0].toInt(), 1);
    EXPECT_EQ(q.recNo(), 3); // the button acts on its own row
    // Elsewhere in the cell it is an ordinary click.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.topLeft() + QPoint(3, 3));
    EXPECT_EQ(clicked.size(), 1);

    // While editing, the editor carries the button.
    grid.setReadOnly(false);
    QLineEdit* editor = openEditor(0, "NOME");
    ASSERT_NE(editor, nullptr);
    // An open editor covers the painted button, so it brings an action of its own, found by its
    // object name. Triggering it has to send the same signal.
    auto* action = editor->findChild<QAction*>(QStringLiteral("cellButton"));
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_EQ(clicked.size(), 2);
}

TEST_F(DbGridTest, DoubleClickOnARecordIsSignalled) {
    grid.setReadOnly(true);
    grid.show();
    q.open();
    QSignalSpy spy(&grid, &DbGrid::recordDoubleClicked);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell(1, "NOME")).center());
    EXPECT_EQ(spy.size(), 1);
    EXPECT_EQ(q.recNo(), 2);
    // Three rows do not reach down to 5 pixels above the bottom of a grid 300 high, so there is no
    // record under the mouse.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, QPoint(5, grid.viewport()->height() - 5));
    EXPECT_EQ(spy.size(), 1); // below the last row
}

TEST_F(DbGridTest, CellStylerColoursAreThoseDrawn) {
    grid.setColumns({column("ID"), column("NOME")});
    grid.setReadOnly(true);
    grid.show();
    q.open();
    q.next(); // row 1 is the current one
    QList<int> selectedRows;
    // The two colours arrive by reference and are changed only where the styler wants to. Row 0
    // matches neither branch and must keep the normal base colour.
    grid.setCellStyler([&](int row, int column, bool selected, QColor& text, QColor& background) {
        if (selected) {
            selectedRows << row;
            text = Qt::white;
            background = QColor(10, 36, 106);
        } else if (row == 2) {
            text = Qt::red;
            background = QColor(0, 200, 0);
        }
        (void)column;
    });
    const QImage image = grid.viewport()->grab().toImage();
    auto pixel = [&](int row) {
        const QRect r = grid.visualRect(cell(row, "NOME"));
        // Taken near the right edge at half height, where these short texts do not reach, so the
        // pixel shows the background alone.
        return QColor(image.pixel(r.right() - 3, r.center().y()));
    };
    EXPECT_EQ(pixel(1), QColor(10, 36, 106));
    EXPECT_EQ(pixel(2), QColor(0, 200, 0));
    EXPECT_EQ(pixel(0), grid.palette().color(QPalette::Base));
    EXPECT_TRUE(selectedRows.contains(1));
    EXPECT_FALSE(selectedRows.contains(0));

    // The text is drawn in the chosen colour: some red pixel in row 2's text.
    const QRect text = grid.visualRect(cell(2, "NOME"));
    bool red = false;
    for (int x = text.left(); x < text.right() && !red; ++x)
        for (int y = text.top(); y < text.bottom() && !red; ++y) {
            const QColor c(image.pixel(x, y));
            // The row's background (0, 200, 0) fails on red and on green, so only the drawn text
            // can pass. The wide limits allow for smoothed edges, where red and green mix.
            red = c.red() > 150 && c.green() < 120 && c.blue() < 120;
        }
    EXPECT_TRUE(red);
}

TEST_F(DbGridTest, TitleClickIsSignalledAndTheSortIndicatorToggles) {
    grid.show();
    q.open();
    QSignalSpy titles(&grid, &DbGrid::titleClicked);
    QHeaderView* header = grid.horizontalHeader();
    const int column = grid.columnOfField(QStringLiteral("NOME"));
    // The position is taken from the header's section, so the click stays on the NOME title
    // whatever the widths are.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(titles[0][0].toInt(), column);
    EXPECT_EQ(q.recNo(), 1); // a title click sorts nothing by itself: the screen decides

    EXPECT_FALSE(grid.isSorted(column));
    // The first toggle on an unsorted column gives ascending and the second descending. The
    // direction is also returned, so the screen can build its ordering from it.
    EXPECT_EQ(grid.toggleSortIndicator(column), Qt::AscendingOrder);
    EXPECT_TRUE(grid.isSorted(column));
    EXPECT_EQ(grid.toggleSortIndicator(column), Qt::DescendingOrder);
    EXPECT_EQ(grid.sortOrder(column), Qt::DescendingOrder);
    EXPECT_EQ(header->sortIndicatorSection(), column);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(grid.toggleSortIndicator(0), Qt::AscendingOrder); // another column starts ascending
    // Only one column is marked at a time: toggling column 0 has taken the mark from this one.
    EXPECT_FALSE(grid.isSorted(column));
    grid.setSortIndicator(column, Qt::DescendingOrder);
    EXPECT_EQ(grid.sortOrder(column), Qt::DescendingOrder);
    grid.clearSortIndicator();
    EXPECT_FALSE(grid.isSorted(column));
}

TEST_F(DbGridTest, BoldTitlesAndLinesBetweenCells) {
    grid.setTitlesBold(true);
    EXPECT_TRUE(grid.horizontalHeader()->font().bold());
    EXPECT_TRUE(grid.showGrid());
}

// Counts what the model tells its views.
struct ModelSignals {
    // Counting starts when the object is built, so it has to be made after the setup whose signals
    // do not matter and before the step under test.
    explicit ModelSignals(QAbstractItemModel* m)
        : resets(m, &QAbstractItemModel::modelReset), inserted(m, &QAbstractItemModel::rowsInserted),
          removed(m, &QAbstractItemModel::rowsRemoved), changed(m, &QAbstractItemModel::dataChanged) {}
    QSignalSpy resets, inserted, removed, changed;
};

TEST_F(DbGridTest, LargeListOpensWithOneResetAndAppendsRowByRow) {
    // Generates IDs 4 to 10003, 10000 rows on top of the fixture's three. The IDs run on without a
    // gap, so row index 9999 holds ID 10000 and shows "Item 10000".
    raw("WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 10003)"
        " INSERT INTO \"APP.ITEM\" (ID, NOME, PRECO) SELECT i, 'Item ' || i, i / 4.0 FROM n");
    grid.show();
    ModelSignals spy(grid.model());
    q.open();
    // The spies were built before open(), so this is the opening itself: one reset and not one
    // signal for each of the 10003 rows.
    EXPECT_EQ(spy.resets.size(), 1);
    ASSERT_EQ(grid.model()->rowCount(), 10003);
    EXPECT_EQ(shown(9999, "NOME"), QStringLiteral("Item 10000"));

    for (int i = 0; i < 200; ++i) {
        q.append();
        // Starts at 20000 to stay clear of the generated IDs, which end at 10003.
        q.fieldByName(QStringLiteral("ID")).setAsInteger(20000 + i);
        q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Novo %1").arg(i));
        q.post();
    }
    EXPECT_EQ(spy.resets.size(), 1);
    // One insertion for each append. Posting must neither insert the row a second time nor reload
    // the list.
    EXPECT_EQ(spy.inserted.size(), 200);
    EXPECT_EQ(grid.model()->rowCount(), 10203);
    // 10003 + 200 = 10203 rows, so the last one has index 10202.
    EXPECT_EQ(grid.currentIndex().row(), 10202);
    EXPECT_EQ(shown(10202, "NOME"), QStringLiteral("Novo 199"));
    // Being current is not enough; the grid must also have scrolled until the new row is in view.
    EXPECT_TRUE(grid.viewport()->rect().intersects(grid.visualRect(cell(10202, "NOME"))));

    q.append();
    q.cancel(); // an untouched new row goes away again
    EXPECT_EQ(spy.removed.size(), 1);
    // Record 5000 is row index 4999. When it is deleted the following record moves up into its
    // place, so the current row is still 4999 and the count falls from 10203 to 10202.
    q.setRecNo(5000);
    q.deleteRecord();
    EXPECT_EQ(spy.removed.size(), 2);
    EXPECT_EQ(grid.model()->rowCount(), 10202);
    EXPECT_EQ(grid.currentIndex().row(), 4999);
    // Still the single reset from opening: appending, cancelling and deleting were all announced
    // as row changes, which spares the view a full reload.
    EXPECT_EQ(spy.resets.size(), 1);
}

TEST_F(DbGridTest, FieldChangesRepaintOnlyTheirCell) {
    q.open();
    ModelSignals spy(grid.model());
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Biodiesel"));
    // Going into Edit may announce changes too, so the last signal is the one examined, and its
    // first and last cell must be the same.
    ASSERT_GE(spy.changed.size(), 1);
    const QModelIndex topLeft = spy.changed.last()[0].toModelIndex();
    const QModelIndex bottomRight = spy.changed.last()[1].toModelIndex();
    EXPECT_EQ(topLeft, cell(0, "NOME"));
    EXPECT_EQ(bottomRight, cell(0, "NOME"));
    EXPECT_EQ(shown(0, "NOME"), QStringLiteral("Biodiesel"));
    q.cancel();
    EXPECT_EQ(shown(0, "NOME"), QStringLiteral("Diesel"));
    // Cancelling restores the old text through change signals alone; a reset would lose the view's
    // current cell and scroll position.
    EXPECT_EQ(spy.resets.size(), 0);
}

TEST_F(DbGridTest, SwitchingOrLosingTheDatasetEmptiesTheGrid) {
    q.open();
    ASSERT_EQ(grid.model()->rowCount(), 3);
    // Closing the dataset empties the rows and leaves no current cell.
    q.close();
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_FALSE(grid.currentIndex().isValid());
    q.open();
    // Taking the dataset away while it is open goes further than closing it: with no fields to
    // derive columns from, they go too.
    ds.setDataSet(nullptr);
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_EQ(grid.columnCount(), 0);
}

} // namespace

// The fixture class is declared in the unnamed namespace closed above, but its name can still be
// used in the rest of the same source file.
TEST_F(DbGridTest, ACellThatCutsItsTextOrHoldsSeveralLinesShowsTheWholeTextOneLinePerMessage) {
    // Two reasons call for a tip: a text wider than its cell, as with 60 pixels, or several lines.
    // A lone \r, a \n and the pair \r\n each count as one break, shown as one space in the cell
    // and one new line in the tip; treating the pair as two would double both.
    struct Case {
        const char* stored;
        int width;
        const char* shown;   // the cell's one line
        const char* toolTip; // empty: none
    } cases[] = {
        {"curto", 300, "curto", ""},
        {"uma observação comprida demais", 60, "uma observação comprida demais",
         "uma observação comprida demais"},
        {"- A Placa <ZZZ9999>\r- Frentista (999)", 600, "- A Placa <ZZZ9999> - Frentista (999)",
         "- A Placa <ZZZ9999>\n- Frentista (999)"},
        {"- Um\r\n- Dois\n- Três", 600, "- Um - Dois - Três", "- Um\n- Dois\n- Três"},
    };
    GridColumn obs = column("OBS", QStringLiteral("Obs"), 100);
    obs.multiLine = true;
    grid.setColumns({column("ID", QStringLiteral("Id"), 40), obs});
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Closed before the row is changed behind its back, so that opening reads the new text.
        q.close();
        // The text is placed between single quotes as it stands, so a stored text added to the
        // cases must not contain an apostrophe.
        QString sql = QStringLiteral("UPDATE \"APP.ITEM\" SET OBS = '%1' WHERE ID = 1")
                          .arg(QString::fromUtf8(c.stored));
        raw(sql.toUtf8().constData());
        q.open();
        grid.setColumnWidth(1, c.width);
        settle();
        EXPECT_EQ(shown(0, "OBS"), QString::fromUtf8(c.shown));
        const QRect rect = grid.visualRect(cell(0, "OBS"));
        // Sent straight to the viewport, so the test need not rest the mouse and wait for Qt's
        // delay. The event carries the point twice, in the viewport's own and in screen
        // coordinates.
        QHelpEvent help(QEvent::ToolTip, rect.center(), grid.viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(grid.viewport(), &help);
        // With no tip on screen the result counts as an empty text, so one comparison covers the
        // case that expects none.
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), QString::fromUtf8(c.toolTip));
        QToolTip::hideText();
    }
}
