/*
 * Runs a lookup: the user narrows a list by typed text, picks a record and gets its values back.
 * Open fills the list, waits for confirmed(), and copies the current record into m_results, from
 * which GetResults answers later without the query. Searching and sorting by a title both close,
 * change and reopen the same Query. The WordSearch flag decides whether the search panel is used;
 * when it is on, the statement must have a parameter also named WordSearch.
 */
#include "TF_PesquisaGlobal.h"

#include "framework/SearchBusyCursor.h"
#include "framework/SearchClauses.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/SilentAbort.h"
#include "platform/widgets/SpeedButton.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtDebug>
#include <optional>

namespace framework {

using platform::db::ParamList;
using platform::widgets::DbGrid;
using platform::widgets::guarded;
using platform::widgets::MessageBoxes;
using platform::widgets::SilentAbort;
using platform::widgets::SpeedButton;
using Picture = platform::widgets::SpeedButton::Picture;

namespace {

// Puts the values (and kinds) of `saved` back into the parameters of the same names.
void restoreParams(ParamList& params, const ParamList& saved) {
    // Matching is by name, not position, because the target belongs to a statement whose text has
    // been replaced; a saved name it lacks is skipped.
    for (int i = 0; i < saved.count(); ++i)
        if (platform::db::Param* p = params.find(saved.at(i).name()))
            p->setValue(saved.at(i).value(), saved.at(i).kind());
}

} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent)
    : SearchDialog(parent, QStringLiteral("F_PesquisaGlobal"), QStringLiteral("Pesquisa"), QSize(426, 336),
                   76, QStringLiteral("&Pesquisar")) {
    // Result fields count from 1, so by default Open returns the first column.
    ResultField = 1;

    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 5, 100, 17);
    const auto mode = [this](const QString& name, const QString& caption, const QString& hint,
                             const QRect& place) {
        auto* r = new QRadioButton(caption, Panel1);
        r->setObjectName(name);
        r->setToolTip(hint);
        r->setGeometry(place);
        return r;
    };
    RadioConteudo =
        mode(QStringLiteral("RadioConteudo"), QStringLiteral("Conteúdo"),
             QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"), QRect(108, 5, 85, 17));
    RadioIniciado =
        mode(QStringLiteral("RadioIniciado"), QStringLiteral("Iniciado por"),
             QStringLiteral("Considera o início do campo para executar a pesquisa"), QRect(195, 5, 95, 17));
    RadioFinalizado =
        mode(QStringLiteral("RadioFinalizado"), QStringLiteral("Finalizado por"),
             QStringLiteral("Considera o final do campo para executar a pesquisa"), QRect(292, 5, 110, 17));
    // The three buttons share Panel1 as parent, so Qt keeps them mutually exclusive and checking
    // one is enough to set the mode.
    RadioConteudo->setChecked(true);
    Word_Search = new QLineEdit(QStringLiteral("%"), Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setGeometry(8, 27, 320, 21);
    B_Pesquisa = new SpeedButton(QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setGlyph(SpeedButton::standardGlyph(Picture::Search));
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    B_Pesquisa->setGeometry(334, 25, 84, 25);

    setTabOrder(Word_Search, RadioConteudo);
    setTabOrder(RadioConteudo, DBGrid1);

    // Enter in the search panel is its menu's Pesquisar2 (eventFilter), not the window's OK1.
    Pesquisar2 = addPanelMenuItem(Panel1, QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"));
    // Key events go first to the widget that has the focus, so each input is watched itself rather
    // than the panel around it.
    for (QWidget* w : {static_cast<QWidget*>(Word_Search), static_cast<QWidget*>(RadioConteudo),
                       static_cast<QWidget*>(RadioIniciado), static_cast<QWidget*>(RadioFinalizado)})
        w->installEventFilter(this);

    connect(B_Pesquisa, &QToolButton::clicked, this,
            [this] { guarded(B_Pesquisa, [this] { B_PesquisaClick(B_Pesquisa); }); });
    connect(Pesquisar2, &QAction::triggered, this,
            [this] { guarded(Pesquisar2, [this] { Pesquisar2Click(Pesquisar2); }); });
}

QVariant TF_PesquisaGlobal::Open() {
    // Cleared first, so that after a cancelled or failed lookup GetResults cannot hand out the
    // record of an earlier one.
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
    QueryCloser closeQuery(Query);
    checkResultField(ResultField);
    centreOnScreen();

    QVariant result;
    if (confirmed()) {
        for (int i = 0; i < Query.fieldCount(); ++i)
            m_results << Query.field(i).value();
        // ResultField 1 reads index 0. An index outside the list gives an invalid QVariant, which
        // is also what a cancelled lookup returns.
        result = m_results.value(ResultField - 1);
    }
    return result;
}

// Takes the same 1-based numbers as ResultField: with three fields copied, 1 to 3 answer a value,
// while 0 and 4 give an invalid QVariant.
QVariant TF_PesquisaGlobal::GetResults(int index) const {
    return index >= 1 && index <= m_results.size() ? m_results.at(index - 1) : QVariant();
}

void TF_PesquisaGlobal::FormShow(QObject* /*Sender*/) {
    if (WordSearch)
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

// Places the wildcard according to the chosen mode, after trimming the typed text: " 12 " becomes
// "12%" for Iniciado, "%12" for Finalizado and "%12%" for Conteúdo. The query is closed before its
// parameter changes and reopened to run with the new value.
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

void TF_PesquisaGlobal::B_PesquisaClick(QObject* /*Sender*/) {
    if (WordSearch)
        search();
}

void TF_PesquisaGlobal::Pesquisar1Click(QObject* /*Sender*/) {
    B_PesquisaClick(B_Pesquisa);
}

void TF_PesquisaGlobal::Pesquisar2Click(QObject* /*Sender*/) {
    // The search comes before the focus change, so if it throws the focus stays in the panel.
    // Unlike the button, this path leaves the user in the list, ready to choose.
    B_PesquisaClick(B_Pesquisa);
    DBGrid1->setFocus();
}

// Sorts the list by the clicked column by rewriting the statement and running it again, with the
// current search values kept. Titles without a field, or a grid attached to another dataset, are
// ignored.
void TF_PesquisaGlobal::DBGrid1TitleClick(int Column) {
    const QString field = DBGrid1->fieldNameAt(Column);
    if (field.isEmpty() || DBGrid1->dataSource() == nullptr || DBGrid1->dataSource()->dataSet() != &Query)
        return;
    // Both copies are taken before the text is replaced: the values fill the reordered statement,
    // and the two together bring back the old one if that is refused.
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
            // The text is copied out because the exception ends with this handler, and the message
            // box has to wait until the busy cursor's block is left.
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
    // Thrown only once the previous list is open again, so callers do not carry on as if the sort
    // had worked.
    throw SilentAbort();
}

// Handles Enter for the panel's inputs. Accepting ShortcutOverride tells Qt to deliver the key as
// an ordinary press instead of firing a window shortcut; the KeyPress that follows does the
// search. Searching on KeyPress alone keeps one press from running the query twice. Other keys and
// widgets go to the base class.
bool TF_PesquisaGlobal::eventFilter(QObject* watched, QEvent* event) {
    if (watched->isWidgetType() && Panel1->isAncestorOf(static_cast<QWidget*>(watched)) &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        isEnterKey(event)) {
        if (event->type() == QEvent::KeyPress)
            guarded(Pesquisar2, [this] { Pesquisar2Click(Pesquisar2); });
        event->accept();
        return true;
    }
    return SearchDialog::eventFilter(watched, event);
}

} // namespace framework
