/*
 * Builds a list window around one query, MainTable, and keeps its tool bar, pop-up menu and
 * short-cuts in step with that query. The constructor creates the commands and ties each menu
 * command to a button, so one handler per button serves the mouse, the menu and the keyboard.
 * Showing the form reads the permission flags and then opens MainTable, whose open, post and
 * delete events run the rule that enables the commands. Filtering and printing go through
 * factories set from outside, and the criteria applied last stay in Q_Criterio_Filtro2 from one
 * filter dialog to the next until the form closes.
 */
#include "TF_EntryGrid5.h"

#include "FilterClauses.h"
#include "MenuItems.h"
#include "PermissionFlags.h"
#include "TitleSorting.h"
#include "platform/db/DataSource.h"
#include "platform/i18n/LanguageTexts.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DbBandedGrid.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/SpeedButton.h"
#include "shared/LibraryObjects.h"
#include "shared/TDataModule_Library.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QVBoxLayout>

namespace framework {

using platform::db::Query;
using platform::widgets::DbGrid;
using platform::widgets::guarded;
using platform::widgets::SpeedButton;

namespace {

// The factory sits in a function-local static, built on the first call, so it can be registered
// before a form exists and whatever the order in which other units start up. It is empty until
// setFilterDialogFactory fills it, and B_FiltroClick tests for that.
TF_EntryGrid5::FilterDialogFactory& filterDialogFactory() {
    static TF_EntryGrid5::FilterDialogFactory factory;
    return factory;
}

// Kept the same way for the listing; while it is empty B_PrintClick returns without a report.
TF_EntryGrid5::ListingReportFactory& listingReportFactory() {
    static TF_EntryGrid5::ListingReportFactory factory;
    return factory;
}

} // namespace

// One factory serves all forms of this class: a later call replaces the earlier factory, and a
// null one switches the dialog off again.
void TF_EntryGrid5::setFilterDialogFactory(FilterDialogFactory factory) {
    filterDialogFactory() = std::move(factory);
}

void TF_EntryGrid5::setListingReportFactory(ListingReportFactory factory) {
    listingReportFactory() = std::move(factory);
}

// The constructor only prepares MainTable; FormShow opens it, so a derived constructor can still
// set the statement and the grid before rows are read.
TF_EntryGrid5::TF_EntryGrid5(QWidget* parent) : FormWindow(parent) {
    setObjectName(QStringLiteral("F_EntryGrid5"));
    setWindowTitle(QStringLiteral("EntryGrid5"));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Novo1 = MenuItems::add(PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"),
                           QKeySequence(Qt::Key_Insert));
    Altera1 = MenuItems::add(PopupMenu1, QStringLiteral("Altera1"), QStringLiteral("&Altera"),
                             QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = MenuItems::add(PopupMenu1, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                             QKeySequence(Qt::CTRL | Qt::Key_Delete));
    N1 = MenuItems::separator(PopupMenu1, QStringLiteral("N1"));
    Filtro1 = MenuItems::add(PopupMenu1, QStringLiteral("Filtro1"), QStringLiteral("&Filtro"),
                             QKeySequence(Qt::CTRL | Qt::Key_F));
    Imprime1 = MenuItems::add(PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                              QKeySequence(Qt::CTRL | Qt::Key_P));
    N2 = MenuItems::separator(PopupMenu1, QStringLiteral("N2"));
    Sair1 = MenuItems::add(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                           QKeySequence(Qt::ALT | Qt::Key_F4));
    // The short-cuts work anywhere in the form, with the menu closed.
    addActions({Novo1, Altera1, Exclui1, Filtro1, Imprime1, Sair1});
    MenuItems::popupOn(this, PopupMenu1);

    MainTable.setName(QStringLiteral("MainTable"));
    MainTable.setCachedUpdates(true);
    MainTable.setUpdateObject(&UPD_MainTable);
    // The handlers go in before the first open, since afterOpen is what gives the buttons their
    // state for the loaded rows.
    MainTable.afterOpen = [this](Query& q) { MainTableAfterOpen(q); };
    MainTable.afterPost = [this](Query& q) { MainTableAfterPost(q); };
    MainTable.afterDelete = [this](Query& q) { MainTableAfterDelete(q); };
    DS_MainTable = new platform::db::DataSource(this);
    DS_MainTable->setObjectName(QStringLiteral("DS_MainTable"));
    DS_MainTable->setDataSet(&MainTable);

    // The criteria list lives in memory: its rows are inserted, changed and deleted in the cache, and the
    // comment-only statements make applying them write nothing.
    Q_Criterio_Filtro2.setName(QStringLiteral("Q_Criterio_Filtro2"));
    FilterClauses::defineCriteriaList(Q_Criterio_Filtro2, Upd_Criterio);

    Template_Panel1 = new QFrame(this);
    Template_Panel1->setObjectName(QStringLiteral("Template_Panel1"));
    Template_Panel1->setFixedHeight(41);
    auto* panelLayout = new QVBoxLayout(Template_Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    buildToolBarStrip(Template_Panel1);
    panelLayout->addStretch(1);
    // Index 0 puts the tool bar panel above whatever the window layout already holds.
    windowLayout()->insertWidget(0, Template_Panel1);

    using P = SpeedButton::Picture;
    Template_Separator1 = addToolBarGap(QStringLiteral("Template_Separator1"), 5);
    // The buttons start with an empty text because their captions, one per language, are entered
    // further down through the caption lambda.
    B_Novo = addToolBarButton(QStringLiteral("B_Novo"), QString(), int(P::New));
    B_Altera = addToolBarButton(QStringLiteral("B_Altera"), QString(), int(P::Edit));
    B_Exclui = addToolBarButton(QStringLiteral("B_Exclui"), QString(), int(P::Delete));
    Template_Separator2 = addToolBarDivider(QStringLiteral("Template_Separator2"));
    B_Localiza = addToolBarButton(QStringLiteral("B_Localiza"), QString(), int(P::Search));
    B_Pesquisa_Principal =
        addToolBarButton(QStringLiteral("B_Pesquisa_Principal"), QString(), int(P::Search));
    B_Pesquisa_Principal->hide();
    B_Filtro = addToolBarButton(QStringLiteral("B_Filtro"), QString(), int(P::Filter));
    B_Print = addToolBarButton(QStringLiteral("B_Print"), QString(), int(P::Print));
    Template_Separator3 = addToolBarDivider(QStringLiteral("Template_Separator3"));
    B_Sair = addToolBarButton(QStringLiteral("B_Sair"), QString(), int(P::Close));

    // Hints that are kept but not shown stay with the button as its status text.
    B_Novo->setStatusTip(QStringLiteral("Cria um novo registro"));
    B_Altera->setHint(QStringLiteral("Altera o registro corrente"));
    B_Exclui->setHint(QStringLiteral("Exclui o registro corrente"));
    B_Localiza->setStatusTip(QStringLiteral("Localiza um registro"));
    B_Pesquisa_Principal->setStatusTip(QStringLiteral("Localiza um registro"));
    B_Filtro->setHint(QStringLiteral("Filtra os dados"));
    B_Print->setHint(QStringLiteral("Imprime relatório de conferência"));
    B_Sair->setHint(QStringLiteral("Fechar a janela"));

    siLang_F_EntryGrid5 = new platform::i18n::LanguageTexts(this);
    siLang_F_EntryGrid5->setObjectName(QStringLiteral("siLang_F_EntryGrid5"));
    // Enters the same texts for a button and, where there is one, its menu item, so the two cannot
    // drift apart. The lists run Portuguese, Spanish, English; item is null for B_Localiza and
    // B_Pesquisa_Principal, which have no menu entry.
    const auto caption = [this](QObject* button, QObject* item, const QStringList& texts) {
        siLang_F_EntryGrid5->addProperty(button, "text", texts);
        if (item)
            siLang_F_EntryGrid5->addProperty(item, "text", texts);
    };
    caption(B_Novo, Novo1, {QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New")});
    caption(B_Altera, Altera1,
            {QStringLiteral("&Altera"), QStringLiteral("&Edita"), QStringLiteral("&Edit")});
    caption(B_Exclui, Exclui1,
            {QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete")});
    caption(B_Localiza, nullptr,
            {QStringLiteral("&Localiza"), QStringLiteral("En&contra"), QStringLiteral("&Find")});
    caption(B_Pesquisa_Principal, nullptr, {QStringLiteral("&Pesquisa")});
    caption(B_Filtro, Filtro1,
            {QStringLiteral("&Filtro"), QStringLiteral("&Filtro"), QStringLiteral("&Filter")});
    caption(B_Print, Imprime1,
            {QStringLiteral("&Imprime"), QStringLiteral("&Imprime"), QStringLiteral("&Print")});
    caption(B_Sair, Sair1, {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")});
    siLang_F_EntryGrid5->addString(
        QStringLiteral("IDS_0"),
        {QStringLiteral("Listagem "), QStringLiteral("Listado"), QStringLiteral("Report")});
    // The shared data module may be null when the form is built; the form then goes without a
    // dispatcher.
    if (shared::DataModule_Library)
        siLang_F_EntryGrid5->setDispatcher(&shared::DataModule_Library->siLangDispatcher_Main);

    // Connects a click to a handler given as a member pointer. The handlers are virtual, so the
    // call reaches the override of a derived screen, and the button itself is passed as Sender.
    // The call runs inside guarded, so an exception, such as the SilentAbort the filter dialog
    // throws, arrives there before it can reach Qt's signal code.
    const auto wire = [this](QAbstractButton* button, void (TF_EntryGrid5::*handler)(QObject*)) {
        connect(button, &QAbstractButton::clicked, this,
                [this, button, handler] { guarded(this, [&] { (this->*handler)(button); }); });
    };
    // B_Novo is absent from this list because the derived screen connects its click. Novo1 is
    // attached to the button below all the same and so follows whatever the screen connects.
    wire(B_Altera, &TF_EntryGrid5::B_AlteraClick);
    wire(B_Exclui, &TF_EntryGrid5::B_ExcluiClick);
    wire(B_Localiza, &TF_EntryGrid5::B_LocalizaClick);
    wire(B_Filtro, &TF_EntryGrid5::B_FiltroClick);
    wire(B_Print, &TF_EntryGrid5::B_PrintClick);
    wire(B_Sair, &TF_EntryGrid5::B_SairClick);
    // Each menu item presses its button, so a disabled button also makes its short-cut do nothing.
    MenuItems::attach(Novo1, B_Novo);
    MenuItems::attach(Altera1, B_Altera);
    MenuItems::attach(Exclui1, B_Exclui);
    MenuItems::attach(Filtro1, B_Filtro);
    MenuItems::attach(Imprime1, B_Print);
    MenuItems::attach(Sair1, B_Sair);

    // These lambdas call virtual methods at event time, so a derived screen changes the behaviour
    // by overriding FormShow, FormClose or FormKeyPress and can leave the hooks alone.
    OnShow = [this](QObject* Sender) { FormShow(Sender); };
    OnClose = [this](QObject* Sender, CloseAction& Action) { FormClose(Sender, Action); };
    OnKeyPress = [this](QObject* Sender, QChar& Key) { FormKeyPress(Sender, Key); };

    setBorderStyle(BorderStyle::Sizeable);
    setClientSize(619, 323);
}

TF_EntryGrid5::~TF_EntryGrid5() {
    MainTable.close();
    // The screen's controls outlive MainTable by a moment (Qt deletes children last); unbound first, they
    // never look at a dataset that is gone.
    delete DS_MainTable;
    DS_MainTable = nullptr;
}

// Derives the state of the commands from two inputs: the permission flags and whether MainTable
// has a row to act on. With an open but empty list and no flag set, Novo is on while Altera,
// Exclui and Print are off; after the first post all four are on. With NO_Delete set, Exclui stays
// off even when there are rows.
void TF_EntryGrid5::Ativa_Desativa_Botoes() {
    B_Novo->setEnabled(!NO_Insert);
    // Only the buttons the screen shows take part: a hidden one keeps the state its screen gave it.
    const auto set = [this](SpeedButton* button, bool enabled) {
        // isVisibleTo asks whether the button would show if the form did, so the test also works
        // while the form is still hidden. isVisible would be false for all buttons at that moment
        // and none would be set.
        if (button->isVisibleTo(this))
            button->setEnabled(enabled);
    };
    // A closed query counts as having no row to act on; isActive comes first so that isEmpty is
    // asked only of an open one.
    if (MainTable.isActive() && !MainTable.isEmpty()) {
        set(B_Altera, true);
        set(B_Print, true);
        set(B_Exclui, !NO_Delete);
    } else {
        set(B_Altera, false);
        set(B_Exclui, false);
        set(B_Print, false);
    }
    // The items copy the state read back from the buttons, after the visibility rule has been
    // applied, so item and button agree even for a button that was skipped above.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

void TF_EntryGrid5::CliqueTitulo(DbGrid* grid, int Column) {
    TitleSorting::sortPlain(grid, Column);
}

void TF_EntryGrid5::CliqueTituloCxGrid(DbGrid* pGrid, int Column) {
    TitleSorting::sortToggling(pGrid, Column);
}

// Does nothing by itself; a screen's override calls it first and then does the altering.
void TF_EntryGrid5::B_AlteraClick(QObject*) {}

void TF_EntryGrid5::B_ExcluiClick(QObject*) {}

void TF_EntryGrid5::B_LocalizaClick(QObject*) {
    // Leaving the control writes what it holds (an in-place edit of a grid, a half-typed field).
    clearControlFocus();
}

// Copies by column position, not by name, so both lists must have the same column order; the two
// lists used here get theirs from FilterClauses::defineCriteriaList. Source is left at its end and
// target holds exactly the copied rows, none if source is empty.
void TF_EntryGrid5::copyCriteria(Query& source, Query& target) {
    if (!target.isActive())
        target.open();
    // An unfinished edit in target is dropped before its rows are emptied.
    target.cancel();
    target.first();
    while (!target.isEmpty())
        target.deleteRecord();
    if (!source.isActive())
        source.open();
    source.first();
    // The smaller count keeps the index valid in both lists should one have more columns; the
    // surplus columns are not copied.
    const int columns = std::min(source.fieldCount(), target.fieldCount());
    while (!source.eof()) {
        target.append();
        // Defaults that an insert handler of target puts in the new row, as Q_CriterioAfterInsert
        // does in the dialog, are overwritten here by the source's values.
        for (int i = 0; i < columns; ++i)
            target.field(i).setValue(source.field(i).value());
        target.post();
        source.next();
    }
    // The list is in memory: applying runs the comment-only statements, so the cache is settled and nothing
    // reaches a table.
    target.applyUpdates();
    target.commitUpdates();
}

// Lends the dialog a copy of the saved criteria, lets it filter MainTable, and takes the criteria
// back only when OK reports that they were applied. After a cancel, a rejected value or an
// exception the saved list still describes the filter that is in force.
void TF_EntryGrid5::B_FiltroClick(QObject*) {
    const FilterDialogFactory& factory = filterDialogFactory();
    if (!factory)
        return;
    std::unique_ptr<FilterDialog> dialog = factory(*this);
    if (!dialog)
        return;
    // The dialog is released in every case, also when filtering fails.
    F_FiltroGlobal2 = dialog.get();
    // Declared after dialog, forget is destroyed before it, so F_FiltroGlobal2 is already null
    // when the dialog is deleted, whether the function returns or an exception passes through.
    struct Forget {
        FilterDialog*& reference;
        ~Forget() { reference = nullptr; }
    } forget{F_FiltroGlobal2};
    copyCriteria(Q_Criterio_Filtro2, dialog->criteria());
    dialog->Filtro(MainTable);
    if (dialog->OK())
        copyCriteria(dialog->criteria(), Q_Criterio_Filtro2);
}

// Picks the print source in a fixed order: Grid, then cxGridTV, then cxGridBandTV. With both
// cxGridTV and cxGridBandTV set, for example, the first is printed as TableView. Without a source,
// a factory or a report the command ends quietly.
void TF_EntryGrid5::B_PrintClick(QObject*) {
    using Source = ListingReport::Source;
    DbGrid* source = nullptr;
    Source kind = Source::Grid;
    if (Grid) {
        source = Grid;
    } else if (cxGridTV) {
        source = cxGridTV;
        kind = Source::TableView;
    } else if (cxGridBandTV) {
        source = cxGridBandTV;
        kind = Source::BandedTableView;
    }
    if (!source)
        return;
    const ListingReportFactory& factory = listingReportFactory();
    if (!factory)
        return;
    // The report is owned here and must live through preview, which returns only when the preview
    // is closed.
    std::unique_ptr<ListingReport> report = factory(*this);
    if (!report)
        return;
    report->CriaRelatorio(*source, kind);
    report->setTitle(siLang_F_EntryGrid5->string(QStringLiteral("IDS_0")) + windowTitle());
    report->preview();
}

void TF_EntryGrid5::B_SairClick(QObject*) {
    close();
}

void TF_EntryGrid5::FormCreate(QObject*) {}

// The order matters: the flags must be in place before MainTable opens, because its afterOpen
// handler already reads NO_Insert and NO_Delete to set the buttons.
void TF_EntryGrid5::FormShow(QObject*) {
    Q_Criterio_Filtro2.open();
    // Handles the events already waiting, such as the first painting of the form, before the reads
    // that may take time.
    QApplication::processEvents();
    // A failure here (the package missing, the connection down) ends the showing: the list stays closed
    // and the buttons keep the states they were built with.
    const PermissionFlags flags = PermissionFlags::read();
    NO_Insert = flags.NO_Insert;
    NO_Update = flags.NO_Update;
    NO_Delete = flags.NO_Delete;
    MainTable.open();
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::FormClose(QObject*, CloseAction&) {
    // The criteria applied in this screen are forgotten when it closes.
    Q_Criterio_Filtro2.close();
}

void TF_EntryGrid5::FormDestroy(QObject*) {
    MainTable.close();
}

void TF_EntryGrid5::FormKeyPress(QObject*, QChar& Key) {
    // In a list screen a multi-line box does not keep Enter: it moves on like every other control.
    applyEnterRule(Key, false);
}

// Runs for each opening, also when the filter dialog reopens MainTable with another statement,
// since the new result may have gained or lost all its rows.
void TF_EntryGrid5::MainTableAfterOpen(Query&) {
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::MainTableAfterPost(Query&) {
    Ativa_Desativa_Botoes();
}

// Deleting the last row is the case that counts: isEmpty becomes true and Altera, Exclui and Print
// go off.
void TF_EntryGrid5::MainTableAfterDelete(Query&) {
    Ativa_Desativa_Botoes();
}

} // namespace framework
