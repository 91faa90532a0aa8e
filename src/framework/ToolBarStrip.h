#pragma once

#include "platform/widgets/SpeedButton.h"

#include <QString>

class QFrame;
class QHBoxLayout;
class QWidget;

namespace framework {

// The white tool-bar strip across the top of every framework window, forms and search dialogs alike:
// Panel_ToolBar (37 high) holding a blank strip Panel_TopToolBar (5), the row of buttons (29) and the bottom
// line Bevel_Panel (3). The row is a plain panel rather than a QToolBar, so a screen hides a button with
// hide() and the next one takes its place.
class ToolBarStrip {
public:
    // Builds the strip as a child of `parent`; the caller puts Panel_ToolBar where the window wants it.
    // `buttonWidth` is the width of the strip's command buttons (65, or 76 in the older dialogs).
    ToolBarStrip(QWidget* parent, const QString& toolBarName, int buttonWidth = 65);

    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    QFrame* toolBar;
    QFrame* Bevel_Panel;

    // Puts `widget` at the right end of the row.
    void addWidget(QWidget* widget);
    // A fixed gap of `width` pixels.
    QWidget* addGap(const QString& name, int width);
    // A thin vertical divider between groups of buttons.
    QWidget* addDivider(const QString& name);
    // A flat command button, its caption under its picture, at the right end of the row.
    platform::widgets::SpeedButton* addButton(const QString& name, const QString& caption,
                                              platform::widgets::SpeedButton::Picture picture);

    // A white panel without a frame, as the strip's parts are.
    static QFrame* whitePanel(QWidget* parent, const QString& name);

private:
    QHBoxLayout* m_row;
    int m_buttonWidth;
};

} // namespace framework
