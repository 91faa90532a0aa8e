/*
 * Turns the columns of an on-screen grid into report headings and data cells. The CriaRelatorio
 * overloads differ in the Kind they hand to build, which binds the report's rows to the grid's
 * dataset and then calls addColumn for the columns it takes, in grid order. Each new column is
 * placed after what the heading band already holds, and one that overflows may turn the page. The
 * dataset is borrowed through a plain pointer and read when cells are asked for, so it must
 * outlive the report.
 */
#include "TF_Listagem5.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/PrintPreview.h"
#include "platform/widgets/DbBandedGrid.h"
#include "platform/widgets/DbGrid.h"

#include <QHeaderView>
#include <algorithm>
#include <cmath>

namespace framework {

using platform::db::Field;
using platform::db::FieldKind;
using platform::db::Query;
using platform::report::ElementKind;
using platform::report::ReportElement;
using platform::widgets::DbBandedGrid;
using platform::widgets::DbGrid;

const QString TF_Listagem5::ColumnHeaderBand1 = QStringLiteral("ColumnHeaderBand1");
const QString TF_Listagem5::DetailBand1 = QStringLiteral("DetailBand1");

TF_Listagem5::TF_Listagem5() {
    auto& header = QRBand2();
    header.setHeight(66);
    ReportElement* logo = header.element(QRImage1);
    logo->height = 61;
    header.element(QRLabel1)->top = 40;
    header.element(QRShape2)->enabled = false;

    auto& footer = QRBand4();
    footer.setTopLine(true);
    footer.element(ShapeRodape)->enabled = false;
    // Horizontal lines keep their own height in the band; the other footer elements share one top
    // so their texts line up.
    for (ReportElement& e : footer.elements())
        if (e.kind != ElementKind::HorizontalLine)
            e.top = 4;
    footer.element(QRLabel5)->left = 393;
    footer.element(QRSysData1)->left = 451;

    columnHeaderBand().setHeight(20);
    columnHeaderBand().setBackground(QColor(192, 192, 192));
    detailBand().setHeight(17);
    detailBand().setBackground(Qt::white);
}

void TF_Listagem5::CriaRelatorio(DbGrid& Grid) {
    build(Grid, Kind::PlainGrid);
}

void TF_Listagem5::CriaRelatorio(const TableView& cxGridTV) {
    build(cxGridTV.view, Kind::TableView);
}

void TF_Listagem5::CriaRelatorio(DbBandedGrid& cxGridBDTV) {
    build(cxGridBDTV, Kind::BandedView);
}

void TF_Listagem5::CriaRelatorio(DbGrid& grid, Source kind) {
    switch (kind) {
    case Source::Grid:
        CriaRelatorio(grid);
        break;
    case Source::TableView:
        CriaRelatorio(TableView{grid});
        break;
    case Source::BandedTableView:
        // A grid announced as banded but of another class still goes through BandedView, so its
        // hidden columns are left out all the same.
        if (auto* banded = qobject_cast<DbBandedGrid*>(&grid))
            CriaRelatorio(*banded);
        else
            build(grid, Kind::BandedView);
        break;
    }
}

void TF_Listagem5::preview() {
    platform::report::PrintPreview::current().show(*this);
}

void TF_Listagem5::build(DbGrid& grid, Kind kind) {
    platform::db::DataSource* source = grid.dataSource();
    m_dataSet = source ? source->dataSet() : nullptr;
    if (!m_dataSet)
        return; // nothing to list: the header and footer print alone
    Query* query = m_dataSet;
    setData([query] { return query->isActive() ? query->recordCount() : 0; },
            [query](int row, int column) {
                // A grid column with no matching field carries the data column -1, which this
                // check turns into empty text instead of an out-of-range read.
                if (column < 0 || column >= query->fieldCount())
                    return QString();
                return Field::toText(query->valueAt(row, column), query->field(column).kind());
            });
    const QList<platform::widgets::GridColumn> columns = grid.columns();
    for (int i = 0; i < columns.size(); ++i) {
        // Only the banded view drops hidden columns. The other kinds print them, which is why
        // addColumn has to find a width for a column that is not on screen.
        if (kind == Kind::BandedView && (!columns[i].visible || grid.isColumnHidden(i)))
            continue;
        addColumn(grid, i, kind);
    }
}

void TF_Listagem5::addColumn(DbGrid& grid, int column, Kind kind) {
    const platform::widgets::GridColumn settings = grid.columns().at(column);
    const Field* field = m_dataSet->findField(settings.fieldName);

    Qt::Alignment alignment = Qt::AlignLeft;
    if (field) {
        const FieldKind fieldKind = field->kind();
        const bool richGrid = kind != Kind::PlainGrid;
        // Numbers go right in every kind of grid, text and date-times only in the rich ones: a
        // text column prints left from a PlainGrid and right from a TableView. A column without a
        // field stays left.
        if (fieldKind == FieldKind::Number ||
            (richGrid && (fieldKind == FieldKind::Text || fieldKind == FieldKind::DateTime)))
            alignment = Qt::AlignRight;
    }

    // The width the column is given on the screen (not its share of a window it is fitted to); a hidden
    // one keeps the width it would have.
    int width = grid.isColumnHidden(column) ? 0 : grid.declaredWidth(column);
    if (width <= 0)
        width = settings.width > 0 ? settings.width : grid.fitWidth(column);

    ReportElement heading;
    // The number also advances for a column dropped further down, so the names in the bands stay
    // distinct but can skip a number.
    heading.name = QStringLiteral("QRLabelColuna%1").arg(m_columns);
    heading.kind = ElementKind::Text;
    heading.text = grid.model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    heading.top = 3;
    heading.font = arial(10, true);
    heading.alignment = alignment;
    heading.width = std::max(double(width), printedWidth(heading.text, heading.font, field));
    // Placed 10 pixels after the rightmost element of its band, and never before the band's first pixel.
    double left = 1;
    // In an empty band the column starts at 1; if the rightmost element ends at 81, the next
    // starts at 91.
    for (const ReportElement& e : columnHeaderBand().elements())
        left = std::max(left, e.right() + 10);
    heading.left = left;

    ReportElement data;
    data.name = QStringLiteral("QRDBTextColuna%1").arg(m_columns);
    data.kind = ElementKind::DataText;
    data.dataColumn = field ? field->index() : -1;
    data.left = left;
    data.width = heading.width;
    data.top = 2;
    data.font = arial();
    data.alignment = alignment;
    ++m_columns;

    // Earlier columns stay where they are when the page turns. The orientation test lets the turn
    // happen once, since the footer shift is relative and would add up if repeated.
    if (data.right() > bandWidth() && page().orientation == QPageLayout::Portrait)
        turnToLandscape();
    // The band width is read again after a possible turn. A dropped column leaves nothing in
    // either band, so a narrower one after it can still take the same place.
    if (data.right() > bandWidth())
        return; // wider than the landscape page too: the column is not printed
    columnHeaderBand().add(heading);
    detailBand().add(data);
}

// Measures the heading and, if there is a field, the text of every row, so building a listing
// walks the whole dataset once per such column. The result is rounded up before the margin is
// added: 40.3 gives 41 + 2 = 43.
double TF_Listagem5::printedWidth(const QString& heading, const QFont& headingFont,
                                  const Field* field) const {
    // Paper has no tool-tip: a heading or a value that the screen's width would cut widens its column.
    constexpr double kRoom = 2;
    double widest = textWidth(heading, headingFont);
    if (field) {
        const QFont font = arial();
        for (int row = 0, rows = rowCount(); row < rows; ++row)
            widest = std::max(widest, textWidth(cellText(row, field->index()), font));
    }
    return std::ceil(widest) + kRoom;
}

// Moves the four footer elements by the same amount, keeping the gaps between them: QRLabel5 goes
// from 393 to 721 and QRSysData1 from 451 to 779.
void TF_Listagem5::turnToLandscape() {
    page().orientation = QPageLayout::Landscape;
    for (const QString& name : {QRLabel5, QRSysData1, QRLabel6, QRSysData2})
        QRBand4().element(name)->left += kLandscapeShift;
}

} // namespace framework
