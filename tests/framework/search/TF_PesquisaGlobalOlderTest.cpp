/*
 * Opens two modal lookup dialogs, plays the user inside them with simulated clicks and keys, and
 * checks the rows, SQL text, bound parameters, focus and returned value. Open() blocks until its
 * dialog closes, so a test hands its steps to the fixture's lookup() as a lambda; drive() arms a
 * ModalDriver with it, and only then is Open() called. The lambda copies what it sees into the
 * test's locals, which are mostly checked after Open() has returned. One dialog receives the
 * statement and field positions as arguments of Open() and wraps the statement in its own SELECT.
 * The other is configured through its members beforehand and binds the typed text to the
 * statement's :WordSearch parameter.
 */
#include "SearchTestSupport.h"
#include "framework/TF_PesquisaGlobal.h"
#include "framework/TF_PesquisaGlobal2.h"
#include "platform/db/DbError.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/SpeedButton.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <functional>

using framework::pgSingle;
using framework::pgWordSearch;
using framework::TF_PesquisaGlobal;
using framework::TF_PesquisaGlobal2;
using searchtest::kMaterials;
using testsupport::ModalDriver;

namespace {

// Clicks the title of the grid column showing `field`.
void clickTitle(platform::widgets::DbGrid* grid, const QString& field) {
    QHeaderView* header = grid->horizontalHeader();
    const int column = grid->columnOfField(field);
    // A fatal assertion leaves only this helper: the calling lambda carries on without the click,
    // and the test is still marked as failed.
    ASSERT_GE(column, 0) << field.toStdString();
    // The position is relative to the viewport, the widget that gets the click, so it stays right
    // when the grid is scrolled sideways. A section at 80 that is 100 wide is clicked at 80 + 50 =
    // 130.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// Runs `act` inside the modal loop of `dialog` once it is the active window; cancels what is left open.
template <class Dialog>
ModalDriver* drive(std::unique_ptr<ModalDriver>& holder, Dialog& dialog,
                   const std::function<void(Dialog&)>& act) {
    // Has to run before Open(), which does not return while the dialog is up. The dialog is
    // captured by reference and must outlive the driver; `act` is copied, so the callback does not
    // depend on the caller's function object.
    holder = std::make_unique<ModalDriver>(
        [&dialog, act](QWidget*) {
            // Qt reports a focus widget only while one of the application's windows is active, and
            // several tests read it.
            dialog.activateWindow();
            // Deliberately not fatal: a failed activation is recorded, but the steps below still
            // run and close the dialog.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            act(dialog);
            // The steps may have confirmed or cancelled already. If they did not, this click lets
            // Open() return instead of leaving the test in the modal loop.
            if (dialog.isVisible())
                dialog.B_Cancela->click();
        },
        dialog.objectName());
    // The pointer is only borrowed; `holder` keeps ownership.
    return holder.get();
}

// ---------------------------------------------------------------------------------------------------------
// TF_PesquisaGlobal2

class PesquisaGlobal2Test : public searchtest::SearchFixture {
protected:
    void SetUp() override {
        SearchFixture::SetUp();
        dlg = std::make_unique<TF_PesquisaGlobal2>();
    }
    // The dialog is destroyed while the base fixture is still set up. Left to the unique_ptr's own
    // destructor, it would go only after SearchFixture::TearDown().
    void TearDown() override {
        dlg.reset();
        SearchFixture::TearDown();
    }

    // Opens the fixture's dialog, plays `act` in it and answers what Open() returned. Fields and
    // operators are counted from 1: by default the result comes from the first column, the search
    // starts on the second, and operator 1 is "Contendo".
    QVariant lookup(const std::function<void(TF_PesquisaGlobal2&)>& act, const QString& sql = kMaterials,
                    int resultField = 1, int defaultField = 2, int defaultOperator = 1,
                    framework::pgStyle style = pgWordSearch) {
        std::unique_ptr<ModalDriver> driver;
        drive(driver, *dlg, act);
        const QVariant result = dlg->Open(sql, resultField, defaultField, defaultOperator, style);
        // Without this check, a lambda that never ran would leave the locals at their starting
        // values, and the test would be judging those.
        EXPECT_TRUE(driver->acted());
        EXPECT_FALSE(driver->timedOut());
        return result;
    }

    // One dialog per test, kept across its lookups, so state carried from one Open() to the next
    // can be tested.
    std::unique_ptr<TF_PesquisaGlobal2> dlg;
};

TEST_F(PesquisaGlobal2Test, ItsOwnOperatorOrderAndAnAlwaysEnabledSearchButton) {
    QStringList operators;
    for (int i = 0; i < dlg->ComboBox2->count(); ++i)
        operators << dlg->ComboBox2->itemText(i);
    EXPECT_EQ(operators,
              (QStringList{"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}));
    EXPECT_EQ(dlg->B_Pesquisa->text(), QStringLiteral("&Pesquisar"));
    EXPECT_EQ(dlg->Pesquisar1->text(), QStringLiteral("&Pesquisar"));
    EXPECT_EQ(dlg->Pesquisar1->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(dlg->Localizar1->text(), QStringLiteral("&Localizar"));
    EXPECT_EQ(dlg->size(), QSize(705, 440));
    bool enabled = false;
    QString op;
    lookup([&](TF_PesquisaGlobal2& d) {
        // An empty box is the case in which a button tied to the typed text would be disabled.
        d.Word_Search->clear();
        enabled = d.B_Pesquisa->isEnabled();
        op = d.ComboBox2->currentText();
    });
    EXPECT_TRUE(enabled);
    EXPECT_EQ(op, QStringLiteral("Contendo")); // position 1 here
}

TEST_F(PesquisaGlobal2Test, FramesWithoutASortLineAndNeverConfirmsASingleMatch) {
    bool stillOpen = false;
    // No record count can be -1, so a lambda that did not get this far cannot pass for an empty
    // result.
    int rows = -1;
    QWidget* focus = nullptr;
    const QVariant result = lookup([&](TF_PesquisaGlobal2& d) {
        d.Word_Search->setFocus();
        d.Word_Search->setText(QStringLiteral("s10"));
        QTest::keyClick(d.Word_Search, Qt::Key_Return); // the panel's Localizar1: search, then the grid
        stillOpen = d.isVisible();
        rows = d.Query.recordCount();
        focus = QApplication::focusWidget();
        QTest::keyClick(d.DBGrid1, Qt::Key_Return); // the grid's own Enter confirms
    });
    // One SELECT fills the list on opening and one comes from the Enter in the search box;
    // confirming in the grid runs no further one.
    ASSERT_EQ(selects().size(), 2);
    // Before a search, the two clause markers stand with nothing after them: the list opens
    // unfiltered and without a sort of the dialog's own.
    EXPECT_EQ(selects().first(), QStringList({"SELECT * FROM (", kMaterials, ")", "/* Clausula WHERE */",
                                              "/* Clausula ORDER BY */"})
                                     .join(QLatin1Char('\n')));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(focus, dlg->DBGrid1);
    EXPECT_EQ(result.toString(), QStringLiteral("1001"));
}

// ROWID is the first column here and counts as a field, so the positions passed to lookup() move
// up by one: the result is field 2 and the default search field is 3.
TEST_F(PesquisaGlobal2Test, RowIdIsShownAndOffered) {
    const QString sql = QStringLiteral("SELECT ROWID, CODIGO_MATERIAL \"Código\", NOME \"Descrição\" FROM "
                                       "VELDA_MAT.MATERIAL WHERE SITUACAO = 'D' ORDER BY NOME");
    QStringList offered;
    QString selected;
    bool rowIdShown = false;
    lookup(
        [&](TF_PesquisaGlobal2& d) {
            for (int i = 0; i < d.ComboBox1->count(); ++i)
                offered << d.ComboBox1->itemText(i);
            selected = d.ComboBox1->currentText();
            const int c = d.DBGrid1->columnOfField(QStringLiteral("ROWID"));
            // The column number is tested first because a field the grid lacks gives a negative
            // one.
            rowIdShown = c >= 0 && !d.DBGrid1->isColumnHidden(c);
        },
        sql, 2, 3, 1);
    // Fatal, since first() below needs a list that is not empty.
    ASSERT_EQ(offered.size(), 3);
    EXPECT_TRUE(framework::SearchClauses::isRowId(offered.first()));
    EXPECT_EQ(selected, QStringLiteral("Descrição"));
    EXPECT_TRUE(rowIdShown);
}

TEST_F(PesquisaGlobal2Test, SearchAndTitleClickAsTheFifth) {
    QStringList shown, lines;
    lookup([&](TF_PesquisaGlobal2& d) {
        d.ComboBox2->setCurrentText(QStringLiteral("Iniciado"));
        d.Word_Search->setText(QStringLiteral("ÓLEO d"));
        // The key goes to the grid, not the search box: F3 searches from there too.
        QTest::keyClick(d.DBGrid1, Qt::Key_F3);
        clickTitle(d.DBGrid1, QStringLiteral("Código"));
        shown = column(d.Query, 0);
        lines = d.Query.sql().lines();
    });
    // Sorting by title keeps the filter: the same three oils, now in code order.
    EXPECT_EQ(shown, (QStringList{"1001", "1002", "1008"}));
    // Skips the wrapper's opening line, the caller's statement and the closing parenthesis. That
    // makes three lines only as long as kMaterials is a single line.
    EXPECT_EQ(lines.mid(3),
              (QStringList{"/* Clausula WHERE */", "WHERE UPPER(\"Descrição\") LIKE :VALOR_PESQUISA",
                           "/* Clausula ORDER BY */", "ORDER BY \"Código\""}));
    // "Iniciado" puts the wildcard at the end only, and the typed text is upper-cased to match
    // UPPER() on the column: "ÓLEO d" becomes "ÓLEO D%".
    EXPECT_EQ(log.statements.last().params, (QStringList{"VALOR_PESQUISA=ÓLEO D%"}));
}

// The first lookup searches and is cancelled with Escape; the second opens the same dialog to see
// what was kept.
TEST_F(PesquisaGlobal2Test, ReusedLookupsKeepTextAndCaseAndCancelReturnsNull) {
    EXPECT_FALSE(lookup([](TF_PesquisaGlobal2& d) {
                     d.RadioMinuscula->setChecked(true);
                     d.Word_Search->setText(QStringLiteral("graxa"));
                     d.B_Pesquisa->click();
                     QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
                 }).isValid());
    QString text;
    bool lower = false;
    int rows = 0;
    EXPECT_EQ(lookup([&](TF_PesquisaGlobal2& d) {
                  text = d.Word_Search->text();
                  lower = d.RadioMinuscula->isChecked();
                  rows = d.Query.recordCount();
                  // Record numbers start at 1, and OK answers from the query's current record, so
                  // this picks the second row, material 1003.
                  d.Query.setRecNo(2);
                  d.B_OK->click();
              }).toString(),
              QStringLiteral("1003"));
    EXPECT_EQ(text, QStringLiteral("graxa"));
    EXPECT_TRUE(lower);
    // The kept text is not applied on opening: "graxa" is still in the box, yet the whole list of
    // seven is shown.
    EXPECT_EQ(rows, 7);
}

TEST_F(PesquisaGlobal2Test, SingleListStyleHidesThePanel) {
    // These start as true, the opposite of what is expected, so the checks fail if the lambda does
    // not set them.
    bool panel = true, f3 = true;
    QWidget* focus = nullptr;
    lookup(
        [&](TF_PesquisaGlobal2& d) {
            panel = d.Panel1->isVisible();
            f3 = d.Pesquisar1->isEnabled();
            focus = QApplication::focusWidget();
        },
        kMaterials, 1, 2, 1, pgSingle);
    EXPECT_FALSE(panel);
    EXPECT_FALSE(f3);
    EXPECT_EQ(focus, dlg->DBGrid1);
}

// ---------------------------------------------------------------------------------------------------------
// TF_PesquisaGlobal

const QString kWordSearchMaterials =
    QStringLiteral("SELECT CODIGO_MATERIAL \"Código\", NOME \"Descrição\" FROM VELDA_MAT.MATERIAL\n"
                   "WHERE SITUACAO = 'D' AND UPPER(NOME) LIKE :WordSearch\n"
                   "ORDER BY NOME");

// Fixture for the dialog whose Open() takes no arguments: lookup() sets the statement, the result
// field and the word search flag on the dialog itself.
class PesquisaGlobalTest : public searchtest::SearchFixture {
protected:
    void SetUp() override {
        SearchFixture::SetUp();
        dlg = std::make_unique<TF_PesquisaGlobal>();
    }
    void TearDown() override {
        dlg.reset();
        SearchFixture::TearDown();
    }

    QVariant lookup(const std::function<void(TF_PesquisaGlobal&)>& act,
                    const QString& sql = kWordSearchMaterials, int resultField = 1, bool wordSearch = true) {
        // Set anew for each lookup, because a title click rewrites this text and the dialog is
        // reused within a test.
        dlg->Query.sql().setText(sql);
        dlg->ResultField = resultField;
        dlg->WordSearch = wordSearch;
        std::unique_ptr<ModalDriver> driver;
        drive(driver, *dlg, act);
        const QVariant result = dlg->Open();
        EXPECT_TRUE(driver->acted());
        EXPECT_FALSE(driver->timedOut());
        return result;
    }

    // Stays alive after Open() returns, so that GetResults() can be asked about the confirmed row.
    std::unique_ptr<TF_PesquisaGlobal> dlg;
};

TEST_F(PesquisaGlobalTest, ItsControls) {
    EXPECT_EQ(dlg->size(), QSize(426, 336));
    EXPECT_EQ(dlg->Label1->text(), QStringLiteral("Modo de Pesquisa:"));
    // This is the text before the first Open(); showing the dialog empties the box.
    EXPECT_EQ(dlg->Word_Search->text(), QStringLiteral("%"));
    EXPECT_TRUE(dlg->RadioConteudo->isChecked());
    EXPECT_EQ(dlg->RadioConteudo->text(), QStringLiteral("Conteúdo"));
    EXPECT_EQ(dlg->RadioConteudo->toolTip(),
              QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    EXPECT_EQ(dlg->RadioIniciado->text(), QStringLiteral("Iniciado por"));
    EXPECT_EQ(dlg->RadioIniciado->toolTip(),
              QStringLiteral("Considera o início do campo para executar a pesquisa"));
    EXPECT_EQ(dlg->RadioFinalizado->text(), QStringLiteral("Finalizado por"));
    EXPECT_EQ(dlg->RadioFinalizado->toolTip(),
              QStringLiteral("Considera o final do campo para executar a pesquisa"));
    EXPECT_EQ(dlg->B_Pesquisa->text(), QStringLiteral("&Pesquisar"));
    EXPECT_EQ(dlg->Pesquisar2->text(), QStringLiteral("&Localizar"));
}

// One search mode: the object name of the radio button to choose, the text typed, the parameter
// value expected from it, and the codes found, in the order the list shows them.
struct ModeCase {
    const char* radio;
    const char* typed;
    const char* bound;
    QStringList found;
};

class PesquisaGlobalModeTest : public PesquisaGlobalTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PesquisaGlobalModeTest, FillsTheWordSearchParameterAndStaysOpen) {
    const ModeCase& c = GetParam();
    QStringList shown;
    bool stillOpen = false;
    QWidget* focus = nullptr;
    lookup([&](TF_PesquisaGlobal& d) {
        // The name must be that of a radio button in the dialog, since findChild() answers null
        // for an unknown one.
        d.findChild<QRadioButton*>(QString::fromLatin1(c.radio))->setChecked(true);
        d.Word_Search->setFocus();
        d.Word_Search->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        stillOpen = d.isVisible();
        shown = column(d.Query, 0);
        focus = QApplication::focusWidget();
    });
    EXPECT_TRUE(stillOpen); // even a single row waits for the user
    EXPECT_EQ(shown, c.found);
    // Expected even when nothing is found: the last case has no rows, and the focus still moves to
    // the grid.
    EXPECT_EQ(focus, dlg->DBGrid1);
    // The text is trimmed, upper-cased and given wildcards according to the mode: " diesel " is
    // bound as "%DIESEL%" for content, "gas" as "GAS%" for a beginning and "32" as "%32" for an
    // ending.
    EXPECT_EQ(log.statements.last().params,
              QStringList{QStringLiteral("WordSearch=") + QString::fromUtf8(c.bound)});
    EXPECT_EQ(log.statements.last().sql, kWordSearchMaterials); // the caller's statement, unchanged
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PesquisaGlobalModeTest,
    ::testing::Values(ModeCase{"RadioConteudo", " diesel ", "%DIESEL%", {"1008", "1001", "1002"}},
                      ModeCase{"RadioIniciado", "gas", "GAS%", {"1003"}},
                      ModeCase{"RadioFinalizado", "32", "%32", {"1004"}},
                      // Only a to z change case: a typed "ó" stays and finds nothing.
                      ModeCase{"RadioConteudo", "óleo", "%óLEO%", {}}));

TEST_F(PesquisaGlobalTest, ShowEmptiesTheBoxAndListsAllThenConfirmGivesResults) {
    QString boxAtShow;
    int rows = 0;
    QWidget* focus = nullptr;
    const QVariant result = lookup([&](TF_PesquisaGlobal& d) {
        boxAtShow = d.Word_Search->text();
        rows = d.Query.recordCount();
        focus = QApplication::focusWidget();
        d.Query.setRecNo(3);
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    EXPECT_TRUE(boxAtShow.isEmpty());
    EXPECT_EQ(rows, 7);
    EXPECT_EQ(focus, dlg->Word_Search);
    // The empty box still gets a wildcard on either side, and "%%" matches every name, hence the
    // seven rows.
    EXPECT_EQ(log.statements.first().params, (QStringList{"WordSearch=%%"}));
    EXPECT_EQ(result.toString(), QStringLiteral("1005"));
    EXPECT_EQ(dlg->GetResults(1).toString(), QStringLiteral("1005"));
    EXPECT_EQ(dlg->GetResults(2).toString(), QStringLiteral("GRAXA D'ÁGUA"));
    // The statement has two columns; a position past the last one gives an invalid value, not an
    // error.
    EXPECT_FALSE(dlg->GetResults(3).isValid());

    // A second lookup starts from an empty box again; a cancel clears the results.
    QString boxAgain = QStringLiteral("x");
    EXPECT_FALSE(lookup([&](TF_PesquisaGlobal& d) {
                     boxAgain = d.Word_Search->text();
                     QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
                 }).isValid());
    EXPECT_TRUE(boxAgain.isEmpty());
    EXPECT_FALSE(dlg->GetResults(1).isValid());
}

TEST_F(PesquisaGlobalTest, TitleClickRewritesTheClausesAndTogglesDirection) {
    QStringList ascending, descending;
    QString text;
    lookup([&](TF_PesquisaGlobal& d) {
        d.Word_Search->setText(QStringLiteral("diesel"));
        d.B_Pesquisa->click();
        clickTitle(d.DBGrid1, QStringLiteral("Código"));
        ascending = column(d.Query, 0);
        // A second click on the same title reverses the order.
        clickTitle(d.DBGrid1, QStringLiteral("Código"));
        descending = column(d.Query, 0);
        text = d.Query.sql().text();
    });
    // The search left the rows in name order, 1008, 1001, 1002, so this sequence can only come
    // from the click.
    EXPECT_EQ(ascending, (QStringList{"1001", "1002", "1008"}));
    EXPECT_EQ(descending, (QStringList{"1008", "1002", "1001"}));
    // The rewriting joins the statement into one line, writes "where" and "order by" in lower case
    // and replaces the caller's ORDER BY NOME. The closing comment marks the descending order.
    EXPECT_EQ(text,
              QStringLiteral("SELECT CODIGO_MATERIAL \"Código\", NOME \"Descrição\" FROM VELDA_MAT.MATERIAL "
                             "where SITUACAO = 'D' AND UPPER(NOME) LIKE :WordSearch order by \"Código\" DESC "
                             "/* ORDER DESC */"));
    EXPECT_EQ(log.statements.last().params,
              (QStringList{"WordSearch=%DIESEL%"})); // the parameter kept its value
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(PesquisaGlobalTest, TitleClickTheRewritingCannotSortPutsTheStatementBack) {
    // The only ORDER BY sits inside the subselect, with more of the outer condition after it, so a
    // sort clause cannot simply be replaced there.
    const QString sql = QStringLiteral("SELECT CODIGO_MATERIAL \"Código\", NOME \"Descrição\" FROM "
                                       "VELDA_MAT.MATERIAL WHERE CODIGO_MATERIAL IN "
                                       "(SELECT CODIGO_MATERIAL FROM VELDA_MAT.MATERIAL WHERE SITUACAO = 'D' "
                                       "ORDER BY 1) AND UPPER(NOME) LIKE "
                                       ":WordSearch");
    QStringList before, after;
    QString text;
    lookup(
        [&](TF_PesquisaGlobal& d) {
            d.Word_Search->setText(QStringLiteral("diesel"));
            d.B_Pesquisa->click();
            before = column(d.Query, 0);
            clickTitle(d.DBGrid1, QStringLiteral("Descrição"));
            after = column(d.Query, 0);
            text = d.Query.sql().text();
        },
        sql);
    EXPECT_EQ(boxes.texts(), (QStringList{"Erro no filtro!"}));
    // Fatal, because first() on the next line needs a box to read.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().kind, platform::widgets::BoxKind::Error);
    EXPECT_EQ(text, sql);
    // Restoring the text is not enough: the query must also be open again, with the same filter
    // and the same rows as before the click.
    EXPECT_EQ(after, before);
    EXPECT_EQ(before.size(), 3);
    EXPECT_EQ(log.statements.last().params, (QStringList{"WordSearch=%DIESEL%"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString(); // ended silently
    // Null means no busy cursor is left behind on the error path.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PesquisaGlobalTest, WithoutWordSearchOnlyTheList) {
    bool panel = true, f3 = true;
    QWidget* focus = nullptr;
    const QVariant result = lookup(
        [&](TF_PesquisaGlobal& d) {
            panel = d.Panel1->isVisible();
            f3 = d.Pesquisar1->isEnabled();
            focus = QApplication::focusWidget();
            d.DBGrid1->setFocus();
            // One step down from the first row, so Enter confirms the second; with result field 2,
            // its name is returned rather than its code.
            QTest::keyClick(d.DBGrid1, Qt::Key_Down);
            QTest::keyClick(d.DBGrid1, Qt::Key_Return);
        },
        kMaterials, 2, false);
    EXPECT_FALSE(panel);
    EXPECT_FALSE(f3);
    EXPECT_EQ(focus, dlg->DBGrid1);
    EXPECT_EQ(result.toString(), QStringLiteral("GASOLINA COMUM"));
}

// Calls Open() directly, as lookup() would expect its steps to have been played. The exception has
// to come before the modal loop starts, since no driver is there to close the dialog.
TEST_F(PesquisaGlobalTest, WordSearchWithoutItsParameterIsRefusedBeforeShowing) {
    dlg->Query.sql().setText(kMaterials);
    dlg->ResultField = 1;
    dlg->WordSearch = true;
    EXPECT_THROW(dlg->Open(), platform::db::DataSetError);
    EXPECT_FALSE(dlg->isVisible());
}

} // namespace
