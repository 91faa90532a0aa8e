/*
 * Gives a grid one fixed look. The small functions hold the colours and the font, and
 * applyDefault2 feeds them to the palette, the style sheet and, where there is one, the banded
 * header, so that all of them agree.
 */
#include "Default2.h"

#include "BandedHeader.h"
#include "DbGrid.h"

#include <QFont>
#include <QHeaderView>
#include <QPalette>

namespace platform::widgets {

namespace default2 {

// Takes the low byte as red, the next as green and the third as blue.
QColor fromTColor(int bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

QColor contentColor() {
    return Qt::white;
}

QColor evenRowColor() {
    return fromTColor(15593713);
}

QColor selectionColor() {
    // Comes out as R10 G36 B106.
    return fromTColor(6956042);
}

QColor selectionTextColor() {
    return Qt::white;
}

QColor columnHeaderColor() {
    // Comes out as R222 G222 B188.
    return fromTColor(12377822);
}

QColor bandHeaderColor() {
    // Comes out as R212 G208 B200.
    return fromTColor(13160660);
}

int fontPixelSize() {
    return 13;
}

QString fontFamily() {
    return QStringLiteral("Tahoma");
}

} // namespace default2

QString default2StyleSheet() {
    using namespace default2;
    // An arg call fills every place with the lowest number left, so the font family and size reach
    // both rules at once. The last call then fills %3 to %7 in order.
    return QStringLiteral(
               "QTableView { font-family: \"%1\"; font-size: %2px; background-color: %3;"
               " alternate-background-color: %4; selection-background-color: %5;"
               " selection-color: %6; gridline-color: #c0c0c0; }"
               " QHeaderView::section { font-family: \"%1\"; font-size: %2px; background-color: %7;"
               " border: 1px solid #a0a0a0; padding: 1px 3px; }")
        .arg(fontFamily())
        .arg(fontPixelSize())
        .arg(contentColor().name(), evenRowColor().name(), selectionColor().name(),
             selectionTextColor().name(), columnHeaderColor().name());
}

void applyDefault2(DbGrid* grid) {
    using namespace default2;
    if (!grid)
        return;
    QFont font(fontFamily());
    // In pixels, to match the px size in the style sheet.
    font.setPixelSize(fontPixelSize());
    grid->setFont(font);
    grid->setAlternatingRowColors(true);
    // The palette carries the colours for the grid's own painting (cell styler defaults, banded header);
    // the style sheet makes the style draw them whatever platform style is in use.
    QPalette p = grid->palette();
    p.setColor(QPalette::Base, contentColor());
    p.setColor(QPalette::AlternateBase, evenRowColor());
    p.setColor(QPalette::Highlight, selectionColor());
    p.setColor(QPalette::HighlightedText, selectionTextColor());
    p.setColor(QPalette::Button, columnHeaderColor());
    grid->setPalette(p);
    // For a banded header the sheet is cut before " QHeaderView", which leaves only the table
    // rule; the header gets its colours and font by calls instead.
    if (auto* banded = qobject_cast<BandedHeader*>(grid->horizontalHeader())) {
        banded->setBandColor(bandHeaderColor());
        banded->setColumnColor(columnHeaderColor());
        banded->setFont(font);
        // A style sheet on the header would take its painting away from the band drawing.
        grid->setStyleSheet(default2StyleSheet().section(QStringLiteral(" QHeaderView"), 0, 0));
    } else {
        grid->setStyleSheet(default2StyleSheet());
    }
}

} // namespace platform::widgets
