/*
 * Draws and measures a horizontal header whose upper row carries band captions. A band stores only
 * a column count, so bands claim consecutive logical columns from 0 and their order in the list
 * decides which ones. The base class paints the sections, with paintSection() filling just the
 * lower row, and paintEvent() then lays the bands over the top. Painting and the rectangles given
 * to callers go through the same geometry methods, so they agree.
 */
#include "BandedHeader.h"

#include "Default2.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform::widgets {

BandedHeader::BandedHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_bandColor(default2::bandHeaderColor()),
      m_columnColor(default2::columnHeaderColor()) {
    // A plain QHeaderView is not clickable by default, and sectionClicked, which DbBandedGrid
    // forwards, is emitted only for clickable sections.
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void BandedHeader::setBands(const QList<GridBand>& bands) {
    m_bands = bands;
    // sizeHint() depends on whether there are bands, so layouts must ask for it again; painting
    // happens on the viewport, hence the separate update.
    updateGeometry();
    viewport()->update();
}

int BandedHeader::bandOfColumn(int logicalColumn) const {
    int first = 0;
    // With bands of 2 and 3 columns, column 3 fails 3 < 2, first becomes 2, and 3 < 5 gives band
    // 1; column 5 belongs to none.
    for (int b = 0; b < m_bands.size(); ++b) {
        if (logicalColumn >= first && logicalColumn < first + m_bands[b].columnCount)
            return b;
        first += m_bands[b].columnCount;
    }
    return -1;
}

int BandedHeader::bandRowHeight() const {
    // Zero without bands, which collapses the upper row wherever this height is used as an offset.
    return m_bands.isEmpty() ? 0 : fontMetrics().height() + 6;
}

QRect BandedHeader::bandRect(int band) const {
    if (band < 0 || band >= m_bands.size())
        return {};
    int first = 0;
    for (int b = 0; b < band; ++b)
        first += m_bands[b].columnCount;
    // These start crossed and stay so when the band has no shown column, which yields the null
    // rectangle below.
    int left = INT_MAX;
    int right = INT_MIN;
    for (int c = first; c < first + m_bands[band].columnCount && c < count(); ++c) {
        if (isSectionHidden(c))
            continue;
        const int x = sectionViewportPosition(c);
        left = std::min(left, x);
        // QRect corners are inclusive: a section at 100 that is 50 wide ends at 149.
        right = std::max(right, x + sectionSize(c) - 1);
    }
    if (left > right)
        return {};
    return QRect(QPoint(left, 0), QPoint(right, bandRowHeight() - 1));
}

QString BandedHeader::caption(int logicalColumn) const {
    return model() ? model()->headerData(logicalColumn, orientation()).toString() : QString();
}

QRect BandedHeader::captionArea(const QRect& section, int logicalColumn) const {
    // A section from x 0 to 99 leaves 4 to 95 for the caption, or 4 to 85 when it shows the sort
    // arrow.
    QRect r = section.adjusted(kMargin, bandRowHeight(), -kMargin, 0);
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalColumn)
        r.setRight(r.right() - kArrowRoom);
    return r;
}

QRect BandedHeader::captionRect(int logicalColumn) const {
    if (logicalColumn < 0 || logicalColumn >= count() || isSectionHidden(logicalColumn))
        return {};
    return captionArea(QRect(sectionViewportPosition(logicalColumn), 0, sectionSize(logicalColumn), height()),
                       logicalColumn);
}

QRect BandedHeader::bandCaptionRect(int band) const {
    const QRect r = bandRect(band);
    return r.isEmpty() ? r : r.adjusted(kMargin, 0, -kMargin, 0);
}

int BandedHeader::captionWidth(int logicalColumn) const {
    // Arrow room counts even for unsorted columns, so sorting by one does not cut a caption that
    // fitted: 60 pixels of text ask for 78.
    return fontMetrics().horizontalAdvance(caption(logicalColumn)) + 2 * kMargin + kArrowRoom;
}

int BandedHeader::bandCaptionWidth(int band) const {
    if (band < 0 || band >= m_bands.size() || m_bands[band].caption.isEmpty())
        return 0;
    return fontMetrics().horizontalAdvance(m_bands[band].caption) + 2 * kMargin;
}

QSize BandedHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    s.setHeight(std::max(s.height(), fontMetrics().height() + 8) + bandRowHeight());
    return s;
}

void BandedHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // The column caption takes the lower row; the band row above is painted over the sections.
    QRect r = rect;
    r.setTop(rect.top() + bandRowHeight());
    painter->save();
    painter->fillRect(r, m_columnColor);
    painter->setPen(palette().color(QPalette::Dark));
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->setPen(palette().color(QPalette::Light));
    painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.topLeft(), r.bottomLeft());

    const QRect textRect = captionArea(rect, logicalIndex);
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex) {
        // A small triangle at the right: up for ascending, down for descending.
        const int h = kArrowHalf;
        // For a caption area ending at 85 the centre is 91, so the arrow covers 87 to 95 and keeps
        // the section's margin of 4.
        const QPoint c(textRect.right() + kArrowRoom - h, r.center().y());
        QPolygon arrow;
        if (sortIndicatorOrder() == Qt::AscendingOrder)
            arrow << QPoint(c.x() - h, c.y() + h / 2) << QPoint(c.x() + h, c.y() + h / 2)
                  << QPoint(c.x(), c.y() - h / 2);
        else
            arrow << QPoint(c.x() - h, c.y() - h / 2) << QPoint(c.x() + h, c.y() - h / 2)
                  << QPoint(c.x(), c.y() + h / 2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::ButtonText));
        painter->drawPolygon(arrow);
    }
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->setFont(font());
    const QVariant alignment =
        model() ? model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole) : QVariant();
    // Just the horizontal part of the model's alignment is taken; the caption is centred
    // vertically in its row whatever the model says.
    const Qt::Alignment horizontal =
        alignment.isValid() ? alignment.value<Qt::Alignment>() & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
    painter->drawText(textRect, int(horizontal | Qt::AlignVCenter),
                      fontMetrics().elidedText(caption(logicalIndex), Qt::ElideRight, textRect.width()));
    painter->restore();
}

void BandedHeader::paintEvent(QPaintEvent* event) {
    // This comes first because the sections would cover bands drawn earlier, and the base's
    // painter must have ended before another opens on the viewport.
    QHeaderView::paintEvent(event);
    if (m_bands.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setFont(font());
    for (int b = 0; b < m_bands.size(); ++b) {
        const QRect r = bandRect(b);
        if (r.isEmpty())
            continue;
        painter.fillRect(r, m_bandColor);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(r.topRight(), r.bottomRight());
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.setPen(palette().color(QPalette::ButtonText));
        const QRect text = bandCaptionRect(b);
        painter.drawText(text, Qt::AlignCenter,
                         fontMetrics().elidedText(m_bands[b].caption, Qt::ElideRight, text.width()));
    }
}

void BandedHeader::mousePressEvent(QMouseEvent* event) {
    // The band row is a caption only: clicking it neither sorts nor selects a column.
    if (event->position().y() < bandRowHeight()) {
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void BandedHeader::mouseReleaseEvent(QMouseEvent* event) {
    // The base class emits sectionClicked on release, so this needs the same test as the press.
    if (event->position().y() < bandRowHeight()) {
        event->accept();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

} // namespace platform::widgets
