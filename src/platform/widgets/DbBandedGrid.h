#pragma once

#include "DbGrid.h"

namespace platform::widgets {

class BandedHeader;

// The banded table view: a record grid whose header groups columns under band captions. Columns are sized
// to fit the view by default; either way a column is never narrower than its caption (nor a band than its
// own), and the view scrolls sideways when the captions need more than its width.
class DbBandedGrid : public DbGrid {
    Q_OBJECT
public:
    explicit DbBandedGrid(QWidget* parent = nullptr);

    void setBands(const QList<GridBand>& bands);
    QList<GridBand> bands() const;
    BandedHeader* bandedHeader() const { return m_header; }

    // Columns share the view's width in proportion to their own widths (the default); off, each column
    // keeps its own width and the view scrolls sideways.
    void setColumnAutoWidth(bool on);
    bool columnAutoWidth() const { return m_autoWidth; }
    // The narrowest width of each column that shows its caption and its band's caption whole.
    QList<int> captionWidths() const;
    // Sized to fit: the column's own width (never narrower than its captions), not its share of the view.
    int declaredWidth(int column) const override;

protected:
    void applyColumnLayout() override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitColumns();

    static constexpr int kNarrowest = 20;

    BandedHeader* m_header;
    QList<int> m_baseWidths;
    bool m_autoWidth = true;
};

} // namespace platform::widgets
