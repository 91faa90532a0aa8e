/*
 * Drives the search dialog through its real modal loop against a small material table and checks
 * the rows, the SQL sent and the value returned. Tests call lookup, which opens the dialog, runs
 * the test's own steps inside the loop and cancels whatever is still open. Results that live in
 * the dialog's query have to be copied out during those steps, because the query is closed
 * together with the dialog. Statement and parameter checks read the log kept by the base fixture.
 * One dialog instance serves all lookups of a test, so state carried from one to the next can be
 * checked too.
 */
#include "framework/TF_PesquisaGlobal5.h"

#include "SearchTestSupport.h"
#include "platform/db/DbError.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/SpeedButton.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <functional>

using framework::pgSingle;
using framework::pgStyle;
using framework::pgWordSearch;
using framework::TF_PesquisaGlobal5;
using searchtest::kMaterials;
using testsupport::ModalDriver;

namespace {

class PesquisaGlobal5Test : public searchtest::SearchFixture {
protected:
    // The dialog is created after the database fixture is ready and, in TearDown, destroyed before
    // the fixture goes, so its query stays within the fixture's lifetime.
    void SetUp() override {
        SearchFixture::SetUp();
        dlg = std::make_unique<TF_PesquisaGlobal5>();
    }
    void TearDown() override {
        dlg.reset();
        SearchFixture::TearDown();
    }

    // Opens the dialog as the integration's lookups do and runs `act` inside its modal loop. `act` leaves it
    // open or closes it; whatever is still open afterwards is cancelled.
    QVariant lookup(const std::function<void(TF_PesquisaGlobal5&)>& act, const QString& sql = kMaterials,
                    int resultField = 1, int defaultField = 2, int defaultOperator = 3,
                    pgStyle style = pgWordSearch, const QString& orderField = {}) {
        // The driver has to exist before Open is called, since Open blocks until the dialog closes
        // and the callback can run only inside that loop.
        ModalDriver driver(
            [&](QWidget*) {
                // Keys reach the window's short-cuts only while it is the active window.
                dlg->activateWindow();
                // EXPECT rather than ASSERT: an ASSERT would leave the callback before the cancel
                // below, and Open could keep waiting.
                EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
                act(*dlg);
                // Steps that confirm or find a single match have already closed the dialog;
                // cancelling is only for those that left it open, and makes Open return an invalid
                // value.
                if (dlg->isVisible())
                    dlg->B_Cancela->click();
            },
            QStringLiteral("F_PesquisaGlobal5"));
        const QVariant result = dlg->Open(sql, resultField, defaultField, defaultOperator, style, orderField);
        // Had the dialog never appeared, the checks inside act would not have run and the test
        // could pass without testing anything.
        EXPECT_TRUE(driver.acted());
        EXPECT_FALSE(driver.timedOut());
        return result;
    }

    // Types `text` into the search box and presses Enter there.
    static void typeAndEnter(TF_PesquisaGlobal5& d, const QString& text) {
        // Focus decides what Enter does: in this box it searches, elsewhere in the dialog it
        // confirms the current row.
        d.Word_Search->setFocus();
        d.Word_Search->setText(text);
        // A search with exactly one match closes the dialog here, so callers check isVisible
        // before reading rows.
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
    }

    // Reads the first field, which is the code in kMaterials. Call it while the dialog is open,
    // and not with a statement that selects something else first.
    static QStringList codes(const TF_PesquisaGlobal5& d) { return column(d.Query, 0); }

    // Kept across the lookups of one test, so the typed text and the case choice carry over from
    // one to the next.
    std::unique_ptr<TF_PesquisaGlobal5> dlg;
};

TEST_F(PesquisaGlobal5Test, BuildsItsControlsWithTheirNames) {
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Pesquisa "));
    EXPECT_EQ(dlg->B_OK->text(), QStringLiteral("&OK"));
    EXPECT_EQ(dlg->B_Cancela->text(), QStringLiteral("&Cancela"));
    EXPECT_EQ(dlg->B_Localiza->text(), QStringLiteral("&Localizar"));
    EXPECT_FALSE(dlg->B_Localiza->isEnabled());
    EXPECT_EQ(dlg->B_Localiza->hint(), QStringLiteral("Localiza um registro"));
    EXPECT_EQ(dlg->B_Tabela->text(), QStringLiteral("&Tabela"));
    EXPECT_EQ(dlg->Panel1->height(), 54);
    QStringList operators;
    for (int i = 0; i < dlg->ComboBox2->count(); ++i)
        operators << dlg->ComboBox2->itemText(i);
    // The order matters because lookups choose the default operator by its position counted from
    // 1: 3 means Contendo.
    EXPECT_EQ(operators,
              (QStringList{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
    EXPECT_EQ(dlg->RadioMaiuscula->text(), QStringLiteral("&Maiúsculas"));
    EXPECT_EQ(dlg->RadioMinuscula->text(), QStringLiteral("Mi&núsculas"));
    EXPECT_EQ(dlg->RadioIdentico->text(), QStringLiteral("&Idêntico"));
    EXPECT_TRUE(dlg->RadioMaiuscula->isChecked());
    EXPECT_TRUE(dlg->DBGrid1->isReadOnly());
    EXPECT_TRUE(dlg->DBGrid1->titlesBold());
    EXPECT_EQ(dlg->Pesquisar1->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(dlg->OK1->shortcut(), QKeySequence(Qt::Key_Return));
    EXPECT_EQ(dlg->Cancela1->shortcut(), QKeySequence(Qt::Key_Escape));
    // OK and search share the Return key, so which of them acts has to depend on where the focus
    // is.
    EXPECT_EQ(dlg->Localizar1->shortcut(), QKeySequence(Qt::Key_Return));
    // Object names are part of what is checked; the case tests below find their radio button by
    // name.
    for (const char* name :
         {"Panel_ToolBar",  "Panel_TopToolBar", "ToolBar2",  "Bevel_Panel", "B_OK",
          "B_Cancela",      "ToolButton2",      "Panel2",    "B_Localiza",  "B_Tabela",
          "Panel1",         "ComboBox1",        "ComboBox2", "Word_Search", "RadioMaiuscula",
          "RadioMinuscula", "RadioIdentico",    "DBGrid1",   "PopupMenu1",  "PopupMenu2",
          "DataSource1"})
        EXPECT_NE(dlg->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
}

// Without an order field the rows come in the order of the caller's own ORDER BY inside the frame.
TEST_F(PesquisaGlobal5Test, FramesTheCallersStatementAndListsEveryRow) {
    QStringList shown;
    QStringList lines;
    QString column;
    QString op;
    lookup([&](TF_PesquisaGlobal5& d) {
        shown = codes(d);
        lines = d.Query.sql().lines();
        column = d.ComboBox1->currentText();
        op = d.ComboBox2->currentText();
        EXPECT_TRUE(d.Panel1->isVisible());
        EXPECT_TRUE(d.B_Localiza->isVisible());
        EXPECT_TRUE(d.Pesquisar1->isEnabled());
        EXPECT_TRUE(d.B_OK->isVisible());
        EXPECT_FALSE(d.B_Tabela->isVisible());
        // Tag is 1 in the word-search style and 0 in the list-only style.
        EXPECT_EQ(d.Tag, 1);
    });
    EXPECT_EQ(lines, (QStringList{"SELECT * FROM (", kMaterials, ")", "/* Clausula WHERE */",
                                  "/* Clausula ORDER BY */"}));
    // One statement means that opening reads the list once. ASSERT, because first() needs a
    // non-empty list.
    ASSERT_EQ(selects().size(), 1);
    EXPECT_EQ(selects().first(), lines.join(QLatin1Char('\n')));
    EXPECT_EQ(shown, (QStringList{"1004", "1003", "1005", "1008", "1001", "1002", "1006"}));
    EXPECT_EQ(column, QStringLiteral("Descrição"));
    EXPECT_EQ(op, QStringLiteral("Contendo"));
    EXPECT_FALSE(dlg->Query.isActive()); // closed when the dialog closes
}

// The outer sort wins over the ORDER BY NOME inside the frame, so the list runs by code. The
// blanks around the name are trimmed before it is quoted.
TEST_F(PesquisaGlobal5Test, OrderFieldAddsTheSortLineOnTheQuotedName) {
    QStringList shown;
    lookup([&](TF_PesquisaGlobal5& d) { shown = codes(d); }, kMaterials, 1, 2, 3, pgWordSearch,
           QStringLiteral(" Código "));
    ASSERT_EQ(selects().size(), 1);
    EXPECT_TRUE(selects().first().endsWith(QStringLiteral("/* Clausula ORDER BY */\nORDER BY \"Código\"")))
        << selects().first().toStdString();
    EXPECT_EQ(shown, (QStringList{"1001", "1002", "1003", "1004", "1005", "1006", "1008"}));
}

// Field numbers count from 1 over all selected columns, ROWID included. Here 2 is Código and 3 is
// Descrição, although the column box offers only two entries.
TEST_F(PesquisaGlobal5Test, RowIdIsHiddenAndNotOfferedButCountsForTheDefaultField) {
    const QString sql = QStringLiteral("SELECT ROWID, CODIGO_MATERIAL \"Código\", NOME \"Descrição\" FROM "
                                       "VELDA_MAT.MATERIAL WHERE SITUACAO = 'D' ORDER BY NOME");
    QStringList offered;
    QString selected;
    bool rowIdShown = true;
    const QVariant result = lookup(
        [&](TF_PesquisaGlobal5& d) {
            for (int i = 0; i < d.ComboBox1->count(); ++i)
                offered << d.ComboBox1->itemText(i);
            selected = d.ComboBox1->currentText();
            const int c = d.DBGrid1->columnOfField(QStringLiteral("ROWID"));
            // Passes both when the grid has no such column and when the column is there but
            // hidden.
            rowIdShown = c >= 0 && !d.DBGrid1->isColumnHidden(c);
            typeAndEnter(d, QStringLiteral("arla"));
        },
        sql, 2, 3, 3);
    EXPECT_EQ(offered, (QStringList{"Código", "Descrição"}));
    EXPECT_EQ(selected, QStringLiteral("Descrição"));
    EXPECT_FALSE(rowIdShown);
    EXPECT_EQ(result.toString(), QStringLiteral("1004"));
}

// The text s10 is bound as %S10%, which fits ÓLEO DIESEL S10 but not S500. With a single row left
// the dialog confirms it without a press of OK.
TEST_F(PesquisaGlobal5Test, OneMatchClosesTheDialogWithItsResultField) {
    const QVariant result = lookup([](TF_PesquisaGlobal5& d) { typeAndEnter(d, QStringLiteral("s10")); });
    EXPECT_EQ(result.toString(), QStringLiteral("1001"));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PesquisaGlobal5Test, TwoOrMoreMatchesKeepTheDialogOpenOnTheFirstRow) {
    QStringList shown;
    int recNo = 0;
    bool stillOpen = false;
    QWidget* focus = nullptr;
    QStringList lines;
    const QVariant result = lookup([&](TF_PesquisaGlobal5& d) {
        // Moves off the first row so that record 1 after the search shows that the position was
        // reset.
        d.Query.setRecNo(3);
        typeAndEnter(d, QStringLiteral("diesel"));
        stillOpen = d.isVisible();
        shown = codes(d);
        recNo = d.Query.recNo();
        focus = QApplication::focusWidget();
        lines = d.Query.sql().lines();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(shown, (QStringList{"1008", "1001", "1002"}));
    EXPECT_EQ(recNo, 1);
    EXPECT_EQ(focus, dlg->Word_Search); // the search stopped before moving to the grid
    // Skips the three lines that hold the framed statement; the condition sits between the two
    // markers.
    EXPECT_EQ(lines.mid(3),
              (QStringList{"/* Clausula WHERE */", "WHERE UPPER(\"Descrição\") LIKE :VALOR_PESQUISA",
                           "/* Clausula ORDER BY */"}));
    // Several matches choose nothing, so the cancel done by lookup yields an invalid value.
    EXPECT_FALSE(result.isValid());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// With no rows the dialog has nothing to confirm and stays open. Focus goes on to the grid,
// whereas several matches leave it in the search box.
TEST_F(PesquisaGlobal5Test, NoMatchLeavesTheDialogOpenAndMovesToTheGrid) {
    bool stillOpen = false;
    int rows = -1;
    QWidget* focus = nullptr;
    lookup([&](TF_PesquisaGlobal5& d) {
        typeAndEnter(d, QStringLiteral("querosene"));
        stillOpen = d.isVisible();
        rows = d.Query.recordCount();
        focus = QApplication::focusWidget();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(focus, dlg->DBGrid1);
}

TEST_F(PesquisaGlobal5Test, ValueWithSingleQuoteIsSearchedLiterallyAsABoundValue) {
    const QVariant result =
        lookup([](TF_PesquisaGlobal5& d) { typeAndEnter(d, QStringLiteral("graxa d'")); });
    EXPECT_EQ(result.toString(), QStringLiteral("1005"));
    // One statement from opening the list and one from the search.
    ASSERT_EQ(selects().size(), 2);
    EXPECT_FALSE(selects().last().contains(QStringLiteral("GRAXA"))) << selects().last().toStdString();
    // Takes the parameters from the log entry at the position of the last row-reading statement.
    // This relies on sqls() and statements having the same order.
    EXPECT_EQ(log.statements[log.sqls().lastIndexOf(selects().last())].params,
              (QStringList{"VALOR_PESQUISA=%GRAXA D'%"}));
}

// Placed into the SQL text, the quotes would end the literal and the OR would match every row. As
// a bound value the whole text is only something to look for, and no name contains it.
TEST_F(PesquisaGlobal5Test, TextThatLooksLikeSqlFindsNothingAndChangesNoStatement) {
    QStringList lines;
    int rows = -1;
    lookup([&](TF_PesquisaGlobal5& d) {
        typeAndEnter(d, QStringLiteral("x' OR '1'='1"));
        rows = d.Query.recordCount();
        lines = d.Query.sql().lines();
    });
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(lines.at(4), QStringLiteral("WHERE UPPER(\"Descrição\") LIKE :VALOR_PESQUISA"));
}

// Case choices: the database's UPPER and LOWER change accented letters, the typed text has only a-z changed.
struct CaseCase {
    // Object name of the radio button to check, not its caption.
    const char* radio;
    const char* typed;
    // Expected codes in list order. A single code means that the dialog closes and returns it;
    // none or several mean that it stays open.
    QStringList found;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second Test base
// beside the one the fixture already has.
class PesquisaGlobal5CaseTest : public PesquisaGlobal5Test, public ::testing::WithParamInterface<CaseCase> {};

TEST_P(PesquisaGlobal5CaseTest, FindsWhatTheCaseChoiceMatches) {
    const CaseCase& c = GetParam();
    QStringList shown;
    const QVariant result = lookup([&](TF_PesquisaGlobal5& d) {
        d.findChild<QRadioButton*>(QString::fromLatin1(c.radio))->setChecked(true);
        typeAndEnter(d, QString::fromUtf8(c.typed));
        // Once a single match has closed the dialog its query is closed too, and there are no rows
        // to read.
        if (d.isVisible())
            shown = codes(d);
    });
    // One match is seen in the returned value, the other outcomes in the rows copied while the
    // dialog was open.
    if (c.found.size() == 1) {
        EXPECT_EQ(result.toString(), c.found.first());
    } else {
        EXPECT_FALSE(result.isValid());
        EXPECT_EQ(shown, c.found);
    }
}

// In the lower-case rows DIESEL S10 becomes diesel s10 and fits LOWER of the name. ÓLEO becomes
// Óleo, while LOWER gives óleo, so nothing is found. The identical choice compares as typed: Óleo
// finds 1006 alone, because the other names have ÓLEO.
INSTANTIATE_TEST_SUITE_P(
    Cases, PesquisaGlobal5CaseTest,
    ::testing::Values(
        // Lower-case typing finds the text in any case, the accent-free part of it.
        CaseCase{"RadioMaiuscula", "lubrificante", {"1006"}},
        // An accented lower-case letter stays lower case: it finds no upper-case one.
        CaseCase{"RadioMaiuscula", "óleo", {}},
        // Typed in capitals it finds the upper-case rows and, through UPPER, the mixed-case one.
        CaseCase{"RadioMaiuscula", "Óleo", {"1008", "1001", "1002", "1006"}},
        CaseCase{"RadioMinuscula", "DIESEL S10", {"1001"}}, CaseCase{"RadioMinuscula", "ÓLEO", {}},
        CaseCase{"RadioIdentico", "Óleo", {"1006"}}, CaseCase{"RadioIdentico", "óleo", {}},
        CaseCase{"RadioIdentico", "DIESEL", {"1008", "1001", "1002"}}));

struct OperatorCase {
    const char* column;
    const char* op;
    const char* typed;
    QStringList found; // in the list's own order
};

// Same outcome rule as the case tests, but with the column and operator picked in the boxes and
// the search started by its button.
class PesquisaGlobal5OperatorTest : public PesquisaGlobal5Test,
                                    public ::testing::WithParamInterface<OperatorCase> {};

TEST_P(PesquisaGlobal5OperatorTest, EachOperatorFilters) {
    const OperatorCase& c = GetParam();
    QStringList shown;
    const QVariant result = lookup([&](TF_PesquisaGlobal5& d) {
        d.ComboBox1->setCurrentText(QString::fromUtf8(c.column));
        d.ComboBox2->setCurrentText(QString::fromUtf8(c.op));
        // The text goes in before the click because the search button is disabled while the box is
        // empty.
        d.Word_Search->setText(QString::fromUtf8(c.typed));
        d.B_Localiza->click();
        if (d.isVisible())
            shown = codes(d);
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    if (c.found.size() == 1) {
        EXPECT_EQ(result.toString(), c.found.first());
    } else {
        EXPECT_FALSE(result.isValid());
        EXPECT_EQ(shown, c.found);
    }
}

// The upper-case choice is in force throughout, so b is compared as B and only ARLA 32 lies below
// it. GRAXA D'ÁGUA counts as greater than GRAXA because it is longer. Óleo lubrificante passes >=
// ÓLEO DIESEL S through UPPER, while DIESEL ADITIVADO stays below it. On Código the text operators
// work on the digits: all seven codes start with 100 and only 1008 ends in 8.
INSTANTIATE_TEST_SUITE_P(
    Operators, PesquisaGlobal5OperatorTest,
    ::testing::Values(
        OperatorCase{"Descrição", "Iniciado", "ÓLEO D", {"1008", "1001", "1002"}},
        OperatorCase{"Descrição", "Finalizado", "s10", {"1001"}},
        OperatorCase{"Descrição", "Contendo", "i", {"1003", "1008", "1001", "1002", "1006"}},
        OperatorCase{"Descrição", "=", "arla 32", {"1004"}}, OperatorCase{"Descrição", "<", "b", {"1004"}},
        OperatorCase{"Descrição", "<=", "GASOLINA COMUM", {"1004", "1003"}},
        OperatorCase{"Descrição", ">", "graxa", {"1005", "1008", "1001", "1002", "1006"}},
        OperatorCase{"Descrição", ">=", "ÓLEO DIESEL S", {"1001", "1002", "1006"}},
        OperatorCase{"Descrição", "<>", "arla 32", {"1003", "1005", "1008", "1001", "1002", "1006"}},
        OperatorCase{"Código", "=", "1003", {"1003"}},
        OperatorCase{"Código", "Iniciado", "100", {"1004", "1003", "1005", "1008", "1001", "1002", "1006"}},
        OperatorCase{"Código", "Finalizado", "8", {"1008"}}));

// Sorting by title reads the rows again with the search still in force, so the three diesels
// change places and no other material comes back.
TEST_F(PesquisaGlobal5Test, TitleClickAfterASearchKeepsTheConditionAndSortsAscending) {
    QStringList byCode, byName, again, lines;
    lookup([&](TF_PesquisaGlobal5& d) {
        typeAndEnter(d, QStringLiteral("diesel"));
        QHeaderView* header = d.DBGrid1->horizontalHeader();
        auto clickTitle = [&](int column) {
            const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
            // The click goes to the header's viewport, the widget that receives mouse events in a
            // Qt scroll area, at the middle of the title and away from the resize edges.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        };
        clickTitle(d.DBGrid1->columnOfField(QStringLiteral("Código")));
        byCode = codes(d);
        clickTitle(d.DBGrid1->columnOfField(QStringLiteral("Descrição")));
        byName = codes(d);
        clickTitle(d.DBGrid1->columnOfField(QStringLiteral("Descrição")));
        again = codes(d);
        lines = d.Query.sql().lines();
    });
    EXPECT_EQ(byCode, (QStringList{"1001", "1002", "1008"}));
    EXPECT_EQ(byName, (QStringList{"1008", "1001", "1002"}));
    EXPECT_EQ(again, byName); // no toggle of direction
    EXPECT_EQ(lines.mid(3),
              (QStringList{"/* Clausula WHERE */", "WHERE UPPER(\"Descrição\") LIKE :VALOR_PESQUISA",
                           "/* Clausula ORDER BY */", "ORDER BY \"Descrição\""}));
    // The value bound by the search is sent again with the re-sorted statement; without it the
    // kept condition would have nothing to compare with.
    EXPECT_EQ(log.statements.last().params, (QStringList{"VALOR_PESQUISA=%DIESEL%"}));
}

// Text and case choice belong to the dialog and survive. Rows, column and operator are set anew by
// each Open from its arguments.
TEST_F(PesquisaGlobal5Test, SecondLookupStartsWithTheWholeListAndKeepsTextAndCase) {
    lookup([&](TF_PesquisaGlobal5& d) {
        d.RadioIdentico->setChecked(true);
        typeAndEnter(d, QStringLiteral("DIESEL"));
        // Moves both boxes away from the defaults so that the next lookup has something to
        // restore. The search before it finds three rows, which keeps the dialog open for this.
        d.ComboBox1->setCurrentIndex(0);
        d.ComboBox2->setCurrentIndex(0);
    });
    QStringList shown;
    QString text, selected, column, op;
    bool identical = false;
    bool localizaEnabled = false;
    QWidget* focus = nullptr;
    lookup([&](TF_PesquisaGlobal5& d) {
        shown = codes(d);
        text = d.Word_Search->text();
        selected = d.Word_Search->selectedText();
        identical = d.RadioIdentico->isChecked();
        column = d.ComboBox1->currentText();
        op = d.ComboBox2->currentText();
        localizaEnabled = d.B_Localiza->isEnabled();
        focus = QApplication::focusWidget();
    });
    EXPECT_EQ(shown.size(), 7);
    EXPECT_EQ(text, QStringLiteral("DIESEL"));
    // The kept text is fully selected and focused, so typing replaces it at once.
    EXPECT_EQ(selected, QStringLiteral("DIESEL"));
    EXPECT_EQ(focus, dlg->Word_Search);
    EXPECT_TRUE(identical);
    // The button follows the kept text and is enabled without any typing.
    EXPECT_TRUE(localizaEnabled);
    EXPECT_EQ(column, QStringLiteral("Descrição"));
    EXPECT_EQ(op, QStringLiteral("Contendo"));
    EXPECT_FALSE(selects().last().contains(QStringLiteral("WHERE UPPER")));
}

// Leaving without a choice gives an invalid QVariant, which callers can tell apart from any value
// of the result field. Esc is pressed once in the box and once in the grid, since each handles
// keys on its own.
TEST_F(PesquisaGlobal5Test, CancelEscAndClosingReturnNull) {
    EXPECT_FALSE(lookup([](TF_PesquisaGlobal5& d) { d.B_Cancela->click(); }).isValid());
    EXPECT_FALSE(
        lookup([](TF_PesquisaGlobal5& d) { QTest::keyClick(d.Word_Search, Qt::Key_Escape); }).isValid());
    EXPECT_FALSE(lookup([](TF_PesquisaGlobal5& d) {
                     d.DBGrid1->setFocus();
                     QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
                 }).isValid());
    EXPECT_FALSE(lookup([](TF_PesquisaGlobal5& d) { d.close(); }).isValid());
    EXPECT_FALSE(dlg->Query.isActive());
}

TEST_F(PesquisaGlobal5Test, EnterInTheGridDoubleClickAndOkConfirmTheCurrentRow) {
    // The cursor starts on the first row, 1004, so one step down confirms 1003.
    EXPECT_EQ(lookup([](TF_PesquisaGlobal5& d) {
                  d.DBGrid1->setFocus();
                  QTest::keyClick(d.DBGrid1, Qt::Key_Down);
                  QTest::keyClick(d.DBGrid1, Qt::Key_Return);
              }).toString(),
              QStringLiteral("1003"));
    EXPECT_EQ(lookup([](TF_PesquisaGlobal5& d) {
                  // Model rows count from 0, so row 2 is the third material, 1005. The cell
                  // clicked is in the name column, yet the value returned is still that of the
                  // result field.
                  const QModelIndex cell = d.DBGrid1->model()->index(2, 1);
                  const QPoint at = d.DBGrid1->visualRect(cell).center();
                  QTest::mouseClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, at);
                  QTest::mouseDClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, at);
              }).toString(),
              QStringLiteral("1005"));
    EXPECT_EQ(lookup([](TF_PesquisaGlobal5& d) {
                  // Record numbers count from 1, so 4 is the fourth row, 1008.
                  d.Query.setRecNo(4);
                  d.B_OK->click();
              }).toString(),
              QStringLiteral("1008"));
    EXPECT_EQ(lookup([](TF_PesquisaGlobal5& d) {
                  // Outside the search box Enter confirms instead of searching, even in the
                  // operator box, and returns the untouched first row.
                  d.ComboBox2->setFocus();
                  QTest::keyClick(d.ComboBox2, Qt::Key_Return);
              }).toString(),
              QStringLiteral("1004"));
}

TEST_F(PesquisaGlobal5Test, SearchButtonFollowsTheBoxAndF3SearchesFromAnywhere) {
    bool emptyDisabled = false, typedEnabled = false;
    const QVariant result = lookup([&](TF_PesquisaGlobal5& d) {
        d.Word_Search->clear();
        emptyDisabled = !d.B_Localiza->isEnabled();
        d.Word_Search->setText(QStringLiteral("arla"));
        typedEnabled = d.B_Localiza->isEnabled();
        // From the grid Enter would confirm the current row. F3 searches from there with the text
        // in the box and, with one match, closes the dialog.
        d.DBGrid1->setFocus();
        QTest::keyClick(d.DBGrid1, Qt::Key_F3);
    });
    EXPECT_TRUE(emptyDisabled);
    EXPECT_TRUE(typedEnabled);
    EXPECT_EQ(result.toString(), QStringLiteral("1004"));
}

// The button is disabled for an empty box, but Enter does not depend on it. The empty text becomes
// %%, which fits all seven names, so the full list is read a second time.
TEST_F(PesquisaGlobal5Test, EnterInAnEmptyBoxSearchesAnyway) {
    int rows = -1;
    QString value;
    lookup([&](TF_PesquisaGlobal5& d) {
        typeAndEnter(d, QString());
        rows = d.Query.recordCount();
        value = d.Query.paramByName(QStringLiteral("VALOR_PESQUISA")).asString();
    });
    EXPECT_EQ(selects().size(), 2);
    EXPECT_EQ(value, QStringLiteral("%%"));
    EXPECT_EQ(rows, 7);
}

TEST_F(PesquisaGlobal5Test, SingleListStyleShowsOnlyTheList) {
    bool panel = true, button = true, f3 = true;
    int selectsBefore = 0;
    QWidget* focus = nullptr;
    const QVariant result = lookup(
        [&](TF_PesquisaGlobal5& d) {
            panel = d.Panel1->isVisible();
            button = d.B_Localiza->isVisible();
            f3 = d.Pesquisar1->isEnabled();
            focus = QApplication::focusWidget();
            // Counted before F3, so that an equal count afterwards shows that the key ran no
            // search. Return has to come last because it closes the dialog.
            selectsBefore = int(selects().size());
            QTest::keyClick(d.DBGrid1, Qt::Key_F3);
            QTest::keyClick(d.DBGrid1, Qt::Key_Return);
        },
        kMaterials, 2, 2, 3, pgSingle);
    EXPECT_FALSE(panel);
    EXPECT_FALSE(button);
    EXPECT_FALSE(f3);
    EXPECT_EQ(focus, dlg->DBGrid1);
    EXPECT_EQ(selects().size(), selectsBefore);
    EXPECT_EQ(dlg->Tag, 0);
    // Result field 2 is the name, taken here from the first row.
    EXPECT_EQ(result.toString(), QStringLiteral("ARLA 32"));
}

TEST_F(PesquisaGlobal5Test, RejectedStatementSurfacesAndTheDialogIsNotShown) {
    // Calls Open directly, without a modal driver: the statement fails while the list is being
    // opened, before any window is shown, and the exception reaches the caller.
    EXPECT_THROW(dlg->Open(QStringLiteral("SELECT NADA FROM VELDA_MAT.MATERIAL"), 1, 1, 3, pgWordSearch, {}),
                 platform::db::DatabaseError);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->Query.isActive());
    // The same instance serves the next lookup.
    EXPECT_EQ(lookup([](TF_PesquisaGlobal5& d) { typeAndEnter(d, QStringLiteral("arla")); }).toString(),
              QStringLiteral("1004"));
}

// A failure inside the modal loop is collected in errors and does not leave Open as an exception,
// unlike one while opening.
TEST_F(PesquisaGlobal5Test, RejectedSearchIsReportedAndTheCursorReset) {
    lookup([&](TF_PesquisaGlobal5& d) {
        // The engine refuses the search's statement: its table is gone.
        d.Query.sql().set(1,
                          QStringLiteral("SELECT CODIGO_MATERIAL \"Código\", NOME \"Descrição\" FROM NADA"));
        typeAndEnter(d, QStringLiteral("arla"));
    });
    EXPECT_EQ(errors.size(), 1);
    // Qt returns null here when no override cursor is set. One left behind would stay in force for
    // the whole application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PesquisaGlobal5Test, Screenshot) {
    lookup([&](TF_PesquisaGlobal5& d) {
        d.Word_Search->setText(QStringLiteral("diesel"));
        // Three matches keep the dialog open, so there is a window to capture.
        d.B_Localiza->click();
        // The picture shows the three diesels in the grid, below the search panel.
        EXPECT_TRUE(d.DBGrid1->isVisible());
        // Both positions are converted to the dialog's own coordinates; their raw values are
        // relative to different parents.
        EXPECT_GE(d.DBGrid1->mapTo(&d, QPoint(0, 0)).y(), d.Word_Search->mapTo(&d, QPoint(0, 0)).y());
        // ASSERT only leaves this callback, so lookup still cancels the dialog. It also keeps the
        // loop from reading rows that are not there.
        ASSERT_EQ(d.DBGrid1->model()->rowCount(), 3);
        for (int row = 0; row < 3; ++row)
            EXPECT_TRUE(
                d.DBGrid1->model()->index(row, 1).data().toString().contains(QStringLiteral("DIESEL")))
                << row;
        // Taken inside the modal loop, while the dialog is still visible and its query holds the
        // rows.
        const QString path = testsupport::saveScreenshot(&d, QStringLiteral("search_dialog_5"));
        EXPECT_TRUE(QFile::exists(path));
    });
}

} // namespace
