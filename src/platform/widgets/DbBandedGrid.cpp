#include "DbBandedGrid.h"

#include "BandedHeader.h"
#include "DbGridModel.h"

#include <QResizeEvent>
#include <QScrollBar>

namespace platform::widgets {

DbBandedGrid::DbBandedGrid(QWidget* parent) : DbGrid(parent), m_header(new BandedHeader(this)) {
    setHorizontalHeader(m_header);
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int column) { emit titleClicked(column); });
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    m_baseWidths.clear();
    for (int i = 0; i < columns.size(); ++i) {
        setColumnHidden(i, !columns[i].visible);
        m_baseWidths << (columns[i].width > 0 ? columns[i].width : fitWidth(i));
    }
    fitColumns();
}

void DbBandedGrid::fitColumns() {
    // Columns share the view's width in proportion to their own widths, so no horizontal scrolling.
    const int available = viewport()->width();
    int total = 0;
    for (int i = 0; i < m_baseWidths.size(); ++i)
        if (!isColumnHidden(i))
            total += m_baseWidths[i];
    if (total <= 0 || available <= 0)
        return;
    int used = 0;
    int last = -1;
    for (int i = 0; i < m_baseWidths.size(); ++i) {
        if (isColumnHidden(i))
            continue;
        const int w = std::max(20, int(qint64(m_baseWidths[i]) * available / total));
        setColumnWidth(i, w);
        used += w;
        last = i;
    }
    if (last >= 0 && used != available)
        setColumnWidth(last, std::max(20, columnWidth(last) + available - used));
}

void DbBandedGrid::resizeEvent(QResizeEvent* event) {
    DbGrid::resizeEvent(event);
    fitColumns();
}

} // namespace platform::widgets
