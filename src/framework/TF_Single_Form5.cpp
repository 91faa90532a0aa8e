#include "TF_Single_Form5.h"

#include "MenuItems.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/SpeedButton.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace framework {

using platform::widgets::guarded;
using platform::widgets::SpeedButton;

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setBorderStyle(BorderStyle::Sizeable);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Text, Qt::black);
    setPalette(p);

    B_Sair =
        addToolBarButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), int(SpeedButton::Picture::Close));
    B_Sair->setHint(QStringLiteral("Fechar a tela"));

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = MenuItems::add(PopupMenu3, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                           QKeySequence(Qt::Key_Escape));
    addAction(Sair1); // the short-cut works without the menu open
    MenuItems::popupOn(this, PopupMenu3);

    connect(B_Sair, &QAbstractButton::clicked, this,
            [this] { guarded(this, [this] { B_SairClick(B_Sair); }); });
    // Esc and the menu item press B_Sair, so any close confirmation of the screen runs.
    MenuItems::attach(Sair1, B_Sair);
    OnKeyPress = [this](QObject* Sender, QChar& Key) { FormKeyPress(Sender, Key); };
}

void TF_Single_Form5::FormCreate(QObject*) {
    // Whatever the caller left in the queue (a repaint of the screen underneath) is handled before this one
    // goes on.
    QApplication::processEvents();
}

void TF_Single_Form5::FormKeyPress(QObject*, QChar& Key) {
    applyEnterRule(Key, true);
}

void TF_Single_Form5::B_SairClick(QObject*) {
    close();
}

} // namespace framework
