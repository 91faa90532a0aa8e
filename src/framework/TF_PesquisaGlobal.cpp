#include "TF_PesquisaGlobal.h"

#include "framework/SearchBusyCursor.h"
#include "framework/SearchClauses.h"
#include "framework/SearchToolBarStrip.h"
#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/SilentAbort.h"
#include "platform/widgets/SpeedButton.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QtDebug>
#include <optional>

namespace framework {

using platform::db::DataSetError;
using platform::db::DataSource;
using platform::db::ParamList;
using platform::widgets::DbGrid;
using platform::widgets::guarded;
using platform::widgets::MessageBoxes;
using platform::widgets::SilentAbort;
using platform::widgets::SpeedButton;
using Picture = platform::widgets::SpeedButton::Picture;

namespace {

bool isEnterKey(const QEvent* event) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

QAction* menuItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortCut) {
    auto* action = new QAction(caption, menu);
    action->setObjectName(name);
    action->setShortcut(shortCut);
    menu->addAction(action);
    return action;
}

// Puts the values (and kinds) of `saved` back into the parameters of the same names.
void restoreParams(ParamList& params, const ParamList& saved) {
    for (int i = 0; i < saved.count(); ++i)
        if (platform::db::Param* p = params.find(saved.at(i).name()))
            p->setValue(saved.at(i).value(), saved.at(i).kind());
}

} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa"));
    setModal(true);
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPointSize(8);
    setFont(formFont);
    resize(426, 336);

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

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFixedHeight(54);
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 5, 100, 17);
    RadioConteudo = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioConteudo->setObjectName(QStringLiteral("RadioConteudo"));
    RadioConteudo->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioConteudo->setGeometry(108, 5, 85, 17);
    RadioIniciado = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioIniciado->setObjectName(QStringLiteral("RadioIniciado"));
    RadioIniciado->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioIniciado->setGeometry(195, 5, 95, 17);
    RadioFinalizado = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioFinalizado->setObjectName(QStringLiteral("RadioFinalizado"));
    RadioFinalizado->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    RadioFinalizado->setGeometry(292, 5, 110, 17);
    RadioConteudo->setChecked(true);
    Word_Search = new QLineEdit(QStringLiteral("%"), Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setGeometry(8, 27, 320, 21);
    B_Pesquisa = new SpeedButton(QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setGlyph(SpeedButton::standardGlyph(Picture::Search));
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    B_Pesquisa->setGeometry(334, 25, 84, 25);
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

    setTabOrder(Word_Search, RadioConteudo);
    setTabOrder(RadioConteudo, DBGrid1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = menuItem(PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"), Qt::Key_F3);
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    OK1 = menuItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
    OK1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancela1 = menuItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"), Qt::Key_Escape);
    for (QAction* a : {Pesquisar1, OK1, Cancela1}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    // The search panel's menu: Enter in the panel searches (eventFilter); the window's live Enter stays
    // OK1's.
    PopupMenu2 = new QMenu(Panel1);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Pesquisar2 =
        menuItem(PopupMenu2, QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"), Qt::Key_Return);
    Pesquisar2->setShortcutContext(Qt::WidgetShortcut);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu2->popup(Panel1->mapToGlobal(at)); });

    for (QWidget* w : {static_cast<QWidget*>(Word_Search), static_cast<QWidget*>(RadioConteudo),
                       static_cast<QWidget*>(RadioIniciado), static_cast<QWidget*>(RadioFinalizado)})
        w->installEventFilter(this);

    connect(B_OK, &QToolButton::clicked, this, [this] { guarded(B_OK, [this] { B_OKClick(B_OK); }); });
    connect(B_Cancela, &QToolButton::clicked, this,
            [this] { guarded(B_Cancela, [this] { B_CancelaClick(B_Cancela); }); });
    connect(B_Pesquisa, &QToolButton::clicked, this,
            [this] { guarded(B_Pesquisa, [this] { B_PesquisaClick(B_Pesquisa); }); });
    connect(Pesquisar1, &QAction::triggered, this,
            [this] { guarded(Pesquisar1, [this] { Pesquisar1Click(Pesquisar1); }); });
    connect(Pesquisar2, &QAction::triggered, this,
            [this] { guarded(Pesquisar2, [this] { Pesquisar2Click(Pesquisar2); }); });
    connect(OK1, &QAction::triggered, this, [this] { guarded(OK1, [this] { OK1Click(OK1); }); });
    connect(Cancela1, &QAction::triggered, this,
            [this] { guarded(Cancela1, [this] { Cancela1Click(Cancela1); }); });
    connect(DBGrid1, &DbGrid::recordDoubleClicked, this,
            [this] { guarded(DBGrid1, [this] { DBGrid1DblClick(DBGrid1); }); });
    connect(DBGrid1, &DbGrid::titleClicked, this,
            [this](int column) { guarded(DBGrid1, [this, column] { DBGrid1TitleClick(column); }); });
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() {
    DataSource1->setDataSet(nullptr);
}

QVariant TF_PesquisaGlobal::Open() {
    m_results.clear();
    Panel1->setVisible(WordSearch);
    Pesquisar1->setEnabled(WordSearch);
    // The box is emptied at every show and the list starts with every row: an empty box matches all.
    // Opened here rather than when shown, so a statement the database rejects stops the lookup before
    // the window appears.
    if (WordSearch) {
        Word_Search->clear();
        search();
    } else {
        Query.close();
        Query.open();
    }
    struct CloseQuery {
        platform::db::Query& query;
        ~CloseQuery() { query.close(); }
    } closeQuery{Query};
    if (ResultField < 1 || ResultField > Query.fieldCount())
        throw DataSetError(QStringLiteral("A pesquisa não tem a coluna %1 para devolver.").arg(ResultField));

    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    QVariant result;
    if (exec() == QDialog::Accepted && Query.isActive() && !Query.isEmpty()) {
        for (int i = 0; i < Query.fieldCount(); ++i)
            m_results << Query.field(i).value();
        result = m_results.value(ResultField - 1);
    }
    return result;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const {
    return index >= 1 && index <= m_results.size() ? m_results.at(index - 1) : QVariant();
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    guarded(this, [this] { FormShow(this); });
}

void TF_PesquisaGlobal::FormShow(QObject* /*Sender*/) {
    if (WordSearch)
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal::search() {
    SearchBusyCursor busy;
    const QString typed = SearchClauses::asciiUpper(Word_Search->text().trimmed());
    QString pattern;
    if (RadioIniciado->isChecked())
        pattern = typed + QLatin1Char('%');
    else if (RadioFinalizado->isChecked())
        pattern = QLatin1Char('%') + typed;
    else
        pattern = QLatin1Char('%') + typed + QLatin1Char('%');
    Query.close();
    Query.paramByName(QStringLiteral("WordSearch")).setAsString(pattern);
    Query.open();
}

void TF_PesquisaGlobal::B_OKClick(QObject* /*Sender*/) {
    accept();
}

void TF_PesquisaGlobal::B_CancelaClick(QObject* /*Sender*/) {
    reject();
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject* /*Sender*/) {
    if (WordSearch)
        search();
}

void TF_PesquisaGlobal::Pesquisar1Click(QObject* /*Sender*/) {
    B_PesquisaClick(B_Pesquisa);
}

void TF_PesquisaGlobal::Pesquisar2Click(QObject* /*Sender*/) {
    B_PesquisaClick(B_Pesquisa);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal::OK1Click(QObject* /*Sender*/) {
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal::Cancela1Click(QObject* /*Sender*/) {
    B_CancelaClick(B_Cancela);
}

void TF_PesquisaGlobal::DBGrid1DblClick(QObject* /*Sender*/) {
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int Column) {
    const QString field = DBGrid1->fieldNameAt(Column);
    if (field.isEmpty() || DBGrid1->dataSource() == nullptr || DBGrid1->dataSource()->dataSet() != &Query)
        return;
    const ParamList saved = Query.params();
    const QString oldText = Query.sql().text();
    std::optional<QString> failure;
    {
        SearchBusyCursor busy;
        Query.close();
        Query.sql().setText(SearchClauses::reorderedStatement(oldText, field));
        restoreParams(Query.params(), saved);
        try {
            Query.open();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    if (!failure)
        return;
    // The rewriting only knows the statement's first "where" and "order by"; a statement it cannot sort
    // goes back to what it was.
    qWarning().noquote() << "Pesquisa: ordenação recusada:" << *failure;
    MessageBoxes::error(QStringLiteral("Erro no filtro!"));
    {
        SearchBusyCursor busy;
        Query.sql().setText(oldText);
        restoreParams(Query.params(), saved);
        Query.open();
    }
    throw SilentAbort();
}

bool TF_PesquisaGlobal::eventFilter(QObject* watched, QEvent* event) {
    if (watched->isWidgetType() && Panel1->isAncestorOf(static_cast<QWidget*>(watched)) &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        isEnterKey(event)) {
        // Enter in the search panel is its menu's Pesquisar2, not the window's OK1.
        if (event->type() == QEvent::KeyPress)
            guarded(Pesquisar2, [this] { Pesquisar2Click(Pesquisar2); });
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace framework
