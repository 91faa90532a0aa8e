// The browse form on the example register: commands and their enabling, short-cuts, title-click sorting,
// the criteria list, the filter and listing places, texts in three languages, the Enter key.

#include "ExampleScreens.h"
#include "FormsTestSupport.h"
#include "framework/PermissionFlags.h"
#include "framework/TF_FiltroGlobal2.h"
#include "framework/TitleSorting.h"
#include "platform/db/DataSource.h"
#include "platform/i18n/LanguageTexts.h"
#include "platform/widgets/DbBandedGrid.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/SpeedButton.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <sqlite3.h>

namespace formstest {
namespace {

using framework::TF_EntryGrid5;
using platform::widgets::mrNo;
using platform::widgets::mrYes;
using platform::widgets::SpeedButton;

class EntryGridTest : public FormsFixture {
protected:
    // The statement MainTable last opened with, as the driver saw it.
    QString lastListStatement() const {
        // Searches from the newest entry back, so after a sort it finds the reopened list and not
        // the first opening. Requiring SELECT at the start passes over other statements that
        // merely mention the table.
        for (qsizetype i = log.statements.size() - 1; i >= 0; --i)
            if (log.statements[i].sql.contains(QStringLiteral("OBJETO_CUSTO")) &&
                log.statements[i].sql.startsWith(QStringLiteral("SELECT")))
                return log.statements[i].sql;
        // With no match the empty text makes the callers' endsWith checks fail instead of reading
        // a wrong statement.
        return {};
    }
};

// The three permission fields are negative: true takes the right away. The second line holds the
// expected button states. For {true, true, true, true} only Altera and Print stay enabled: Novo
// needs the insert right, Exclui needs the delete right and a row, Altera and Print need just a
// row.
struct EnablingCase {
    bool noInsert, noUpdate, noDelete, rows;
    bool novo, altera, exclui, print;
};

TEST_F(EntryGridTest, TheEnablingRuleFollowsEachPermissionFlagAndTheRows) {
    const EnablingCase cases[] = {
        {false, false, false, true, true, true, true, true},
        {true, false, false, true, false, true, true, true},
        {false, true, false, true, true, true, true, true}, // no update: the detail form opens read-only
        {false, false, true, true, true, true, false, true},
        {true, true, true, true, false, true, false, true},
        {false, false, false, false, true, false, false, false},
        {true, false, true, false, false, false, false, false},
    };
    // The order of the cases matters: those without rows come last, because the loop empties the
    // tables and does not fill them again.
    for (const EnablingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "insert " << c.noInsert << " update " << c.noUpdate << " delete "
                                        << c.noDelete << " rows " << c.rows);
        restrict(c.noInsert, c.noUpdate, c.noDelete);
        if (!c.rows)
            data->connection().exec(QStringLiteral("DELETE FROM \"VELDA_FRO.EQUIPAMENTO\"; "
                                                   "DELETE FROM \"VELDA_GER.OBJETO_CUSTO\""));
        // A new form for each case, built after the rights and rows are set, so that its show()
        // works from this case's data alone.
        TF_ObjetoCusto form;
        form.show();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(form.NO_Insert, c.noInsert);
        EXPECT_EQ(form.NO_Update, c.noUpdate);
        EXPECT_EQ(form.NO_Delete, c.noDelete);
        EXPECT_EQ(form.B_Novo->isEnabled(), c.novo);
        EXPECT_EQ(form.B_Altera->isEnabled(), c.altera);
        EXPECT_EQ(form.B_Exclui->isEnabled(), c.exclui);
        EXPECT_EQ(form.B_Print->isEnabled(), c.print);
        EXPECT_EQ(form.Novo1->isEnabled(), c.novo);
        EXPECT_EQ(form.Altera1->isEnabled(), c.altera);
        EXPECT_EQ(form.Exclui1->isEnabled(), c.exclui);
        EXPECT_EQ(form.Imprime1->isEnabled(), c.print);
        // Filter, locate and exit depend neither on the flags nor on the rows, so they are
        // expected enabled in each case, even with an empty list.
        EXPECT_TRUE(form.B_Filtro->isEnabled());
        EXPECT_TRUE(form.B_Localiza->isEnabled());
        EXPECT_TRUE(form.Filtro1->isEnabled());
        EXPECT_TRUE(form.Sair1->isEnabled());
    }
}

TEST_F(EntryGridTest, ThePermissionFlagsAreReadWithTheSystemsStatement) {
    restrict(false, false, true);
    TF_ObjetoCusto form;
    // Cleared after construction, so the indexes below count only what show() sends.
    log.clear();
    form.show();
    const QStringList sqls = log.sqls();
    // indexOf compares whole entries, so the statement must match to the last blank; a single
    // changed character gives -1 and stops the test at the assertion.
    const qsizetype flags =
        sqls.indexOf(QStringLiteral("SELECT NVL(velda.pkg_velda.get_NO_INSERT,0) NO_INSERT, "
                                    "NVL(velda.pkg_velda.get_NO_UPDATE,0) NO_UPDATE, "
                                    "NVL(velda.pkg_velda.get_NO_DELETE,0) NO_DELETE from DUAL"));
    ASSERT_GE(flags, 0) << sqls.join(QLatin1Char('\n')).toStdString();
    // If the list were not opened at all, this would be -1 and the comparison with flags would
    // fail as well.
    const qsizetype list = sqls.indexOf(form.MainTable.sql().text());
    EXPECT_GT(list, flags) << "the list opens after the flags are read";
    EXPECT_TRUE(form.NO_Delete);
}

// A hidden button is left out of the enabling rule, and a menu item takes its button's state
// whatever the rule would say. Both directions are checked: disabled buttons stay disabled
// although rows exist, and an enabled one stays enabled without rows.
TEST_F(EntryGridTest, HiddenButtonsKeepTheirStateAndTheirMenuItemsCopyIt) {
    TF_ObjetoCusto form;
    form.B_Altera->hide();
    form.B_Altera->setEnabled(false);
    form.B_Print->hide();
    form.B_Print->setEnabled(false);
    form.B_Exclui->hide(); // enabled as built; the rule would enable it too, so the empty case shows it
    form.show();
    EXPECT_FALSE(form.B_Altera->isEnabled()) << "rows exist, but a hidden button is not touched";
    EXPECT_FALSE(form.Altera1->isEnabled());
    EXPECT_FALSE(form.B_Print->isEnabled());
    EXPECT_FALSE(form.Imprime1->isEnabled());

    form.MainTable.close();
    form.MainTable.sql().set(1, QStringLiteral("  FROM VELDA_GER.OBJETO_CUSTO WHERE 1 = 0"));
    form.MainTable.open();
    EXPECT_TRUE(form.B_Exclui->isEnabled()) << "no rows, but a hidden button is not touched";
    EXPECT_TRUE(form.Exclui1->isEnabled());
    EXPECT_TRUE(form.B_Novo->isEnabled());
}

TEST_F(EntryGridTest, ADisabledButtonMakesItsShortCutDoNothing) {
    // Insert and delete are withdrawn together, so one showing covers both short-cuts.
    restrict(true, false, true);
    TF_ObjetoCusto form;
    showActive(form);
    form.grdObjetos->setFocus();
    ASSERT_FALSE(form.B_Exclui->isEnabled());
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(form.exclusoes, 0);
    press(Qt::Key_Insert);
    // A working insert command would have taken the table out of Browse; staying there shows that
    // the key had no effect.
    EXPECT_EQ(form.MainTable.state(), platform::db::DataSetState::Browse);
    EXPECT_TRUE(boxes.shown().isEmpty());

    // Changing the rights does not reach a form already shown. It has to be closed and shown again
    // for the flags to be read.
    restrict(false, false, false);
    form.close();
    showActive(form);
    form.grdObjetos->setFocus();
    // The answer is queued before the key press, since the question comes up while the press is
    // still being handled.
    boxes.answer(mrNo);
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(form.exclusoes, 1) << "enabled, the short-cut presses the button";
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Deseja excluir registro?")});
    // The press was counted in exclusoes, but with "no" as the answer the three cost objects are
    // all still there.
    EXPECT_EQ(costObjects(), 3);
}

TEST_F(EntryGridTest, TheShortCutsOfTheCommandMenu) {
    TF_ObjetoCusto form;
    EXPECT_EQ(form.Novo1->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(form.Altera1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Return));
    EXPECT_EQ(form.Exclui1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    EXPECT_EQ(form.Filtro1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(form.Imprime1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_EQ(form.Sair1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
    showActive(form);
    // Focus goes to an ordinary edit first, so Escape is tried from a control where a user would
    // be typing.
    form.edtPesquisa->setFocus();
    press(Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible()) << "Esc is no short-cut of a list screen";
    press(Qt::Key_F4, Qt::AltModifier);
    EXPECT_FALSE(form.isVisible()) << "Alt+F4 presses \"&Sair\"";
}

TEST_F(EntryGridTest, TwoTitleClicksLeaveOneOrderByAtTheEnd) {
    TF_ObjetoCusto form;
    form.show();
    // The first two lines are the statement's own text. Sorting may only change what follows them,
    // which is why they are saved before the first click.
    const QStringList own = form.MainTable.sql().lines().mid(0, 2);
    // Column 1 puts DESCRICAO in the last line and column 0 then replaces it with
    // CODIGO_OBJETO_CUSTO. If the clause were appended each time, two ORDER BY lines would follow
    // each other and the statement would be refused.
    form.CliqueTitulo(form.grdObjetos, 1);
    form.CliqueTitulo(form.grdObjetos, 0);
    EXPECT_EQ(
        form.MainTable.sql().lines(),
        own + (QStringList{QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"),
                           QStringLiteral("ORDER BY \"CODIGO_OBJETO_CUSTO\"")}));
    EXPECT_TRUE(form.MainTable.isActive());
    EXPECT_TRUE(lastListStatement().endsWith(QStringLiteral("ORDER BY \"CODIGO_OBJETO_CUSTO\"")));

    // A click on the description title reorders the rows by it.
    log.clear();
    // Emits the grid's signal instead of calling CliqueTitulo, so the connection between grid and
    // form is covered too.
    emit form.grdObjetos->titleClicked(1);
    EXPECT_TRUE(
        lastListStatement().endsWith(QStringLiteral("/* Clausula ORDER BY */\nORDER BY \"DESCRICAO\"")));
    // The marker is where the sort part is found again, so it must stay single after any number of
    // clicks: three have been made here.
    EXPECT_EQ(form.MainTable.sql().lines().count(QStringLiteral("/* Clausula ORDER BY */")), 1);
    form.MainTable.first();
    EXPECT_EQ(form.MainTable.fieldByName(QStringLiteral("DESCRICAO")).asString(),
              QStringLiteral("ADMINISTRAÇÃO"));
}

TEST_F(EntryGridTest, ATitleClickOnAStatementWithoutMarkersAddsBoth) {
    TF_ObjetoCusto form;
    // Replaced before show(), so the list first opens from a text with no markers at all.
    form.MainTable.sql().setLines({QStringLiteral("SELECT CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO"),
                                   QStringLiteral("  FROM VELDA_GER.OBJETO_CUSTO")});
    form.show();
    form.CliqueTitulo(form.grdObjetos, 2);
    // Both markers are added although only a sort was asked for, WHERE before ORDER BY, the order
    // in which SQL needs the two clauses.
    EXPECT_EQ(
        form.MainTable.sql().lines(),
        (QStringList{QStringLiteral("SELECT CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO"),
                     QStringLiteral("  FROM VELDA_GER.OBJETO_CUSTO"), QStringLiteral("/* Clausula WHERE */"),
                     QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"ATIVO\"")}));
}

TEST_F(EntryGridTest, AQuoteInAFieldNameIsDoubledInTheClause) {
    // Inside a quoted SQL name a double quote is written twice, so A"B becomes "A""B". Left
    // single, it would end the name early and spoil the statement.
    EXPECT_EQ(framework::TitleSorting::orderByClause(QStringLiteral("A\"B")),
              QStringLiteral("ORDER BY \"A\"\"B\""));
    // The second argument is put after the closing quote as it is; left out, no direction is
    // written, as the test above shows for the first call.
    EXPECT_EQ(framework::TitleSorting::orderByClause(QStringLiteral("X"), QStringLiteral("DESC")),
              QStringLiteral("ORDER BY \"X\" DESC"));
}

TEST_F(EntryGridTest, ARejectedSortStatementReachesTheErrorHandlerAndLeavesTheListClosed) {
    TF_ObjetoCusto form;
    form.show();
    // A statement the database refuses once the sort part is added.
    form.MainTable.sql().set(1, QStringLiteral("  FROM VELDA_GER.OBJETO_CUSTO GROUP"));
    emit form.grdObjetos->titleClicked(1);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(form.MainTable.isActive());
    // Qt keeps override cursors on a stack and returns null only when it is empty, so the failing
    // path too must restore each cursor it set.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor is reset";
}

TEST_F(EntryGridTest, AGridViewTitleTogglesTheDirection) {
    TF_ObjetoCusto form;
    // The view is a child of the client area, so Qt's parent ownership deletes it with the form.
    // It is assigned to cxGridBandTV before show().
    auto* view = new platform::widgets::DbBandedGrid(form.clientArea());
    view->setDataSource(form.DS_MainTable);
    view->setBands({{QStringLiteral("Objeto"), 3}});
    form.cxGridBandTV = view;
    form.show();
    const auto lastLine = [&] { return form.MainTable.sql().at(form.MainTable.sql().count() - 1); };
    // Unlike the plain grid, this view writes the direction out. The clicks on column 1 give ASC,
    // DESC, ASC and DESC, and the click on column 0 then gives ASC.
    form.CliqueTituloCxGrid(view, 1);
    EXPECT_EQ(lastLine(), QStringLiteral("ORDER BY \"DESCRICAO\" ASC"));
    // The view's own sort mark has to agree with the statement, or the title would show a
    // direction the rows do not have.
    EXPECT_EQ(view->sortOrder(1), Qt::AscendingOrder);
    form.CliqueTituloCxGrid(view, 1);
    EXPECT_EQ(lastLine(), QStringLiteral("ORDER BY \"DESCRICAO\" DESC"));
    form.MainTable.first();
    EXPECT_EQ(form.MainTable.fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("MÁQUINAS"));
    form.CliqueTituloCxGrid(view, 1);
    EXPECT_EQ(lastLine(), QStringLiteral("ORDER BY \"DESCRICAO\" ASC"));
    form.CliqueTituloCxGrid(view, 1);
    form.CliqueTituloCxGrid(view, 0);
    EXPECT_EQ(lastLine(), QStringLiteral("ORDER BY \"CODIGO_OBJETO_CUSTO\" ASC"))
        << "another column starts ascending";
    EXPECT_EQ(form.MainTable.sql().lines().count(QStringLiteral("/* Clausula ORDER BY */")), 1);
    EXPECT_EQ(form.MainTable.sql().lines().count(QStringLiteral("/* Clausula WHERE */")), 1);
}

TEST_F(EntryGridTest, LocalizaTakesTheFocusOffSoAPendingTextIsWritten) {
    TF_ObjetoCusto form;
    auto* edit = new platform::widgets::DbEdit(form.clientArea());
    edit->setDataSource(form.DS_MainTable);
    edit->setDataField(QStringLiteral("DESCRICAO"));
    // Put into the layout so that the edit is shown with the form and can take the focus.
    form.clientArea()->layout()->addWidget(edit);
    showActive(form);
    // The typed text is still pending in the edit; it is written to the field when the edit loses
    // the focus.
    typeInto(edit, QStringLiteral("FROTA LEVE"));
    // Without this check the null focus widget below could simply mean that the edit never had the
    // focus.
    ASSERT_EQ(QApplication::focusWidget(), edit);
    form.B_Localiza->click();
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(form.MainTable.fieldByName(QStringLiteral("DESCRICAO")).asString(),
              QStringLiteral("FROTA LEVE"));
}

TEST_F(EntryGridTest, TheCriteriaListIsAnEmptyInMemoryListForgottenOnClose) {
    TF_ObjetoCusto form;
    form.show();
    platform::db::Query& criteria = form.Q_Criterio_Filtro2;
    ASSERT_TRUE(criteria.isActive());
    EXPECT_TRUE(criteria.isEmpty());
    QStringList names;
    // The names are compared in order, so both a missing field and a changed sequence fail.
    for (const auto* f : criteria.fieldList())
        names << f->fieldName();
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("CONECTOR"), QStringLiteral("CAMPO"), QStringLiteral("OPERADOR"),
                           QStringLiteral("VALOR1"), QStringLiteral("VALOR2")}));
    for (const auto* f : criteria.fieldList())
        EXPECT_EQ(f->kind(), platform::db::FieldKind::Text) << f->fieldName().toStdString();

    // From here the log holds only what the criteria list sends. Applying its update must run
    // nothing but SQL comments: the row lives in the cached updates, and the database is not to be
    // written.
    log.clear();
    criteria.append();
    criteria.fieldByName(QStringLiteral("CAMPO")).setAsString(QStringLiteral("DESCRICAO"));
    criteria.post();
    criteria.applyUpdates();
    criteria.commitUpdates();
    for (const auto& s : log.statements)
        EXPECT_TRUE(s.sql.trimmed().startsWith(QStringLiteral("/*"))) << s.sql.toStdString();
    // The row must survive applying and committing, or the list would lose its criteria as soon as
    // they were stored.
    EXPECT_EQ(criteria.recordCount(), 1);

    form.close();
    EXPECT_FALSE(criteria.isActive());
    form.show();
    EXPECT_TRUE(criteria.isEmpty()) << "a reopened screen starts with an empty filter";
}

// Stands in for the filter dialog: what the browse form hands it and takes back.
class RecordingFilter : public TF_EntryGrid5::FilterDialog {
public:
    // Keeps references to seen and released, so both must outlive the dialog; released is written
    // as late as the destructor.
    RecordingFilter(bool ok, bool fail, QStringList& seen, bool& released)
        : m_ok(ok), m_fail(fail), m_seen(seen), m_released(released) {
        // The false condition opens a list with the five criteria fields and no rows. RPAD gives
        // each text column its width, for example 30 for CAMPO.
        m_list.sql().add(
            QStringLiteral("SELECT RPAD(' ', 2) CONECTOR, RPAD(' ', 30) CAMPO, RPAD(' ', 15) OPERADOR, "
                           "RPAD(' ', 40) VALOR1, RPAD(' ', 40) VALOR2 FROM DUAL WHERE 1 = 0"));
        // Cached updates let rows be added to a SELECT from DUAL, which has no table to write to.
        // The three update statements are plain comments, so applying them changes nothing.
        m_list.setCachedUpdates(true);
        m_upd.insertSql().add(QStringLiteral("/* inserido para permitir inserir */"));
        m_upd.modifySql().add(QStringLiteral("/* inserido para permitir alterar */"));
        m_upd.deleteSql().add(QStringLiteral("/* inserido para permitir excluir */"));
        m_list.setUpdateObject(&m_upd);
        m_list.open();
    }
    // The form owns the dialog and destroys it, so this flag is how a test learns that it did.
    ~RecordingFilter() override { m_released = true; }
    platform::db::Query& criteria() override { return m_list; }
    // Notes the criteria it was handed, then the table's name, and only then fails or adds a row.
    // The record is therefore complete even when it throws, and the added row, ATIVO equal to 1,
    // is not part of its own record.
    void Filtro(platform::db::Query& MTable) override {
        for (m_list.first(); !m_list.eof(); m_list.next())
            m_seen << m_list.fieldByName(QStringLiteral("CAMPO")).asString() + QLatin1Char('=') +
                          m_list.fieldByName(QStringLiteral("VALOR1")).asString();
        m_seen << MTable.name();
        if (m_fail)
            throw std::runtime_error("filtro falhou");
        m_list.append();
        m_list.fieldByName(QStringLiteral("CONECTOR")).setAsString(QStringLiteral("E"));
        m_list.fieldByName(QStringLiteral("CAMPO")).setAsString(QStringLiteral("ATIVO"));
        m_list.fieldByName(QStringLiteral("OPERADOR")).setAsString(QStringLiteral("IGUAL"));
        m_list.fieldByName(QStringLiteral("VALOR1")).setAsString(QStringLiteral("1"));
        m_list.post();
    }
    bool OK() const override { return m_ok; }

private:
    bool m_ok, m_fail;
    QStringList& m_seen;
    bool& m_released;
    platform::db::Query m_list;
    platform::db::UpdateSql m_upd;
};

TEST_F(EntryGridTest, TheFilterCommandHandsTheCriteriaOverAndTakesThemBackOnlyWhenApplied) {
    QStringList seen;
    bool released = false;
    // The factory captures these by reference, so changing ok or fail decides how the next dialog
    // behaves without setting a new factory.
    bool ok = true;
    bool fail = false;
    TF_EntryGrid5::setFilterDialogFactory([&](TF_EntryGrid5& owner) {
        // While the factory runs the form must not yet point to a dialog; a leftover pointer from
        // an earlier run would show here.
        EXPECT_EQ(owner.F_FiltroGlobal2, nullptr);
        released = false;
        return std::make_unique<RecordingFilter>(ok, fail, seen, released);
    });
    // The factory is shared by the class and refers to locals of this test. The guard removes it
    // even when an ASSERT returns early, and since it is declared after those locals it runs
    // before they are gone.
    struct Reset {
        ~Reset() { TF_EntryGrid5::setFilterDialogFactory(nullptr); }
    } reset;
    TF_ObjetoCusto form;
    showActive(form);

    press(Qt::Key_F, Qt::ControlModifier);
    // Only the table's name is recorded, since the first dialog gets no criteria.
    EXPECT_EQ(seen, QStringList{QStringLiteral("MainTable")});
    EXPECT_TRUE(released);
    EXPECT_EQ(form.F_FiltroGlobal2, nullptr);
    ASSERT_EQ(form.Q_Criterio_Filtro2.recordCount(), 1);

    seen.clear();
    ok = false;
    form.B_Filtro->click();
    // The row applied in the first run is handed over again as ATIVO=1. This dialog adds a second
    // one, but as it is cancelled the form still has one row, not two.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("ATIVO=1"), QStringLiteral("MainTable")}));
    EXPECT_EQ(form.Q_Criterio_Filtro2.recordCount(), 1) << "a cancelled dialog gives nothing back";

    seen.clear();
    fail = true;
    form.B_Filtro->click();
    EXPECT_TRUE(released) << "released also when filtering fails";
    EXPECT_EQ(form.F_FiltroGlobal2, nullptr);
    // The exception's text arrives unchanged in the errors list, and the criteria kept from the
    // first run are untouched.
    EXPECT_EQ(errors, QStringList{QStringLiteral("filtro falhou")});
    EXPECT_EQ(form.Q_Criterio_Filtro2.recordCount(), 1);
}

TEST_F(EntryGridTest, CtrlFOpensTheFilterDialogWhichNarrowsTheListAndKeepsItsCriteria) {
    framework::TF_FiltroGlobal2::registerForBrowseScreens();
    struct Reset {
        ~Reset() { framework::TF_FiltroGlobal2::unregisterForBrowseScreens(); }
    } reset;
    TF_ObjetoCusto form;
    showActive(form);
    ASSERT_EQ(form.MainTable.recordCount(), 3);

    QString shownField, shownValue;
    // Opens the dialog with the key and lets act work on it. The driver must exist before the key
    // press, because the modal dialog holds up press() until act has closed it.
    const auto run = [&](const std::function<void(framework::TF_FiltroGlobal2&)>& act) {
        testsupport::ModalDriver driver(
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<framework::TF_FiltroGlobal2*>(modal);
                ASSERT_NE(dialog, nullptr);
                EXPECT_EQ(form.F_FiltroGlobal2, dialog);
                // Read before act runs, so these hold what the form handed over and not what the
                // action then changes.
                shownField = dialog->rows[0].DBComboBox1->currentText();
                shownValue = dialog->rows[0].DBEdit1->text();
                act(*dialog);
            },
            QStringLiteral("F_FiltroGlobal2"));
        // Short-cuts reach only the active window, and after a modal dialog the form may need a
        // moment to become active again.
        waitActive(&form);
        press(Qt::Key_F, Qt::ControlModifier);
        // If no dialog appeared, the checks in the callback would simply be skipped; this makes
        // that a failure.
        EXPECT_TRUE(driver.acted()) << "Ctrl+F opened nothing";
        EXPECT_EQ(form.F_FiltroGlobal2, nullptr) << "the dialog is released";
    };
    run([](framework::TF_FiltroGlobal2& d) {
        d.DBNavigatorInsert->click();
        auto* field = d.rows[0].DBComboBox1;
        field->setCurrentIndex(field->findText(QStringLiteral("DESCRICAO")));
        // Qt does not emit activated for an index set by code, so the user's choice is completed
        // by hand.
        emit field->activated(field->currentIndex());
        QTest::keyClicks(d.rows[0].DBEdit1, QStringLiteral("MÁQUINAS"));
        d.B_OK->click();
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form.MainTable.recordCount(), 1);
    ASSERT_EQ(form.Q_Criterio_Filtro2.recordCount(), 1);

    // Again: the criteria just applied are there; a change then cancelled gives nothing back.
    run([](framework::TF_FiltroGlobal2& d) {
        // The text is changed so that a cancel which gave the criteria back would be noticed
        // below, where VALOR1 must still be MÁQUINAS.
        QTest::keyClicks(d.rows[0].DBEdit1, QStringLiteral("XYZ"));
        d.B_Cancela->click();
    });
    EXPECT_EQ(shownField, QStringLiteral("DESCRICAO"));
    EXPECT_EQ(shownValue, QStringLiteral("MÁQUINAS"));
    EXPECT_EQ(form.MainTable.recordCount(), 1);
    form.Q_Criterio_Filtro2.first();
    // Trimmed so that blanks filling the column's width do not count.
    EXPECT_EQ(form.Q_Criterio_Filtro2.fieldByName(QStringLiteral("VALOR1")).asString().trimmed(),
              QStringLiteral("MÁQUINAS"));

    // Emptied and applied, the list is whole again and the criteria are gone.
    run([](framework::TF_FiltroGlobal2& d) {
        // Deletes the only criterion; applying the empty list then brings the count from one row
        // back to three.
        d.DBNavigatorDelete->click();
        d.B_OK->click();
    });
    EXPECT_EQ(form.MainTable.recordCount(), 3) << "an empty list removes the filter";
    EXPECT_TRUE(form.Q_Criterio_Filtro2.isEmpty());
}

// Writes each call into seen in the order it happens, so one list comparison checks calls,
// arguments and sequence. The entry from the destructor must come last: the report has to live
// until the preview is over.
class RecordingReport : public TF_EntryGrid5::ListingReport {
public:
    explicit RecordingReport(QStringList& seen) : m_seen(seen) {}
    ~RecordingReport() override { m_seen << QStringLiteral("released"); }
    void CriaRelatorio(platform::widgets::DbGrid& grid, Source kind) override {
        // The source kind is written as its number, which tells the grids apart: "grdObjetos/0"
        // for the plain grid, "banded/2" for the banded view.
        m_seen << grid.objectName() + QLatin1Char('/') + QString::number(int(kind));
    }
    void setTitle(const QString& title) override { m_seen << title; }
    void preview() override { m_seen << QStringLiteral("preview"); }

private:
    QStringList& m_seen;
};

TEST_F(EntryGridTest, ThePrintCommandBuildsTheListingFromTheFirstPrintSource) {
    QStringList seen;
    TF_EntryGrid5::setListingReportFactory(
        [&](TF_EntryGrid5&) { return std::make_unique<RecordingReport>(seen); });
    struct Reset {
        ~Reset() { TF_EntryGrid5::setListingReportFactory(nullptr); }
    } reset;
    TF_ObjetoCusto form;
    auto* banded = new platform::widgets::DbBandedGrid(form.clientArea());
    banded->setObjectName(QStringLiteral("banded"));
    // Both sources are set here, and the expected list names only grdObjetos: the plain grid wins
    // over the banded view.
    form.cxGridBandTV = banded;
    form.show();
    form.B_Print->click();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("grdObjetos/0"), QStringLiteral("Listagem Objetos de Custo"),
                                 QStringLiteral("preview"), QStringLiteral("released")}));

    seen.clear();
    // Without the plain grid the form falls back to the banded view.
    form.Grid = nullptr;
    // The title starts with the IDS_0 text of the active language, joined to the name with nothing
    // between: "Listagem " brings its own blank, "Report" has none.
    module->siLangDispatcher_Main.setActiveLanguage(3);
    form.B_Print->click();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("banded/2"), QStringLiteral("ReportObjetos de Custo"),
                                 QStringLiteral("preview"), QStringLiteral("released")}));

    seen.clear();
    form.cxGridBandTV = nullptr;
    form.B_Print->click();
    EXPECT_TRUE(seen.isEmpty()) << "no print source: nothing happens";
    EXPECT_TRUE(errors.isEmpty());
}

// The position in buttons is the key: the list of widgets in the test must follow the same order,
// and the menu items are compared by index, so 5 is Filtro and 6 is Imprime.
struct LanguageCase {
    int language;
    QStringList
        buttons; // B_Novo, B_Altera, B_Exclui, B_Localiza, B_Pesquisa_Principal, B_Filtro, B_Print, B_Sair
    QString ids0;
};

TEST_F(EntryGridTest, TheCommandsSpeakThreeLanguages) {
    const LanguageCase cases[] = {
        {1,
         {"&Novo", "&Altera", "&Exclui", "&Localiza", "&Pesquisa", "&Filtro", "&Imprime", "&Sair"},
         QStringLiteral("Listagem ")},
        {2,
         {"&Nuevo", "&Edita", "&Borra", "En&contra", "&Pesquisa", "&Filtro", "&Imprime", "&Salir"},
         QStringLiteral("Listado")},
        {3,
         {"&New", "&Edit", "&Delete", "&Find", "&Pesquisa", "&Filter", "&Print", "E&xit"},
         QStringLiteral("Report")},
    };
    TF_ObjetoCusto form;
    // One form serves all three languages, so the texts must change while it exists, not only when
    // it is built.
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.language);
        module->siLangDispatcher_Main.setActiveLanguage(c.language);
        const QList<SpeedButton*> buttons{
            form.B_Novo,   form.B_Altera, form.B_Exclui, form.B_Localiza, form.B_Pesquisa_Principal,
            form.B_Filtro, form.B_Print,  form.B_Sair};
        QStringList shown;
        for (auto* b : buttons)
            shown << b->text();
        EXPECT_EQ(shown, c.buttons);
        EXPECT_EQ(form.Novo1->text(), c.buttons[0]);
        EXPECT_EQ(form.Altera1->text(), c.buttons[1]);
        EXPECT_EQ(form.Exclui1->text(), c.buttons[2]);
        EXPECT_EQ(form.Filtro1->text(), c.buttons[5]);
        EXPECT_EQ(form.Imprime1->text(), c.buttons[6]);
        EXPECT_EQ(form.Sair1->text(), c.buttons[7]);
        EXPECT_EQ(form.siLang_F_EntryGrid5->string(QStringLiteral("IDS_0")), c.ids0);
    }
    // Language 3 is still active after the loop, yet these two hints are expected in Portuguese.
    EXPECT_EQ(form.B_Altera->hint(), QStringLiteral("Altera o registro corrente"));
    EXPECT_EQ(form.B_Print->hint(), QStringLiteral("Imprime relatório de conferência"));
    EXPECT_TRUE(form.B_Novo->hint().isEmpty()) << "that hint is not shown";
    EXPECT_FALSE(form.B_Pesquisa_Principal->isVisibleTo(&form));
}

TEST_F(EntryGridTest, TheButtonsSitInTheirDesignedPlaces) {
    TF_ObjetoCusto form;
    form.B_Pesquisa_Principal->show(); // shown, it takes its designed place between Localiza and Filtro
    showActive(form);
    const QList<SpeedButton*> buttons{
        form.B_Novo,   form.B_Altera, form.B_Exclui, form.B_Localiza, form.B_Pesquisa_Principal,
        form.B_Filtro, form.B_Print,  form.B_Sair};
    QList<int> lefts;
    for (auto* b : buttons)
        lefts << b->x();
    // Neighbours are 65 pixels apart; after Exclui and after Print the step is 73, which leaves a
    // gap of 8 between the groups. For instance, 135 + 73 = 208 for Localiza.
    EXPECT_EQ(lefts, (QList<int>{5, 70, 135, 208, 273, 338, 403, 476}));
}

TEST_F(EntryGridTest, EnterMovesOnFromEveryControlButThePlainGrid) {
    TF_ObjetoCusto form;
    showActive(form);
    form.edtPesquisa->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.mmoNotas);
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.grdObjetos) << "a multi-line box passes Enter on here";
    // Enter moved the focus and was not also typed into the box as a line break.
    EXPECT_TRUE(form.mmoNotas->toPlainText().isEmpty());
    // In the plain grid Enter moves between columns: from column 2 it goes round to column 0, and
    // the focus stays in the grid.
    form.grdObjetos->setSelectedColumn(2);
    press(Qt::Key_Return);
    EXPECT_EQ(form.grdObjetos->selectedColumn(), 0);
    EXPECT_EQ(QApplication::focusWidget(), form.grdObjetos);
}

TEST_F(EntryGridTest, AFailureReadingTheFlagsEndsTheShowingBeforeTheListOpens) {
    // The package function missing on the server: every call of it fails.
    sqlite3_create_function_v2(
        data->handle(), "VELDA.PKG_VELDA.GET_NO_INSERT", 0, SQLITE_UTF8, nullptr,
        [](sqlite3_context* context, int, sqlite3_value**) {
            sqlite3_result_error(context, "PLS-00302: o componente GET_NO_INSERT deve ser declarado", -1);
        },
        nullptr, nullptr, nullptr);
    TF_ObjetoCusto form;
    form.B_Altera->setEnabled(true);
    form.show();
    // Exactly one error: the showing ends at the flags, so no second failure from opening the list
    // may follow.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(form.MainTable.isActive());
    EXPECT_TRUE(form.B_Altera->isEnabled()) << "the buttons keep the states they were built with";
}

TEST_F(EntryGridTest, Screenshot) {
    TF_ObjetoCusto form;
    showActive(form);
    // Record numbers start at 1 and grid rows at 0, so record 2 must appear as current row 1.
    form.MainTable.setRecNo(2);
    // Lets pending events, repainting among them, run before the picture is taken.
    QApplication::processEvents();
    // The picture shows the three cost objects with the second one current.
    EXPECT_TRUE(form.grdObjetos->isVisible());
    EXPECT_EQ(form.grdObjetos->model()->rowCount(), 3);
    const int description = form.grdObjetos->columnOfField(QStringLiteral("DESCRICAO"));
    EXPECT_EQ(form.grdObjetos->currentIndex().row(), 1);
    // Compares the grid's cell with the table's current record, so a grid that marks one row while
    // the table stands on another fails.
    EXPECT_EQ(form.grdObjetos->model()->index(1, description).data().toString(),
              form.MainTable.fieldByName(QStringLiteral("DESCRICAO")).asString());
    const QString path = testsupport::saveScreenshot(&form, QStringLiteral("framework_browse_objeto_custo"));
    EXPECT_TRUE(QFileInfo::exists(path));
}

} // namespace
} // namespace formstest
