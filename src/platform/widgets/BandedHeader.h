#pragma once

#include "GridColumn.h"

#include <QColor>
#include <QHeaderView>
#include <QList>

namespace platform::widgets {

// A horizontal header with two rows: band captions above the column captions they span.
class BandedHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit BandedHeader(QWidget* parent = nullptr);

    void setBands(const QList<GridBand>& bands);
    const QList<GridBand>& bands() const { return m_bands; }

    // The band that holds a logical column (-1 when none).
    int bandOfColumn(int logicalColumn) const;
    // Where a band's caption is drawn, in the header's coordinates.
    QRect bandRect(int band) const;
    int bandRowHeight() const;

    // Where a column's caption is written, in the header's coordinates: the lower row of its section less
    // the side margins and, when the section shows it, the sort arrow.
    QRect captionRect(int logicalColumn) const;
    // Where a band's caption is written.
    QRect bandCaptionRect(int band) const;
    // The narrowest section that shows the whole caption of a column, with room for its sort arrow, and
    // the narrowest span that shows a band's caption.
    int captionWidth(int logicalColumn) const;
    int bandCaptionWidth(int band) const;

    QColor bandColor() const { return m_bandColor; }
    QColor columnColor() const { return m_columnColor; }
    void setBandColor(const QColor& color) { m_bandColor = color; }
    void setColumnColor(const QColor& color) { m_columnColor = color; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The caption's part of a section's rectangle.
    QRect captionArea(const QRect& section, int logicalColumn) const;
    QString caption(int logicalColumn) const;

    static constexpr int kMargin = 4;
    static constexpr int kArrowHalf = 4;
    static constexpr int kArrowRoom = 2 * kArrowHalf + 2;

    QList<GridBand> m_bands;
    QColor m_bandColor;
    QColor m_columnColor;
};

} // namespace platform::widgets
