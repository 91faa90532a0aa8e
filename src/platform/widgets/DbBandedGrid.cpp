/*
 * Sizes the columns of a grid with a banded header. applyColumnLayout() records each column's own
 * width in m_baseWidths, and fitColumns() derives the widths on screen from those and from
 * captionWidths(). Fitting leaves the base widths untouched, so a resize, a font change or a
 * switch of auto width can run it again without earlier results building up.
 */
#include "DbBandedGrid.h"

#include "BandedHeader.h"
#include "DbGridModel.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

namespace platform::widgets {

DbBandedGrid::DbBandedGrid(QWidget* parent) : DbGrid(parent), m_header(new BandedHeader(this)) {
    setHorizontalHeader(m_header);
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int column) { emit titleClicked(column); });
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void DbBandedGrid::setColumnAutoWidth(bool on) {
    m_autoWidth = on;
    fitColumns();
}

void DbBandedGrid::setBands(const QList<GridBand>& bands) {
    m_header->setBands(bands);
    // The header's height changed: the view lays its viewport out again.
    updateGeometries();
}

QList<GridBand> DbBandedGrid::bands() const {
    return m_header->bands();
}

void DbBandedGrid::applyColumnLayout() {
    const QList<GridColumn>& columns = gridModel()->effectiveColumns();
    // Hidden columns get an entry too, so that a position in this list is the column's logical
    // index.
    m_baseWidths.clear();
    for (int i = 0; i < columns.size(); ++i) {
        setColumnHidden(i, !columns[i].visible);
        m_baseWidths << (columns[i].width > 0 ? columns[i].width : fitWidth(i));
    }
    fitColumns();
}

QList<int> DbBandedGrid::captionWidths() const {
    QList<int> widths;
    for (int i = 0; i < m_baseWidths.size(); ++i)
        widths << (isColumnHidden(i) ? 0 : std::max(kNarrowest, m_header->captionWidth(i)));
    // A band narrower than its caption gives the difference to its last shown column.
    const QList<GridBand>& bands = m_header->bands();
    int first = 0;
    for (int b = 0; b < bands.size(); ++b) {
        int span = 0;
        int last = -1;
        for (int c = first; c < first + bands[b].columnCount && c < widths.size(); ++c) {
            if (isColumnHidden(c))
                continue;
            span += widths[c];
            last = c;
        }
        // Columns of 50 and 60 under a caption that needs 140 become 50 and 90.
        if (last >= 0 && span < m_header->bandCaptionWidth(b))
            widths[last] += m_header->bandCaptionWidth(b) - span;
        first += bands[b].columnCount;
    }
    return widths;
}

int DbBandedGrid::declaredWidth(int column) const {
    if (!m_autoWidth || column < 0 || column >= m_baseWidths.size())
        return DbGrid::declaredWidth(column);
    return std::max(m_baseWidths[column], captionWidths().value(column));
}

void DbBandedGrid::fitColumns() {
    const QList<int> narrowest = captionWidths();
    QList<int> widths;
    for (int i = 0; i < m_baseWidths.size(); ++i)
        widths << std::max(m_baseWidths[i], narrowest[i]);
    const int available = viewport()->width();
    if (m_autoWidth && available > 0) {
        // Columns share the view's width in proportion to their own widths; one whose share would cut its
        // caption keeps the caption's width and the others share the rest. When the captions alone need
        // more than the view, every column keeps its caption's width and the view scrolls.
        QList<bool> atCaption(m_baseWidths.size(), false);
        // Each repeat fixes at least one more column at its caption and none is released, so the
        // loop ends. With a view of 300, own widths 100, 100 and 400 and captions of 80, the first
        // pass gives 50, 50 and 200; the first two are fixed at 80 and the third then takes the
        // 140 left.
        for (bool again = true; again;) {
            again = false;
            int room = available;
            qint64 total = 0;
            for (int i = 0; i < m_baseWidths.size(); ++i) {
                if (isColumnHidden(i))
                    continue;
                if (atCaption[i])
                    room -= narrowest[i];
                else
                    total += m_baseWidths[i];
            }
            // Zero when every shown column is fixed at its caption, or none is shown; stopping
            // here also avoids a division by zero.
            if (total <= 0)
                break;
            int used = 0;
            int last = -1;
            for (int i = 0; i < m_baseWidths.size(); ++i) {
                if (isColumnHidden(i) || atCaption[i])
                    continue;
                // The product is taken in 64 bits. Room below zero counts as zero, so the columns
                // still sharing fall under their captions and get fixed as well.
                widths[i] = int(qint64(m_baseWidths[i]) * std::max(0, room) / total);
                if (widths[i] < narrowest[i]) {
                    atCaption[i] = true;
                    again = true;
                }
                used += widths[i];
                last = i;
            }
            if (again) {
                // The next pass skips fixed columns, so their widths must be final now.
                for (int i = 0; i < m_baseWidths.size(); ++i)
                    if (atCaption[i])
                        widths[i] = narrowest[i];
                continue;
            }
            // Three equal columns in 100 pixels get 33 each, and the last one takes the pixel left
            // over.
            if (last >= 0)
                widths[last] += std::max(0, room - used); // the rounding's remainder
        }
    }
    for (int i = 0; i < widths.size(); ++i)
        if (!isColumnHidden(i))
            setColumnWidth(i, std::max(kNarrowest, widths[i]));
}

void DbBandedGrid::resizeEvent(QResizeEvent* event) {
    DbGrid::resizeEvent(event);
    fitColumns();
}

void DbBandedGrid::changeEvent(QEvent* event) {
    DbGrid::changeEvent(event);
    // The captions' widths follow the font.
    if (event->type() == QEvent::FontChange)
        fitColumns();
}

} // namespace platform::widgets
