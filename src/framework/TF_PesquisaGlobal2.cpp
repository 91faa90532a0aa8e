#include "TF_PesquisaGlobal2.h"

#include "platform/widgets/Application.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/SpeedButton.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>

namespace framework {

using platform::widgets::guarded;
using platform::widgets::SpeedButton;
using Picture = platform::widgets::SpeedButton::Picture;

const QStringList TF_PesquisaGlobal2::operatorItems{
    QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
    QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
    QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : ColumnSearchDialog(parent, QStringLiteral("F_PesquisaGlobal2"), QStringLiteral("Pesquisa"),
                         QSize(705, 440), 76, QStringLiteral("&Pesquisar"), operatorItems,
                         {90, 180, 95, 322}) {
    B_Pesquisa = new SpeedButton(QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setGlyph(SpeedButton::standardGlyph(Picture::Search));
    B_Pesquisa->setGeometry(6, 4, 76, 44);

    Localizar1 = addPanelMenuItem(Panel1, QStringLiteral("Localizar1"), QStringLiteral("&Localizar"));

    // Key preview: the window sees the keys of the search panel and of the grid first.
    for (QWidget* w : {static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(ComboBox2),
                       static_cast<QWidget*>(Word_Search), static_cast<QWidget*>(RadioMaiuscula),
                       static_cast<QWidget*>(RadioMinuscula), static_cast<QWidget*>(RadioIdentico),
                       static_cast<QWidget*>(DBGrid1)})
        w->installEventFilter(this);

    connect(B_Pesquisa, &QToolButton::clicked, this,
            [this] { guarded(B_Pesquisa, [this] { B_PesquisaClick(B_Pesquisa); }); });
    connect(Localizar1, &QAction::triggered, this,
            [this] { guarded(Localizar1, [this] { Localizar1Click(Localizar1); }); });
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int resultColumn, int DefaultField, int DefaultOperator,
                                  pgStyle Style) {
    QueryCloser closeQuery(Query);
    openLookup(SQL, resultColumn);
    applyStyle(Style, DefaultField, DefaultOperator);
    centreOnScreen();
    return result();
}

void TF_PesquisaGlobal2::FormShow(QObject* /*Sender*/) {
    // The search box when it can take the focus (the panel is shown), the list otherwise.
    if (Panel1->isVisible() && Word_Search->isEnabled()) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject* /*Sender*/) {
    searchTypedText();
}

void TF_PesquisaGlobal2::Pesquisar1Click(QObject* /*Sender*/) {
    B_PesquisaClick(B_Pesquisa);
}

void TF_PesquisaGlobal2::Localizar1Click(QObject* /*Sender*/) {
    B_PesquisaClick(B_Pesquisa);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::DBGrid1KeyPress(QObject* /*Sender*/, QChar& Key) {
    if (Key.unicode() == 13) {
        Key = QChar();
        B_OKClick(B_OK);
    }
}

bool TF_PesquisaGlobal2::eventFilter(QObject* watched, QEvent* event) {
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
    return ColumnSearchDialog::eventFilter(watched, event);
}

} // namespace framework
