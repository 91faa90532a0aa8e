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
    QList<GridBand> m_bands;
    QColor m_bandColor;
    QColor m_columnColor;
};

} // namespace platform::widgets
