/*
 * Runs a modal lookup: Open puts the caller's statement into Query, lists its rows in DBGrid1 and
 * hands back one column of the confirmed row. The constructor builds the widgets and routes
 * buttons, menu items, grid signals and filtered keys to a few handlers, which accept, reject or
 * run Query again. Searching and sorting both rewrite Query.sql() in place, so they build on each
 * other until the next Open replaces the text. Open fills m_columns before the window shows, and a
 * search accepts only a column listed there.
 */
#include "TF_PesquisaGlobal2.h"

#include "framework/SearchBusyCursor.h"
#include "framework/SearchToolBarStrip.h"
#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/SpeedButton.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace framework {

using platform::db::DataSetError;
using platform::db::DataSource;
using platform::widgets::DbGrid;
using platform::widgets::guarded;
using platform::widgets::SpeedButton;
using Picture = platform::widgets::SpeedButton::Picture;

// The captions double as keys: B_PesquisaClick passes the chosen text to SearchClauses::condition,
// so rewording one changes what that function receives. The order matters too, because
// DefaultOperator counts from 1 in this list: 1 selects "Contendo" and 4 selects "=".
const QStringList TF_PesquisaGlobal2::operatorItems{
    QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
    QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
    QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};

namespace {

// The cast is unchecked, so the caller must have established that the event is a KeyPress or
// ShortcutOverride. Qt reports the main key as Key_Return and the keypad key as Key_Enter, hence
// the two tests.
bool isEnterKey(const QEvent* event) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// The menu is the action's parent and deletes it. The short-cut is given here, but the caller
// decides where it is live by setting the context and adding the action to a widget.
QAction* menuItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortCut) {
    auto* action = new QAction(caption, menu);
    action->setObjectName(name);
    action->setShortcut(shortCut);
    menu->addAction(action);
    return action;
}

} // namespace

// Builds everything once, since the dialog is reused. No statement runs here; Query stays closed
// until Open.
TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    setWindowTitle(QStringLiteral("Pesquisa"));
    setModal(true);
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPointSize(8);
    setFont(formFont);
    resize(705, 440);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    SearchToolBarStrip strip = SearchToolBarStrip::build(this, layout, QStringLiteral("ToolBar2"), 76);
    Panel_ToolBar = strip.Panel_ToolBar;
    Panel_TopToolBar = strip.Panel_TopToolBar;
    ToolBar2 = strip.toolBar;
    Bevel_Panel = strip.Bevel_Panel;
    B_OK = strip.addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), Picture::Ok);
    B_Cancela = strip.addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), Picture::Cancel);

    // The children have fixed positions inside a panel of fixed height: the lower row ends at 31 +
    // 17 = 48 of its 54 pixels. A taller font or a further row needs both the geometry and this
    // height changed.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFixedHeight(54);
    B_Pesquisa = new SpeedButton(QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setGlyph(SpeedButton::standardGlyph(Picture::Search));
    B_Pesquisa->setGeometry(6, 4, 76, 44);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(90, 5, 180, 21);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(operatorItems);
    ComboBox2->setGeometry(275, 5, 95, 21);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setGeometry(375, 5, 322, 21);
    QFont radioFont(QStringLiteral("Tahoma"));
    radioFont.setPointSize(7);
    radioFont.setBold(true);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setGeometry(90, 31, 100, 17);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioMinuscula->setGeometry(194, 31, 100, 17);
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    RadioIdentico->setGeometry(298, 31, 100, 17);
    for (QRadioButton* r : {RadioMaiuscula, RadioMinuscula, RadioIdentico})
        r->setFont(radioFont);
    // The three buttons share Panel1 as parent, so Qt keeps just one of them checked. Open does
    // not touch them, so the user's choice carries over to the next lookup.
    RadioMaiuscula->setChecked(true);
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
    // The stretch of 1 gives the grid the spare height, including the panel's 54 pixels when Open
    // hides the panel.
    layout->addWidget(DBGrid1, 1);

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, DBGrid1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = menuItem(PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"), Qt::Key_F3);
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    OK1 = menuItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
    // Replaces the single short-cut set by menuItem, since Return and the keypad's Enter are
    // different keys to Qt.
    OK1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancela1 = menuItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"), Qt::Key_Escape);
    for (QAction* a : {Pesquisar1, OK1, Cancela1}) {
        // A short-cut is live only through a widget that holds the action. Adding the three to the
        // window makes F3, Enter and Escape work while PopupMenu1 is closed.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    // The search panel's menu: Enter anywhere in the panel searches (eventFilter); the live short-cut of
    // the window stays OK1's alone.
    PopupMenu2 = new QMenu(Panel1);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 =
        menuItem(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("&Localizar"), Qt::Key_Return);
    Localizar1->setShortcutContext(Qt::WidgetShortcut);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position relative to its viewport, so mapping from DBGrid1 itself
    // would shift the menu by the height of the titles.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu2->popup(Panel1->mapToGlobal(at)); });

    // Key preview: the window sees the keys of the search panel and of the grid first.
    for (QWidget* w : {static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(ComboBox2),
                       static_cast<QWidget*>(Word_Search), static_cast<QWidget*>(RadioMaiuscula),
                       static_cast<QWidget*>(RadioMinuscula), static_cast<QWidget*>(RadioIdentico),
                       static_cast<QWidget*>(DBGrid1)})
        w->installEventFilter(this);

    // Handlers run inside guarded with their sender, because the ones that search can throw and Qt
    // does not support an exception leaving a slot. New connections should follow the same form.
    connect(B_OK, &QToolButton::clicked, this, [this] { guarded(B_OK, [this] { B_OKClick(B_OK); }); });
    connect(B_Cancela, &QToolButton::clicked, this,
            [this] { guarded(B_Cancela, [this] { B_CancelaClick(B_Cancela); }); });
    connect(B_Pesquisa, &QToolButton::clicked, this,
            [this] { guarded(B_Pesquisa, [this] { B_PesquisaClick(B_Pesquisa); }); });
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

// DataSource1 is a child object that Qt deletes in the base class destructor, after Query is gone.
// Detaching it first keeps it from holding a pointer to a destroyed query.
TF_PesquisaGlobal2::~TF_PesquisaGlobal2() {
    DataSource1->setDataSet(nullptr);
}

// Runs the statement before showing anything, so a failing statement throws to the caller without
// a window appearing. The call blocks in exec until the user decides.
QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int resultColumn, int DefaultField, int DefaultOperator,
                                  pgStyle Style) {
    Query.close();
    Query.sql().setLines(SearchClauses::framedStatement(SQL));
    Query.open();
    // Closes the query on every way out after this point, including the exception below. It runs
    // after the result has been read, which needs the query open.
    struct CloseQuery {
        platform::db::Query& query;
        ~CloseQuery() { query.close(); }
    } closeQuery{Query};

    // Column numbers are 1-based and checked against the opened query: with three columns, 0 and 4
    // throw while 3 later reads field(2).
    if (resultColumn < 1 || resultColumn > Query.fieldCount())
        throw DataSetError(QStringLiteral("A pesquisa não tem a coluna %1 para devolver.").arg(resultColumn));
    m_resultField = resultColumn;

    m_columns.clear();
    for (int i = 0; i < Query.fieldCount(); ++i)
        m_columns << Query.field(i).fieldName();

    if (Style == pgWordSearch) {
        Panel1->show();
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        ComboBox1->addItems(m_columns);
        // DefaultField is 1-based, so 2 selects index 1. A value outside the list leaves nothing
        // selected, and B_PesquisaClick then asks the user to choose a column.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        Tag = 1;
    } else {
        Panel1->hide();
        // Hiding the panel does not stop F3, which belongs to the window, so the action is
        // disabled as well.
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }

    // Centred on the screen it opens on.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    QVariant result;
    // Accepting alone does not guarantee a row: a search may have found none, or a failed
    // reopening may have left the query closed. Both cases give the same null as a cancel.
    if (exec() == QDialog::Accepted && Query.isActive() && !Query.isEmpty())
        result = Query.field(m_resultField - 1).value();
    return result;
}

void TF_PesquisaGlobal2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    guarded(this, [this] { FormShow(this); });
}

// Runs from showEvent because isVisible is true for the panel only when the window is showing too.
// Selecting the text kept from the last lookup lets typing replace it.
void TF_PesquisaGlobal2::FormShow(QObject* /*Sender*/) {
    // The search box when it can take the focus (the panel is shown), the list otherwise.
    if (Panel1->isVisible() && Word_Search->isEnabled()) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal2::B_OKClick(QObject* /*Sender*/) {
    accept();
}

void TF_PesquisaGlobal2::B_CancelaClick(QObject* /*Sender*/) {
    reject();
}

// Upper case is the fallback, so RadioMaiuscula itself is never asked.
SearchClauses::CaseMode TF_PesquisaGlobal2::caseMode() const {
    if (RadioMinuscula->isChecked())
        return SearchClauses::CaseMode::Lower;
    if (RadioIdentico->isChecked())
        return SearchClauses::CaseMode::Identical;
    return SearchClauses::CaseMode::Upper;
}

// Turns the chosen column, operator, case mode and text into a predicate plus a value, then
// reopens the query with both. The focus stays where it was; Localizar1Click is the variant that
// moves it.
void TF_PesquisaGlobal2::B_PesquisaClick(QObject* /*Sender*/) {
    SearchBusyCursor busy;
    const QString column = ComboBox1->currentText();
    // The column name becomes part of the statement's text and cannot be bound like a value, so it
    // must match a field of the opened query. Failing here leaves the current rows on display.
    if (ComboBox1->currentIndex() < 0 || !m_columns.contains(column))
        throw DataSetError(QStringLiteral("Escolha a coluna em que pesquisar."));
    // The original dialog spliced the typed text into the statement between quotes; here it is always a
    // bound parameter, the safe form of the same search.
    const SearchClauses::Condition condition =
        SearchClauses::condition(column, ComboBox2->currentText(), caseMode(), Word_Search->text());
    // The order counts: close, change the text, bind, open. The parameter is looked up after
    // applyWhere because the predicate is what brings it into the statement.
    Query.close();
    SearchClauses::applyWhere(Query.sql(), condition.predicateText);
    Query.paramByName(SearchClauses::valueParam).setAsString(condition.value);
    Query.open();
}

void TF_PesquisaGlobal2::Pesquisar1Click(QObject* /*Sender*/) {
    B_PesquisaClick(B_Pesquisa);
}

void TF_PesquisaGlobal2::OK1Click(QObject* /*Sender*/) {
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal2::Cancela1Click(QObject* /*Sender*/) {
    B_CancelaClick(B_Cancela);
}

// Moves the focus to the list after a search, so a first Enter in the panel searches and a second
// one confirms the current row. If the search throws, the focus stays in the panel.
void TF_PesquisaGlobal2::Localizar1Click(QObject* /*Sender*/) {
    B_PesquisaClick(B_Pesquisa);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::DBGrid1DblClick(QObject* /*Sender*/) {
    B_OKClick(B_OK);
}

// Takes the key by reference and empties it once Enter, code 13, has been used to confirm.
void TF_PesquisaGlobal2::DBGrid1KeyPress(QObject* /*Sender*/, QChar& Key) {
    if (Key.unicode() == 13) {
        Key = QChar();
        B_OKClick(B_OK);
    }
}

// An empty field name means the click hit no sortable column, and the query is left open as it
// was. Otherwise the rows are fetched again in the new order.
void TF_PesquisaGlobal2::DBGrid1TitleClick(int Column) {
    const QString field = DBGrid1->fieldNameAt(Column);
    if (field.isEmpty())
        return;
    SearchBusyCursor busy;
    Query.close();
    SearchClauses::applyOrderBy(Query.sql(), field);
    Query.open();
}

// Qt offers a key as ShortcutOverride before trying short-cuts. Accepting that event makes Qt
// deliver a normal KeyPress instead of firing OK1, and the action is run on that second event.
bool TF_PesquisaGlobal2::eventFilter(QObject* watched, QEvent* event) {
    // Tests ancestry rather than naming each control, so a control added to Panel1 needs only the
    // filter installed to behave alike.
    const bool inPanel =
        watched != DBGrid1 && watched->isWidgetType() && Panel1->isAncestorOf(static_cast<QWidget*>(watched));
    if ((inPanel || watched == DBGrid1) &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        isEnterKey(event)) {
        // Enter belongs to the panel's menu or to the grid's own key handler, not to the window's OK1.
        if (event->type() == QEvent::KeyPress) {
            if (inPanel) {
                guarded(Localizar1, [this] { Localizar1Click(Localizar1); });
            } else {
                QChar key(13);
                guarded(DBGrid1, [this, &key] { DBGrid1KeyPress(DBGrid1, key); });
            }
        }
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace framework
