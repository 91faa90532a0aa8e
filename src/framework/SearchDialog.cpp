/*
 * Builds a modal dialog that lists a query's rows in a grid and lets the user search, sort and
 * pick one. Buttons, menu items and grid clicks all end in the same handlers, each run through
 * guarded. The handlers share one Query: openStatement loads a framed statement into it, then
 * searchColumn and the title click close it, rewrite one clause and open it again. openStatement
 * has to come first, because it also records the column names that fillColumnBox offers and
 * searchColumn accepts.
 */
#include "SearchDialog.h"

#include "MenuItems.h"
#include "SearchBusyCursor.h"
#include "ToolBarStrip.h"
#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/SpeedButton.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace framework {

using platform::db::DataSetError;
using platform::db::DataSource;
using platform::widgets::DbGrid;
using platform::widgets::guarded;
using Picture = platform::widgets::SpeedButton::Picture;

// Stacks the tool-bar strip, the fixed-height Panel1 and the grid, which takes the remaining
// height. Panel1 gets no layout here, so controls put on it need explicit positions, as
// addCaseButtons gives them.
SearchDialog::SearchDialog(QWidget* parent, const QString& name, const QString& title, const QSize& size,
                           int buttonWidth, const QString& searchCaption)
    : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(title);
    setModal(true);
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPointSize(8);
    setFont(formFont);
    resize(size);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_strip = std::make_unique<ToolBarStrip>(this, QStringLiteral("ToolBar2"), buttonWidth);
    Panel_ToolBar = m_strip->Panel_ToolBar;
    Panel_TopToolBar = m_strip->Panel_TopToolBar;
    ToolBar2 = m_strip->toolBar;
    Bevel_Panel = m_strip->Bevel_Panel;
    B_OK = m_strip->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), Picture::Ok);
    B_Cancela = m_strip->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), Picture::Cancel);
    layout->addWidget(Panel_ToolBar);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFixedHeight(54);
    layout->addWidget(Panel1);

    Query.setName(QStringLiteral("Query"));
    DataSource1 = new DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(&Query);

    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setTitlesBold(true);
    DBGrid1->setDataSource(DataSource1);
    layout->addWidget(DBGrid1, 1);

    // The command menu: its short-cuts work anywhere in the window.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = MenuItems::add(PopupMenu1, QStringLiteral("Pesquisar1"), searchCaption, Qt::Key_F3);
    N1 = MenuItems::separator(PopupMenu1, QStringLiteral("N1"));
    OK1 = MenuItems::add(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
    // Replaces the single short-cut given above, so that both the main Return key and the keypad's
    // Enter trigger OK.
    OK1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancela1 =
        MenuItems::add(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"), Qt::Key_Escape);
    // A pop-up menu is a window of its own, so the actions are also added to the dialog; otherwise
    // their window-wide short-cuts would not respond while the menu is closed.
    for (QAction* a : {Pesquisar1, OK1, Cancela1}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    MenuItems::popupOn(this, PopupMenu1);
    MenuItems::popupOn(DBGrid1, PopupMenu1);

    connect(B_OK, &QToolButton::clicked, this, [this] { guarded(B_OK, [this] { B_OKClick(B_OK); }); });
    connect(B_Cancela, &QToolButton::clicked, this,
            [this] { guarded(B_Cancela, [this] { B_CancelaClick(B_Cancela); }); });
    MenuItems::attach(OK1, B_OK);
    MenuItems::attach(Cancela1, B_Cancela);
    connect(Pesquisar1, &QAction::triggered, this,
            [this] { guarded(Pesquisar1, [this] { Pesquisar1Click(Pesquisar1); }); });
    connect(DBGrid1, &DbGrid::recordDoubleClicked, this,
            [this] { guarded(DBGrid1, [this] { DBGrid1DblClick(DBGrid1); }); });
    connect(DBGrid1, &DbGrid::titleClicked, this,
            [this](int column) { guarded(DBGrid1, [this, column] { DBGrid1TitleClick(column); }); });
}

SearchDialog::~SearchDialog() {
    // The grid and the data source go with the window; the query must not call back into them.
    Query.afterOpen = nullptr;
    // The data source and grid are children of the dialog, deleted only by the base class
    // destructor after this body ends, so the link is cut while both ends still exist.
    DataSource1->setDataSet(nullptr);
}

// Returns the item unconnected; the caller ties it to its action. The widget context keeps this
// Return from being active across the window, where it would compete with the Return of OK1.
QAction* SearchDialog::addPanelMenuItem(QWidget* holder, const QString& name, const QString& caption) {
    PopupMenu2 = new QMenu(holder);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    QAction* item = MenuItems::add(PopupMenu2, name, caption, Qt::Key_Return);
    item->setShortcutContext(Qt::WidgetShortcut);
    MenuItems::popupOn(holder, PopupMenu2);
    return item;
}

// The buttons share Panel1 as parent, which makes them mutually exclusive, and caseMode relies on
// that. With left = 10 they start at 10, 114 and 218, each 100 wide with a gap of 4.
void SearchDialog::addCaseButtons(int left, int top, QRadioButton*& upper, QRadioButton*& lower,
                                  QRadioButton*& identical) {
    QFont radioFont(QStringLiteral("Tahoma"));
    radioFont.setPointSize(7);
    radioFont.setBold(true);
    const auto radio = [&](const QString& name, const QString& caption, int offset) {
        auto* r = new QRadioButton(caption, Panel1);
        r->setObjectName(name);
        r->setGeometry(left + offset, top, 100, 17);
        r->setFont(radioFont);
        return r;
    };
    upper = radio(QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"), 0);
    lower = radio(QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"), 104);
    identical = radio(QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"), 208);
    upper->setChecked(true);
}

// On an available area of 1920 x 1040 at the origin, a 600 x 400 dialog moves to 959 - 299 = 660
// and 519 - 199 = 320. The window frame is not counted in the dialog's size.
void SearchDialog::centreOnScreen() {
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// Result columns are numbered from 1: with three columns, 1 to 3 pass while 0 and 4 raise the
// error.
void SearchDialog::checkResultField(int resultField) const {
    if (resultField < 1 || resultField > Query.fieldCount())
        throw DataSetError(QStringLiteral("A pesquisa não tem a coluna %1 para devolver.").arg(resultField));
}

// The result column is checked against the opened query, and before m_columns is rebuilt, so a
// failed check leaves the earlier column list in place.
void SearchDialog::openStatement(const QStringList& lines, int resultField) {
    Query.close();
    Query.sql().setLines(lines);
    Query.open();
    checkResultField(resultField);
    m_columns.clear();
    for (int i = 0; i < Query.fieldCount(); ++i)
        m_columns << Query.field(i).fieldName();
}

// Blocks until the dialog closes. OK on an empty list counts as no choice, so after true the
// caller has a row to read.
bool SearchDialog::confirmed() {
    return exec() == QDialog::Accepted && Query.isActive() && !Query.isEmpty();
}

// defaultField counts from 1 and the box from 0, so 2 selects index 1. A 0 leaves nothing
// selected, which searchColumn refuses.
void SearchDialog::fillColumnBox(QComboBox* box, int defaultField) {
    box->clear();
    box->addItems(m_columns);
    box->setCurrentIndex(defaultField - 1);
}

// Upper is the fallback, so it also applies when no button is checked.
SearchClauses::CaseMode SearchDialog::caseMode(const QRadioButton* lower, const QRadioButton* identical) {
    if (lower->isChecked())
        return SearchClauses::CaseMode::Lower;
    if (identical->isChecked())
        return SearchClauses::CaseMode::Identical;
    return SearchClauses::CaseMode::Upper;
}

// The column and operator are checked before the query is closed, so a refused search leaves the
// current list open. "Contendo" with "oleo" in upper case binds %OLEO%; an empty text binds %%,
// which matches every non-null value.
void SearchDialog::searchColumn(const QComboBox* columnBox, const QString& op, SearchClauses::CaseMode mode,
                                const QString& text) {
    SearchBusyCursor busy;
    // Only a column of the query itself can be searched: its name is written into the statement.
    const QString column = columnBox->currentText();
    if (columnBox->currentIndex() < 0 || !m_columns.contains(column))
        throw DataSetError(QStringLiteral("Escolha a coluna em que pesquisar."));
    // The typed text never becomes part of the statement: it is always a bound parameter.
    const SearchClauses::Condition condition = SearchClauses::condition(column, op, mode, text);
    Query.close();
    SearchClauses::applyWhere(Query.sql(), condition.predicateText);
    // The parameter is named only in the WHERE line, so it can be bound only once applyWhere has
    // put that line in.
    Query.paramByName(SearchClauses::valueParam).setAsString(condition.value);
    Query.open();
}

// Runs on every show event, so FormShow must tolerate being called more than once.
void SearchDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    guarded(this, [this] { FormShow(this); });
}

void SearchDialog::B_OKClick(QObject* /*Sender*/) {
    accept();
}

void SearchDialog::B_CancelaClick(QObject* /*Sender*/) {
    reject();
}

// Calls the handler directly instead of clicking B_OK, so the button's enabled state plays no part
// here.
void SearchDialog::DBGrid1DblClick(QObject* /*Sender*/) {
    B_OKClick(B_OK);
}

// A column without a field name is ignored. The order is always ascending, so clicking the same
// title again just runs the statement again.
void SearchDialog::DBGrid1TitleClick(int Column) {
    const QString field = DBGrid1->fieldNameAt(Column);
    if (field.isEmpty())
        return;
    SearchBusyCursor busy;
    Query.close();
    // Only the ORDER BY tail changes: the search condition and its bound value stay.
    SearchClauses::applyOrderBy(Query.sql(), field);
    Query.open();
}

// The cast is unchecked: callers must pass a key event.
bool SearchDialog::isEnterKey(const QEvent* event) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace framework
