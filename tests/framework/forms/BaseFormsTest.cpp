// The base forms: the tool-bar strip, the close button and Esc, and the Enter key per control kind.

#include "FormsTestSupport.h"
#include "framework/TF_Global_Form5.h"
#include "framework/TF_Single_Form5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/widgets/DbBandedGrid.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/SpeedButton.h"

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace formstest {
namespace {

using framework::FormWindow;
using framework::TF_Global_Form5;
using framework::TF_Single_Form5;
using platform::widgets::DbGrid;

// A simple screen on TF_Single_Form5: two edits, a notes box and a plain grid over the cost objects, and a
// banded grid over the same rows.
class SimpleScreen : public TF_Single_Form5 {
public:
    // The controls are made from top to bottom, and Qt takes creation order as tab order: first,
    // second, notes, grid, banded, last. The Enter tests count on that chain, so a control
    // inserted here shifts their expected focus. Both grids read the one query through the one
    // source. The query is not opened here, so a test that needs rows opens it itself.
    SimpleScreen() {
        query.sql().add(QStringLiteral("SELECT CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO FROM "
                                       "VELDA_GER.OBJETO_CUSTO ORDER BY CODIGO_OBJETO_CUSTO"));
        source.setDataSet(&query);
        auto* layout = new QVBoxLayout(clientArea());
        first = add<QLineEdit>(layout, QStringLiteral("first"));
        second = add<QLineEdit>(layout, QStringLiteral("second"));
        notes = add<QPlainTextEdit>(layout, QStringLiteral("notes"));
        grid = add<DbGrid>(layout, QStringLiteral("grid"));
        grid->setDataSource(&source);
        banded = add<platform::widgets::DbBandedGrid>(layout, QStringLiteral("banded"));
        banded->setDataSource(&source);
        last = add<QLineEdit>(layout, QStringLiteral("last"));
        setClientSize(500, 420);
    }
    // The client area becomes the parent and so owns the control. The pointers kept in the members
    // below are only borrowed.
    template <class W> W* add(QVBoxLayout* layout, const QString& name) {
        auto* w = new W(clientArea());
        w->setObjectName(name);
        layout->addWidget(w);
        return w;
    }

    platform::db::Query query;
    platform::db::DataSource source;
    QLineEdit* first;
    QLineEdit* second;
    QPlainTextEdit* notes;
    DbGrid* grid;
    platform::widgets::DbBandedGrid* banded;
    QLineEdit* last;
};

// Adds nothing to the shared fixture; the name only groups these tests.
class BaseFormsTest : public FormsFixture {};

TEST_F(BaseFormsTest, TheRootFormIsTheToolBarStripWithItsTitleAndSize) {
    TF_Global_Form5 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("<Inserir um Título>"));
    EXPECT_EQ(form.size(), QSize(398, 210));
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "fixed single border";
    for (const char* name :
         {"Panel_ToolBar", "Panel_TopToolBar", "ToolBar1", "Panel_Separator_1", "Bevel_Panel"})
        EXPECT_NE(form.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(form.Panel_ToolBar->height(), 37);
    EXPECT_EQ(form.Panel_TopToolBar->height(), 5);
    EXPECT_EQ(form.Panel_Separator_1->width(), 1);
}

// The Esc key hangs on the Sair1 action and not on the button, so both are checked here.
TEST_F(BaseFormsTest, TheSingleFormHasItsCloseButtonAndEsc) {
    TF_Single_Form5 form;
    EXPECT_EQ(form.B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(form.B_Sair->hint(), QStringLiteral("Fechar a tela"));
    EXPECT_EQ(form.B_Sair->size(), QSize(65, 26));
    EXPECT_EQ(form.Sair1->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(form.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_NE(form.minimumSize(), form.maximumSize()) << "sizeable border";
}

// Qt reports the main Return key and the keypad Enter as two different keys, and both have to move
// on. Focus goes from first to second with Return, then from second to notes with the keypad key.
TEST_F(BaseFormsTest, EnterInASingleLineEditMovesOnLikeTabAndTypesNothing) {
    SimpleScreen form;
    showActive(form);
    form.first->setFocus();
    form.first->setText(QStringLiteral("abc"));
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.second);
    EXPECT_EQ(form.first->text(), QStringLiteral("abc"));
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), form.notes);
}

TEST_F(BaseFormsTest, EnterInAMultiLineBoxBreaksTheLine) {
    SimpleScreen form;
    showActive(form);
    form.notes->setFocus();
    QTest::keyClicks(form.notes, QStringLiteral("um"));
    press(Qt::Key_Return);
    QTest::keyClicks(form.notes, QStringLiteral("dois"));
    EXPECT_EQ(QApplication::focusWidget(), form.notes);
    EXPECT_EQ(form.notes->toPlainText(), QStringLiteral("um\ndois"));
}

// The selected column runs 0, 1, 2 and back to 0 while the query stays on its second record.
TEST_F(BaseFormsTest, EnterInAPlainGridMovesAlongTheRowAndWrapsFromTheLastColumn) {
    SimpleScreen form;
    form.query.open();
    // Record numbers start at 1 and model rows at 0, so record 2 is row 1 in the check further
    // down. Starting on the second record also shows up a jump back to the first.
    form.query.setRecNo(2);
    showActive(form);
    form.grid->setFocus();
    form.grid->setSelectedColumn(0);
    // The three columns are the three selected fields. The wrap after column 2 depends on this
    // count, so the test stops here if it differs.
    ASSERT_EQ(form.grid->columnCount(), 3);
    press(Qt::Key_Return);
    EXPECT_EQ(form.grid->selectedColumn(), 1);
    press(Qt::Key_Return);
    EXPECT_EQ(form.grid->selectedColumn(), 2);
    press(Qt::Key_Return);
    EXPECT_EQ(form.grid->selectedColumn(), 0) << "wraps to the first column";
    EXPECT_EQ(form.query.recNo(), 2) << "the row stays";
    EXPECT_EQ(form.grid->currentIndex().row(), 1);
    EXPECT_EQ(QApplication::focusWidget(), form.grid);
}

// Same rows and same key as in the plain grid, but here the focus leaves for the next control in
// the tab order and the selected column does not move.
TEST_F(BaseFormsTest, EnterInABandedGridMovesOnLikeAnOrdinaryControl) {
    SimpleScreen form;
    form.query.open();
    showActive(form);
    form.banded->setFocus();
    form.banded->setSelectedColumn(0);
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.last);
    EXPECT_EQ(form.banded->selectedColumn(), 0);
}

TEST_F(BaseFormsTest, EscClosesThroughTheSamePathAsTheCloseButton) {
    SimpleScreen form;
    int asked = 0;
    bool allow = false;
    // With allow set, the handler leaves the action as it came in and the form closes. Setting
    // None is what keeps it open. The counter goes up in both cases, so it shows that Esc and the
    // button each ask exactly once.
    form.OnClose = [&](QObject*, FormWindow::CloseAction& action) {
        ++asked;
        if (!allow)
            action = FormWindow::CloseAction::None;
    };
    showActive(form);
    form.first->setFocus();
    press(Qt::Key_Escape);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(form.isVisible()) << "the screen's close handling kept it open";
    form.B_Sair->click();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(form.isVisible());
    allow = true;
    press(Qt::Key_Escape);
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(BaseFormsTest, AModalSingleFormEndsItsLoopOnEsc) {
    SimpleScreen form;
    // The driver has to exist before exec(), which returns only when the modal loop has ended; the
    // key press must come from inside that loop.
    testsupport::ModalDriver driver([&](QWidget* w) {
        waitActive(w);
        press(Qt::Key_Escape);
    });
    form.exec();
    EXPECT_TRUE(driver.acted());
    EXPECT_FALSE(driver.timedOut());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(BaseFormsTest, AnErrorInAKeyHandlerGoesToTheApplicationHandlerAndNotToQt) {
    SimpleScreen form;
    // Qt does not support exceptions leaving an event handler, so the form has to catch this one
    // before it reaches the event loop. The fixture's list must then hold the message exactly
    // once.
    form.OnKeyPress = [](QObject*, QChar&) { throw std::runtime_error("falha no teclado"); };
    showActive(form);
    form.first->setFocus();
    press(Qt::Key_X);
    EXPECT_EQ(errors, QStringList{QStringLiteral("falha no teclado")});
}

} // namespace
} // namespace formstest
