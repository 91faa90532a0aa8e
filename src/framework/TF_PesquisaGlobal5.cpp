#include "TF_PesquisaGlobal5.h"

#include "framework/ToolBarStrip.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/SilentAbort.h"
#include "platform/widgets/SpeedButton.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

namespace framework {

using platform::widgets::guarded;
using platform::widgets::SilentAbort;
using Picture = platform::widgets::SpeedButton::Picture;

const QStringList TF_PesquisaGlobal5::operatorItems{
    QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
    QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
    QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : ColumnSearchDialog(parent, QStringLiteral("F_PesquisaGlobal5"), QStringLiteral("Pesquisa "),
                         QSize(540, 438), 65, QStringLiteral("&Localizar"), operatorItems,
                         {8, 150, 90, 272}) {
    move(209, 128);

    ToolButton2 = strip().addDivider(QStringLiteral("ToolButton2"));
    Panel2 = strip().addGap(QStringLiteral("Panel2"), 1);
    B_Localiza =
        strip().addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), Picture::Search);
    // The hint exists but is not shown (eventFilter swallows its tool tip).
    B_Localiza->setHint(QStringLiteral("Localiza um registro"));
    B_Localiza->installEventFilter(this);
    B_Localiza->setEnabled(false);
    B_Tabela = strip().addButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), Picture::View);
    B_Tabela->hide();

    Query.afterOpen = [this](platform::db::Query& q) { QueryAfterOpen(q); };
    DBGrid1->setShowGrid(true);

    Localizar1 = addPanelMenuItem(Word_Search, QStringLiteral("Localizar1"), QStringLiteral("Localizar"));
    Word_Search->installEventFilter(this);

    connect(B_Localiza, &QToolButton::clicked, this,
            [this] { guarded(B_Localiza, [this] { B_LocalizaClick(B_Localiza); }); });
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this] { guarded(Word_Search, [this] { Word_SearchChange(Word_Search); }); });
    connect(Localizar1, &QAction::triggered, this,
            [this] { guarded(Localizar1, [this] { Localizar1Click(Localizar1); }); });
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int resultColumn, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField) {
    QueryCloser closeQuery(Query);
    openLookup(SQL, resultColumn, OrderField);
    applyStyle(Style, DefaultField, DefaultOperator);
    B_Localiza->setVisible(Style == pgWordSearch);
    // The ROWID goes after the default column is chosen: callers count it among the columns.
    for (int i = ComboBox1->count() - 1; i >= 0 && Style == pgWordSearch; --i)
        if (SearchClauses::isRowId(ComboBox1->itemText(i)))
            ComboBox1->removeItem(i);
    return result();
}

void TF_PesquisaGlobal5::FormShow(QObject* /*Sender*/) {
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject* /*Sender*/) {
    searchTypedText();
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

void TF_PesquisaGlobal5::Word_SearchChange(QObject* /*Sender*/) {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::Pesquisar1Click(QObject* /*Sender*/) {
    // F3 searches even when the button is disabled (an empty box).
    B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal5::Localizar1Click(QObject* /*Sender*/) {
    // Runs even with an empty box and the button disabled; a search with several rows stops silently
    // before the focus moves.
    B_LocalizaClick(B_Localiza);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::QueryAfterOpen(platform::db::Query& DataSet) {
    for (platform::db::Field* field : DataSet.fieldList()) {
        if (!SearchClauses::isRowId(field->fieldName()))
            continue;
        // Hidden in the grid now, and left out whenever the grid rebuilds its columns from the fields.
        field->setVisible(false);
        const int column = DBGrid1->columnOfField(field->fieldName());
        if (column >= 0)
            DBGrid1->setColumnHidden(column, true);
    }
}

bool TF_PesquisaGlobal5::eventFilter(QObject* watched, QEvent* event) {
    if (watched == B_Localiza && event->type() == QEvent::ToolTip)
        return true;
    if (watched == Word_Search &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        isEnterKey(event)) {
        // The box's own menu comes before the window's: Enter here searches instead of confirming.
        if (event->type() == QEvent::KeyPress)
            guarded(Localizar1, [this] { Localizar1Click(Localizar1); });
        event->accept();
        return true;
    }
    return ColumnSearchDialog::eventFilter(watched, event);
}

} // namespace framework
