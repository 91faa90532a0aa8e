/*
 * Runs a modal lookup that can finish by itself: Open lists the caller's statement in DBGrid1, and
 * a search leaving exactly one row confirms it without a further click. Handlers share one Query
 * whose text is rewritten in place by searches and title clicks, then reopened. Each opening
 * passes through QueryAfterOpen, which keeps ROWID columns out of sight while they stay readable
 * as a result. A search with several rows ends by throwing SilentAbort, so callers of
 * B_LocalizaClick must expect code after it to be skipped.
 */
#include "TF_PesquisaGlobal5.h"

#include "framework/SearchBusyCursor.h"
#include "framework/SearchToolBarStrip.h"
#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/SilentAbort.h"
#include "platform/widgets/SpeedButton.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QVBoxLayout>

namespace framework {

using platform::db::DataSetError;
using platform::db::DataSource;
using platform::widgets::DbGrid;
using platform::widgets::guarded;
using platform::widgets::SilentAbort;
using platform::widgets::SpeedButton;
using Picture = platform::widgets::SpeedButton::Picture;

// SearchClauses::condition receives the caption itself as the operator, so the words are more than
// labels. DefaultOperator is a 1-based position in this list: 1 selects "Iniciado" and 3 selects
// "Contendo", so reordering changes what existing callers preselect.
const QStringList TF_PesquisaGlobal5::operatorItems{
    QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
    QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
    QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};

namespace {

// Covers both the main Return key and the keypad's Enter, which Qt tells apart.
bool isEnterKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Ownership goes to the menu. Giving the action a short-cut does not yet make it work in the
// window; for that the constructor also adds it to the dialog.
QAction* menuItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortCut) {
    auto* action = new QAction(caption, menu);
    action->setObjectName(name);
    action->setShortcut(shortCut);
    menu->addAction(action);
    return action;
}

} // namespace

// Builds the window once for all lookups and connects it to Query without opening it. What differs
// between lookups, such as the panel's visibility and the column list, is left to Open.
TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    setModal(true);
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPointSize(8);
    setFont(formFont);
    resize(540, 438);
    // Placed once, at construction. An explicit move also keeps Qt from positioning the dialog
    // over its parent when it is shown.
    move(209, 128);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    SearchToolBarStrip strip = SearchToolBarStrip::build(this, layout, QStringLiteral("ToolBar2"), 65);
    Panel_ToolBar = strip.Panel_ToolBar;
    Panel_TopToolBar = strip.Panel_TopToolBar;
    ToolBar2 = strip.toolBar;
    Bevel_Panel = strip.Bevel_Panel;
    B_OK = strip.addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), Picture::Ok);
    B_Cancela = strip.addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), Picture::Cancel);
    ToolButton2 = strip.addDivider(QStringLiteral("ToolButton2"));
    Panel2 = strip.addGap(QStringLiteral("Panel2"), 1);
    B_Localiza = strip.addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), Picture::Search);
    // The hint exists but is not shown (eventFilter swallows its tool tip).
    B_Localiza->setHint(QStringLiteral("Localiza um registro"));
    B_Localiza->installEventFilter(this);
    // Matches the empty search box at the start; from then on Word_SearchChange keeps the two in
    // step.
    B_Localiza->setEnabled(false);
    B_Tabela = strip.addButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), Picture::View);
    // A tool bar wraps each widget in an action, and Qt shows or hides the widget through that
    // action, not through the widget's own visibility. The action of B_Localiza is kept for Open,
    // which uses it without a null check, so the button must stay in ToolBar2.
    for (QAction* a : ToolBar2->actions()) {
        if (ToolBar2->widgetForAction(a) == B_Localiza)
            m_localizaSlot = a;
        if (ToolBar2->widgetForAction(a) == B_Tabela)
            a->setVisible(false);
    }

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    // Fixed height for two hand-placed rows, at 5 and 31 pixels from the top. The search box ends
    // at 258 + 272 = 530, inside the window's initial width of 540.
    Panel1->setFixedHeight(54);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(8, 5, 150, 21);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(operatorItems);
    ComboBox2->setGeometry(163, 5, 90, 21);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setGeometry(258, 5, 272, 21);
    QFont radioFont(QStringLiteral("Tahoma"));
    radioFont.setPointSize(7);
    radioFont.setBold(true);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setGeometry(8, 31, 100, 17);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioMinuscula->setGeometry(112, 31, 100, 17);
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    RadioIdentico->setGeometry(216, 31, 100, 17);
    for (QRadioButton* r : {RadioMaiuscula, RadioMinuscula, RadioIdentico})
        r->setFont(radioFont);
    // Sets the first choice only. The buttons exclude one another because they share a parent, and
    // Open leaves the user's later choice alone.
    RadioMaiuscula->setChecked(true);
    layout->addWidget(Panel1);

    Query.setName(QStringLiteral("Query"));
    // Called after each opening, whether by Open, a search or a title click. The handler uses
    // DBGrid1, so Query must not be opened before the grid below exists.
    Query.afterOpen = [this](platform::db::Query& q) { QueryAfterOpen(q); };
    DataSource1 = new DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(&Query);

    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setTitlesBold(true);
    DBGrid1->setShowGrid(true);
    DBGrid1->setDataSource(DataSource1);
    layout->addWidget(DBGrid1, 1);

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, DBGrid1);

    // The command menu: its short-cuts work anywhere in the window.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = menuItem(PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"), Qt::Key_F3);
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    OK1 = menuItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
    // Return and the keypad's Enter need separate entries; menuItem sets only the first.
    OK1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancela1 = menuItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"), Qt::Key_Escape);
    // Holding the actions on the window is what keeps their keys live while the menu is closed.
    // Localizar1 is deliberately absent from this list.
    for (QAction* a : {Pesquisar1, OK1, Cancela1}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }

    // The search box's menu. Its Enter is handled by the box itself (eventFilter), which must win over
    // the window's Enter of OK1; a second live short-cut on the same key would make Qt refuse both.
    PopupMenu2 = new QMenu(Word_Search);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 =
        menuItem(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("Localizar"), Qt::Key_Return);
    Localizar1->setShortcutContext(Qt::WidgetShortcut);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, as for any Qt scroll area, so the titles'
    // height must not be counted twice.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu2->popup(Word_Search->mapToGlobal(at)); });

    // Only the box is filtered for keys. Enter in the grid therefore reaches OK1's window
    // short-cut and confirms the current row.
    Word_Search->installEventFilter(this);

    // The handlers are wrapped in guarded because they may throw, either DataSetError or the
    // SilentAbort that ends a search with several rows, and Qt does not support exceptions leaving
    // a slot.
    connect(B_OK, &QToolButton::clicked, this, [this] { guarded(B_OK, [this] { B_OKClick(B_OK); }); });
    connect(B_Cancela, &QToolButton::clicked, this,
            [this] { guarded(B_Cancela, [this] { B_CancelaClick(B_Cancela); }); });
    connect(B_Localiza, &QToolButton::clicked, this,
            [this] { guarded(B_Localiza, [this] { B_LocalizaClick(B_Localiza); }); });
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this] { guarded(Word_Search, [this] { Word_SearchChange(Word_Search); }); });
    connect(Pesquisar1, &QAction::triggered, this,
            [this] { guarded(Pesquisar1, [this] { Pesquisar1Click(Pesquisar1); }); });
    connect(OK1, &QAction::triggered, this, [this] { guarded(OK1, [this] { OK1Click(OK1); }); });
    connect(Cancela1, &QAction::triggered, this,
            [this] { guarded(Cancela1, [this] { Cancela1Click(Cancela1); }); });
    connect(Localizar1, &QAction::triggered, this,
            [this] { guarded(Localizar1, [this] { Localizar1Click(Localizar1); }); });
    connect(DBGrid1, &DbGrid::recordDoubleClicked, this,
            [this] { guarded(DBGrid1, [this] { DBGrid1DblClick(DBGrid1); }); });
    connect(DBGrid1, &DbGrid::titleClicked, this,
            [this](int column) { guarded(DBGrid1, [this, column] { DBGrid1TitleClick(column); }); });
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() {
    // The grid and the data source go with the window; the query must not call back into them.
    Query.afterOpen = nullptr;
    // The data source is a child that Qt deletes after this class's members, so it must let go of
    // Query while Query still exists.
    DataSource1->setDataSet(nullptr);
}

// Opens the statement first, then prepares the window from the fields it found, and blocks in
// exec. Replacing the whole text drops any condition or order that the previous lookup's searches
// and title clicks had written into it.
QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int resultColumn, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField) {
    Query.close();
    Query.sql().setLines(SearchClauses::framedStatement(SQL, OrderField));
    Query.open();
    // Closes the query whichever way this ends, so no lookup leaves rows behind it.
    struct CloseQuery {
        platform::db::Query& query;
        ~CloseQuery() { query.close(); }
    } closeQuery{Query};

    // Checked before the window appears, so a wrong number fails at once. With four columns, 1 to
    // 4 are valid, and 4 later reads field(3).
    if (resultColumn < 1 || resultColumn > Query.fieldCount())
        throw DataSetError(QStringLiteral("A pesquisa não tem a coluna %1 para devolver.").arg(resultColumn));
    m_resultField = resultColumn;

    // Keeps every field name, ROWID included, in query order. B_LocalizaClick checks the chosen
    // column against this list.
    m_columns.clear();
    for (int i = 0; i < Query.fieldCount(); ++i)
        m_columns << Query.field(i).fieldName();

    if (Style == pgWordSearch) {
        m_localizaSlot->setVisible(true);
        Panel1->show();
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        ComboBox1->addItems(m_columns);
        // With the columns ROWID, CODIGO, NOME and a DefaultField of 3, index 2 selects NOME.
        // Removing ROWID then moves NOME to index 1 and it stays selected. The loop below runs
        // backwards so that a removal does not shift the items still to be checked.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        // Selected before the ROWID goes: callers count it among the columns.
        for (int i = ComboBox1->count() - 1; i >= 0; --i)
            if (SearchClauses::isRowId(ComboBox1->itemText(i)))
                ComboBox1->removeItem(i);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        // FormShow reads this to choose between the search box and the list for the first focus.
        Tag = 1;
    } else {
        // The button, the panel and the F3 action are switched together; leaving the action
        // enabled would let F3 search with a hidden panel.
        m_localizaSlot->setVisible(false);
        Panel1->hide();
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }

    QVariant result;
    // An accepted dialog may still have no row, after a search without matches or a reopening that
    // failed. The caller then gets null, as after a cancel.
    if (exec() == QDialog::Accepted && Query.isActive() && !Query.isEmpty())
        result = Query.field(m_resultField - 1).value();
    return result;
}

// The base class runs first so the window is set up before the focus is chosen.
void TF_PesquisaGlobal5::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    guarded(this, [this] { FormShow(this); });
}

// The text left from the previous lookup is selected, so typing replaces it and Enter repeats it.
void TF_PesquisaGlobal5::FormShow(QObject* /*Sender*/) {
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::B_OKClick(QObject* /*Sender*/) {
    accept();
}

void TF_PesquisaGlobal5::B_CancelaClick(QObject* /*Sender*/) {
    reject();
}

// Anything but the two tested buttons counts as upper case, the choice set at construction.
SearchClauses::CaseMode TF_PesquisaGlobal5::caseMode() const {
    if (RadioMinuscula->isChecked())
        return SearchClauses::CaseMode::Lower;
    if (RadioIdentico->isChecked())
        return SearchClauses::CaseMode::Identical;
    return SearchClauses::CaseMode::Upper;
}

// Searches, then acts on the number of rows: none returns normally with an empty list, one
// confirms it, more than one throws SilentAbort. The inner block ends the busy cursor before the
// dialog is accepted or the exception leaves.
void TF_PesquisaGlobal5::B_LocalizaClick(QObject* /*Sender*/) {
    {
        SearchBusyCursor busy;
        // Only a column of the query itself can be searched: its name is written into the statement.
        const QString column = ComboBox1->currentText();
        if (ComboBox1->currentIndex() < 0 || !m_columns.contains(column))
            throw DataSetError(QStringLiteral("Escolha a coluna em que pesquisar."));
        // The original dialog spliced the typed text into the statement between quotes; here it is always
        // a bound parameter, the safe form of the same search.
        const SearchClauses::Condition condition =
            SearchClauses::condition(column, ComboBox2->currentText(), caseMode(), Word_Search->text());
        // The query is closed before its text changes, and the value is bound after applyWhere,
        // since the predicate introduces the parameter. An error raised earlier, such as a missing
        // column, leaves the present rows listed.
        Query.close();
        SearchClauses::applyWhere(Query.sql(), condition.predicateText);
        Query.paramByName(SearchClauses::valueParam).setAsString(condition.value);
        Query.open();
    }
    // The rows are all fetched already; only whether there is one, or more, matters.
    const int found = std::min(Query.recordCount(), 2);
    if (found == 1) {
        B_OKClick(B_OK);
    } else if (found == 2) {
        Query.first();
        // Ends the action here, so a search started from the search box leaves the focus in it.
        throw SilentAbort();
    }
}

// Tests for an empty text only, so a lone space enables the button.
void TF_PesquisaGlobal5::Word_SearchChange(QObject* /*Sender*/) {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

// F3 calls the handler directly, so it searches even while B_Localiza is disabled by an empty box.
void TF_PesquisaGlobal5::Pesquisar1Click(QObject* /*Sender*/) {
    B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal5::OK1Click(QObject* /*Sender*/) {
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal5::Cancela1Click(QObject* /*Sender*/) {
    B_CancelaClick(B_Cancela);
}

// Code after the call is reached for zero rows, when the focus moves to the empty list, and for
// one row, when the dialog has already been accepted.
void TF_PesquisaGlobal5::Localizar1Click(QObject* /*Sender*/) {
    // Runs even with an empty box and the button disabled; a search with several rows stops silently
    // before the focus moves.
    B_LocalizaClick(B_Localiza);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::DBGrid1DblClick(QObject* /*Sender*/) {
    B_OKClick(B_OK);
}

// Sorts by the field behind the clicked title; a click that yields no field name changes nothing.
// Reopening runs QueryAfterOpen again, so ROWID stays hidden after a sort.
void TF_PesquisaGlobal5::DBGrid1TitleClick(int Column) {
    const QString field = DBGrid1->fieldNameAt(Column);
    if (field.isEmpty())
        return;
    SearchBusyCursor busy;
    Query.close();
    // Only the ORDER BY tail changes: the search condition and its bound value stay.
    SearchClauses::applyOrderBy(Query.sql(), field);
    Query.open();
}

// Only the display changes: the field remains in the query, so Open can still return a ROWID
// column when asked for its number.
void TF_PesquisaGlobal5::QueryAfterOpen(platform::db::Query& DataSet) {
    for (platform::db::Field* field : DataSet.fieldList()) {
        if (!SearchClauses::isRowId(field->fieldName()))
            continue;
        // Hidden in the grid now, and left out whenever the grid rebuilds its columns from the fields.
        field->setVisible(false);
        // A negative result means the grid has no column for this field, which leaves nothing to
        // hide.
        const int column = DBGrid1->columnOfField(field->fieldName());
        if (column >= 0)
            DBGrid1->setColumnHidden(column, true);
    }
}

// Enter in the search box takes two events. Accepting the ShortcutOverride stops Qt from firing
// OK1 and makes it send a KeyPress, which then runs the search; without the first step Enter would
// confirm the current row instead.
bool TF_PesquisaGlobal5::eventFilter(QObject* watched, QEvent* event) {
    if (watched == B_Localiza && event->type() == QEvent::ToolTip)
        return true;
    if (watched == Word_Search) {
        if (event->type() == QEvent::ShortcutOverride && isEnterKey(static_cast<QKeyEvent*>(event))) {
            // The box's own menu comes before the window's: Enter here searches instead of confirming.
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress && isEnterKey(static_cast<QKeyEvent*>(event))) {
            guarded(Localizar1, [this] { Localizar1Click(Localizar1); });
            // Consumed here so that the key goes no further and cannot also act on the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace framework
