#pragma once

#include "TF_EntryGrid5.h"
#include "TF_Relatorio_Default5.h"

namespace platform::db {
class Field;
class Query;
} // namespace platform::db
namespace platform::widgets {
class DbBandedGrid;
class DbGrid;
} // namespace platform::widgets

namespace framework {

// The printed listing of a browse screen's grid: one column per grid column with the grid's titles as
// headings and one line per row of the grid's dataset, under the base report's header and above its
// footer. A column is as wide as on the screen, or as its heading and widest value need when the screen's
// width would cut them. Columns are placed left to right as they come; when they outgrow a portrait page the
// page turns to landscape, and a column that still does not fit is left out.
class TF_Listagem5 : public TF_Relatorio_Default5, public TF_EntryGrid5::ListingReport {
public:
    // A grid shown as a table view of the rich grid (the plain grid and the table view are the same
    // control here; the kind only changes the alignment rule).
    struct TableView {
        platform::widgets::DbGrid& view;
    };

    TF_Listagem5();

    static const QString ColumnHeaderBand1;
    static const QString DetailBand1;
    // How far the footer's date and page texts move when the page turns to landscape.
    static constexpr double kLandscapeShift = 328;

    platform::report::ReportBand& columnHeaderBand() {
        return band(platform::report::BandKind::ColumnHeader);
    }
    platform::report::ReportBand& detailBand() { return band(platform::report::BandKind::Detail); }

    // From a plain data grid: every column.
    void CriaRelatorio(platform::widgets::DbGrid& Grid);
    // From a table view of the rich grid: every column.
    void CriaRelatorio(const TableView& cxGridTV);
    // From a banded table view: the visible columns only.
    void CriaRelatorio(platform::widgets::DbBandedGrid& cxGridBDTV);

    // The browse form's side.
    void CriaRelatorio(platform::widgets::DbGrid& grid, Source kind) override;
    void setTitle(const QString& text) override { setTitleText(text); }
    void preview() override;

    // The dataset the listing prints (none before building or when the grid has none).
    platform::db::Query* dataSet() const { return m_dataSet; }

private:
    enum class Kind { PlainGrid, TableView, BandedView };
    void build(platform::widgets::DbGrid& grid, Kind kind);
    void addColumn(platform::widgets::DbGrid& grid, int column, Kind kind);
    void turnToLandscape();
    // The width a column needs to print its heading and every value of `field` whole.
    double printedWidth(const QString& heading, const QFont& headingFont,
                        const platform::db::Field* field) const;

    platform::db::Query* m_dataSet = nullptr;
    int m_columns = 0;
};

} // namespace framework
