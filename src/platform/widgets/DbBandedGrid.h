#pragma once

#include "DbGrid.h"

namespace platform::widgets {

class BandedHeader;

// The banded table view: a record grid whose header groups columns under band captions, columns sized to
// fit the view.
class DbBandedGrid : public DbGrid {
    Q_OBJECT
public:
    explicit DbBandedGrid(QWidget* parent = nullptr);

    void setBands(const QList<GridBand>& bands);
    QList<GridBand> bands() const;
    BandedHeader* bandedHeader() const { return m_header; }

protected:
    void applyColumnLayout() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumns();

    BandedHeader* m_header;
    QList<int> m_baseWidths;
};

} // namespace platform::widgets
