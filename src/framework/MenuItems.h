#pragma once

#include <QKeySequence>
#include <QString>

class QAbstractButton;
class QAction;
class QMenu;
class QWidget;

namespace framework {

// Builds the items of the framework's pop-up menus and ties a command's menu item to its button.
class MenuItems {
public:
    // A named item at the end of `menu`, with its short-cut when one is given.
    static QAction* add(QMenu* menu, const QString& name, const QString& caption,
                        const QKeySequence& shortcut = {});
    // A named separator line at the end of `menu`.
    static QAction* separator(QMenu* menu, const QString& name);
    // One command, two faces: choosing `item` (or pressing its short-cut) presses `button`, so a disabled
    // button makes its item do nothing and the button's handler is the command's only action.
    static void attach(QAction* item, QAbstractButton* button);
    // Shows `menu` where `holder` is right-clicked.
    static void popupOn(QWidget* holder, QMenu* menu);
};

} // namespace framework
