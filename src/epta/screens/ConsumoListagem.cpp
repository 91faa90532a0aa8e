/*
 * Lays out the printed consumption listing on top of the base listing. The constructor turns each
 * row into its cell texts once, hands the base class two callbacks that read those stored texts,
 * and lets addColumns measure them to settle the column widths and the page's orientation. Only
 * then is the chart picture sized, because the orientation decides the band width and page height
 * it must fit. While printing, beforePrint resets a counter and beforePageHeader uses it to choose
 * between the first page's tall header and the short one of later pages.
 */
#include "ConsumoListagem.h"

#include "epta/core/ConsumptionTable.h"

#include <algorithm>
#include <cmath>

namespace epta {

using platform::report::ElementKind;
using platform::report::ReportElement;

const QString ConsumoListagem::QRLabelPeriodo = QStringLiteral("QRLabelPeriodo");
const QString ConsumoListagem::QRImageGrafico = QStringLiteral("QRImageGrafico");
const QString ConsumoListagem::QRLabelGrafico = QStringLiteral("QRLabelGrafico");

namespace {
// Room under the title for the period's line, and between the picture and the columns.
constexpr double kPeriodTop = 64;
constexpr double kPeriodHeight = 20;
constexpr double kGap = 8;
} // namespace

ConsumoListagem::ConsumoListagem(const std::vector<ConsumptionRow>& rows, const QString& period,
                                 const QImage& chart, const QString& chartCaption) {
    setTitleText(QStringLiteral("Consumo por Placa e Material"));
    title = QStringLiteral("Consumo");
    for (const ConsumptionRow& row : rows)
        m_cells.push_back(ConsumptionTable::cells(row));
    // Both callbacks read m_cells when they are called, not now, so m_cells has to keep the texts
    // that addColumns measured. QStringList::value returns an empty string for a column past the
    // end of a row's list.
    setData([this] { return int(m_cells.size()); },
            [this](int row, int column) { return m_cells[size_t(row)].value(column); });
    addColumns();

    auto& header = QRBand2();
    header.add(ReportElement::fixedText(QRLabelPeriodo, 0, kPeriodTop, period, arial(10, true)));
    m_headerHeight = kPeriodTop + kPeriodHeight;
    header.setHeight(m_headerHeight);
    // Without a chart neither print callback is set, so the header keeps its 84 units (64 + 20) on
    // each page.
    if (chart.isNull())
        return;
    // As wide as the page allows, its proportions kept; never more than 45 % of the page's height, so that
    // the first page still lists the worst rows under it.
    header.add(ReportElement::fixedText(QRLabelGrafico, 0, m_headerHeight, chartCaption, arial(10)));
    m_headerHeight += kPeriodHeight;
    ReportElement picture;
    picture.name = QRImageGrafico;
    picture.kind = ElementKind::Image;
    picture.image = chart;
    picture.top = m_headerHeight;
    picture.width = bandWidth();
    // The height follows the image's proportions: on a band 700 wide, a picture of 1800 by 1000
    // pixels gets floor(700 * 1000 / 1800) = 388.
    picture.height = std::floor(picture.width * chart.height() / chart.width());
    const double tallest = std::floor(page().printableHeight() * 0.45);
    // When the limit on the height bites, the width is recomputed from it: with tallest = 300, the
    // same 1800 by 1000 picture becomes 540 wide and 300 high.
    if (picture.height > tallest) {
        picture.width = std::floor(tallest * chart.width() / chart.height());
        picture.height = tallest;
    }
    header.add(picture);
    // The picture and its caption print on the first page only: the header shrinks back from the second on.
    const double firstHeight = m_headerHeight + picture.height + kGap;
    const double laterHeight = kPeriodTop + kPeriodHeight;
    beforePageHeader = [this, firstHeight, laterHeight] {
        // The post-increment makes this true for the first header after a reset and false for
        // those that follow.
        const bool first = m_headersPrinted++ == 0;
        QRBand2().element(QRImageGrafico)->enabled = first;
        QRBand2().element(QRLabelGrafico)->enabled = first;
        QRBand2().setHeight(first ? firstHeight : laterHeight);
    };
    // Starting again from 0 lets a second run of the same listing show the picture on its first
    // page too.
    beforePrint = [this] { m_headersPrinted = 0; };
}

// Measures headings in bold and values in the regular font, chooses the orientation, then places
// one heading and one data element per column at the same left edge and width. It needs m_cells
// filled beforehand.
void ConsumoListagem::addColumns() {
    const QStringList titles = ConsumptionTable::titles();
    std::vector<double> widths;
    // Starts at 1 because the first column is placed at left = 1; 10 units separate neighbouring
    // columns. Widths of 50, 60 and 70 add up to 1 + 50 + 10 + 60 + 10 + 70 = 201.
    double total = 1;
    for (int c = 0; c < ConsumptionTable::kColumns; ++c) {
        // Paper has no tool-tip: every heading and value whole.
        double widest = textWidth(titles[c], arial(10, true));
        for (const QStringList& cells : m_cells)
            widest = std::max(widest, textWidth(cells.value(c), arial()));
        widths.push_back(std::ceil(widest) + 2);
        total += widths.back() + (c > 0 ? 10 : 0);
    }
    if (total > bandWidth()) {
        page().orientation = QPageLayout::Landscape;
        for (const QString& name : {QRLabel5, QRSysData1, QRLabel6, QRSysData2})
            QRBand4().element(name)->left += kLandscapeShift;
    }
    // Still too wide: the vehicle's and the material's names give up the room, in proportion, and wrap.
    const double excess = total - bandWidth();
    const int names[] = {ConsumptionTable::Veiculo, ConsumptionTable::Material};
    bool wrap = false;
    if (excess > 0) {
        // Each of the two gives up a share in proportion to its own width. With an excess of 60
        // and widths of 200 and 100, they lose 40 and 20 and end at 160 and 80. A column is not
        // made narrower than its heading needs.
        const double shared = widths[size_t(names[0])] + widths[size_t(names[1])];
        for (int c : names) {
            const double heading = std::ceil(textWidth(titles[c], arial(10, true))) + 2;
            widths[size_t(c)] =
                std::max(heading, std::floor(widths[size_t(c)] - excess * widths[size_t(c)] / shared));
        }
        wrap = true;
    }
    double left = 1;
    for (int c = 0; c < ConsumptionTable::kColumns; ++c) {
        const Qt::Alignment alignment = ConsumptionTable::numeric(c) ? Qt::AlignRight : Qt::AlignLeft;
        ReportElement heading = ReportElement::fixedText(QStringLiteral("QRLabelColuna%1").arg(c), left, 3,
                                                         titles[c], arial(10, true));
        // Heading and value share width and alignment, so a right-aligned number ends under the
        // end of its title.
        heading.width = widths[size_t(c)];
        heading.alignment = alignment;
        ReportElement data;
        data.name = QStringLiteral("QRDBTextColuna%1").arg(c);
        data.kind = ElementKind::DataText;
        data.dataColumn = c;
        data.left = left;
        data.width = widths[size_t(c)];
        data.top = 2;
        data.font = arial();
        data.alignment = alignment;
        data.wordWrap = wrap && (c == ConsumptionTable::Veiculo || c == ConsumptionTable::Material);
        columnHeaderBand().add(heading);
        detailBand().add(data);
        left += widths[size_t(c)] + 10;
    }
}

} // namespace epta
