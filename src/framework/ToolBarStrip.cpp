/*
 * Assembles the tool-bar strip from three stacked parts and appends gaps, dividers and buttons to
 * its middle row. All the add methods end in addWidget(), which keeps the row's order. The widgets
 * belong to their Qt parents, so the strip object only points to them and its pointers are valid
 * no longer than the parent window.
 */
#include "ToolBarStrip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace framework {

using platform::widgets::SpeedButton;

// A child widget does not paint its palette's Window colour by itself; without
// setAutoFillBackground() the white would not show.
QFrame* ToolBarStrip::whitePanel(QWidget* parent, const QString& name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, Qt::white);
    panel->setPalette(p);
    return panel;
}

ToolBarStrip::ToolBarStrip(QWidget* parent, const QString& toolBarName, int buttonWidth)
    : m_buttonWidth(buttonWidth) {
    Panel_ToolBar = whitePanel(parent, QStringLiteral("Panel_ToolBar"));
    // The parts below must add up to this height: 5 + 29 + 3 = 37, with no margins or spacing.
    // Changing one part means changing the total.
    Panel_ToolBar->setFixedHeight(37);
    auto* strip = new QVBoxLayout(Panel_ToolBar);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);

    Panel_TopToolBar = whitePanel(Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(5);
    strip->addWidget(Panel_TopToolBar);

    toolBar = whitePanel(Panel_ToolBar, toolBarName);
    toolBar->setFixedHeight(29); // the bottom line overlaps the bar's last pixel
    m_row = new QHBoxLayout(toolBar);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    // This stretch has to stay the last item of the row: it takes the free width and so keeps the
    // widgets packed to the left.
    m_row->addStretch(1);
    strip->addWidget(toolBar);

    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setFixedHeight(3);
    strip->addWidget(Bevel_Panel);
}

// Inserts just before the closing stretch. In an empty row count() is 1, giving index 0; after two
// widgets it is 3, giving index 2. Reparenting hands ownership to toolBar.
void ToolBarStrip::addWidget(QWidget* widget) {
    widget->setParent(toolBar);
    m_row->insertWidget(m_row->count() - 1, widget, 0, Qt::AlignVCenter);
}

QWidget* ToolBarStrip::addGap(const QString& name, int width) {
    auto* gap = new QWidget(toolBar);
    gap->setObjectName(name);
    gap->setFixedWidth(width);
    addWidget(gap);
    return gap;
}

QWidget* ToolBarStrip::addDivider(const QString& name) {
    auto* divider = new QFrame(toolBar);
    divider->setObjectName(name);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setFixedWidth(8);
    addWidget(divider);
    return divider;
}

SpeedButton* ToolBarStrip::addButton(const QString& name, const QString& caption,
                                     SpeedButton::Picture picture) {
    auto* button = new SpeedButton(caption, toolBar);
    button->setObjectName(name);
    button->setGlyph(SpeedButton::standardGlyph(picture));
    // Picture and caption share 26 pixels: no room for the style's own padding.
    button->setIconSize(QSize(12, 12));
    button->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));
    // The size is fixed, so a long caption does not widen the button. Of the 26 pixels in height
    // the picture takes 12, leaving 14 for the caption.
    button->setFixedSize(m_buttonWidth, 26);
    addWidget(button);
    return button;
}

} // namespace framework
