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
    : SearchDialog(parent, QStringLiteral("F_PesquisaGlobal5"), QStringLiteral("Pesquisa "), QSize(540, 438),
                   65, QStringLiteral("&Localizar")) {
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
    addCaseButtons(8, 31, RadioMaiuscula, RadioMinuscula, RadioIdentico);

    Query.afterOpen = [this](platform::db::Query& q) { QueryAfterOpen(q); };
    DBGrid1->setShowGrid(true);

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, DBGrid1);

    Localizar1 = addPanelMenuItem(Word_Search, QStringLiteral("Localizar1"), QStringLiteral("Localizar"));
    Word_Search->installEventFilter(this);

    connect(B_Localiza, &QToolButton::clicked, this,
            [this] { guarded(B_Localiza, [this] { B_LocalizaClick(B_Localiza); }); });
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this] { guarded(Word_Search, [this] { Word_SearchChange(Word_Search); }); });
    connect(Localizar1, &QAction::triggered, this,
            [this] { guarded(Localizar1, [this] { Localizar1Click(Localizar1); }); });
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField) {
    QueryCloser closeQuery(Query);
    openStatement(SearchClauses::framedStatement(SQL, OrderField), ResultField);
    m_resultField = ResultField;

    if (Style == pgWordSearch) {
        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        fillColumnBox(ComboBox1, DefaultField);
        // Selected before the ROWID goes: callers count it among the columns.
        for (int i = ComboBox1->count() - 1; i >= 0; --i)
            if (SearchClauses::isRowId(ComboBox1->itemText(i)))
                ComboBox1->removeItem(i);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        Tag = 1;
    } else {
        B_Localiza->hide();
        Panel1->hide();
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }

    QVariant result;
    if (confirmed())
        result = Query.field(m_resultField - 1).value();
    return result;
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
    searchColumn(ComboBox1, ComboBox2->currentText(), caseMode(RadioMinuscula, RadioIdentico),
                 Word_Search->text());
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
    return SearchDialog::eventFilter(watched, event);
}

} // namespace framework
