#include "MenuItems.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QMenu>

namespace framework {

QAction* MenuItems::add(QMenu* menu, const QString& name, const QString& caption,
                        const QKeySequence& shortcut) {
    auto* action = new QAction(caption, menu);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    menu->addAction(action);
    return action;
}

QAction* MenuItems::separator(QMenu* menu, const QString& name) {
    QAction* action = menu->addSeparator();
    action->setObjectName(name);
    return action;
}

void MenuItems::attach(QAction* item, QAbstractButton* button) {
    // The button's own clicked handler runs (and reports its errors) as for a press with the mouse.
    QObject::connect(item, &QAction::triggered, button, [button] { button->click(); });
}

void MenuItems::popupOn(QWidget* holder, QMenu* menu) {
    holder->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(holder, &QWidget::customContextMenuRequested, menu, [holder, menu](const QPoint& at) {
        // A scrolling view reports the point in its viewport.
        const auto* view = qobject_cast<QAbstractScrollArea*>(holder);
        menu->popup(view ? view->viewport()->mapToGlobal(at) : holder->mapToGlobal(at));
    });
}

} // namespace framework
