#pragma once

#include "platform/widgets/SpeedButton.h"

#include <QAction>
#include <QFrame>
#include <QToolBar>
#include <QVBoxLayout>

namespace framework {

// The white tool-bar strip across the top of the search dialogs, the same look as every framework screen:
// a blank strip above flat text-under-picture buttons and a line under them. The search dialogs are plain
// dialogs without the framework forms' key handling, so they build the strip themselves.
struct SearchToolBarStrip {
    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QToolBar* toolBar = nullptr;
    QFrame* Bevel_Panel = nullptr;
    int buttonWidth = 65;

    // Builds the strip into `layout` (the top of `window`); the tool bar gets `toolBarName`.
    static SearchToolBarStrip build(QWidget* window, QVBoxLayout* layout, const QString& toolBarName,
                                    int buttonWidth) {
        SearchToolBarStrip s;
        s.buttonWidth = buttonWidth;
        s.Panel_ToolBar = whitePanel(window, QStringLiteral("Panel_ToolBar"));
        s.Panel_ToolBar->setFixedHeight(37);
        auto* strip = new QVBoxLayout(s.Panel_ToolBar);
        strip->setContentsMargins(0, 0, 0, 0);
        strip->setSpacing(0);

        s.Panel_TopToolBar = whitePanel(s.Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
        s.Panel_TopToolBar->setFixedHeight(5);
        strip->addWidget(s.Panel_TopToolBar);

        s.toolBar = new QToolBar(s.Panel_ToolBar);
        s.toolBar->setObjectName(toolBarName);
        s.toolBar->setFixedHeight(29);
        s.toolBar->setMovable(false);
        s.toolBar->setFloatable(false);
        s.toolBar->setIconSize(QSize(11, 11));
        s.toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        s.toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
        s.toolBar->setStyleSheet(
            QStringLiteral("QToolBar { background: white; border: none; spacing: 0px; }"));
        s.toolBar->toggleViewAction()->setVisible(false);
        strip->addWidget(s.toolBar);

        s.Bevel_Panel = new QFrame(s.Panel_ToolBar);
        s.Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
        s.Bevel_Panel->setFrameShape(QFrame::HLine);
        s.Bevel_Panel->setFrameShadow(QFrame::Sunken);
        s.Bevel_Panel->setFixedHeight(3);
        strip->addWidget(s.Bevel_Panel);
        layout->addWidget(s.Panel_ToolBar);
        return s;
    }

    // A flat button at the end of the tool bar. Its action is kept so that hiding the button hides its
    // place in the tool bar too.
    platform::widgets::SpeedButton* addButton(const QString& name, const QString& caption,
                                              platform::widgets::SpeedButton::Picture picture) {
        auto* button = new platform::widgets::SpeedButton(caption, toolBar);
        button->setObjectName(name);
        button->setGlyph(platform::widgets::SpeedButton::standardGlyph(picture));
        button->setFixedSize(buttonWidth, 26);
        // A picture above a caption in 26 pixels, as the designs drew them: the stand-in for the designs'
        // 8-point bitmap font is taller, so the caption is sized in pixels and the picture kept small.
        QFont captionFont = button->font();
        captionFont.setPixelSize(10);
        button->setFont(captionFont);
        button->setIconSize(QSize(12, 12));
        toolBar->addWidget(button);
        return button;
    }

    // Shows or hides a button of the tool bar (a widget in a QToolBar is shown through its action).
    void setButtonVisible(QWidget* button, bool visible) const {
        for (QAction* a : toolBar->actions())
            if (toolBar->widgetForAction(a) == button)
                a->setVisible(visible);
    }

    QWidget* addDivider(const QString& name) {
        auto* divider = new QFrame(toolBar);
        divider->setObjectName(name);
        divider->setFrameShape(QFrame::VLine);
        divider->setFrameShadow(QFrame::Sunken);
        divider->setFixedWidth(8);
        toolBar->addWidget(divider);
        return divider;
    }

    QWidget* addGap(const QString& name, int width) {
        auto* gap = new QFrame(toolBar);
        gap->setObjectName(name);
        gap->setFixedWidth(width);
        toolBar->addWidget(gap);
        return gap;
    }

private:
    static QFrame* whitePanel(QWidget* parent, const QString& name) {
        auto* panel = new QFrame(parent);
        panel->setObjectName(name);
        panel->setAutoFillBackground(true);
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, Qt::white);
        panel->setPalette(p);
        return panel;
    }
};

} // namespace framework
