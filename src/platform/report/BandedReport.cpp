/*
 * Prints rows of data as bands down each page, opening a new page when the next row would run into
 * the footer. print drives the loop: startPage draws the headers, detailHeight measures a row,
 * drawBand paints it and finishPage sets the footer at the bottom. A Page carries the cursor and
 * scale between these steps; band and element positions stay in report units until multiplied by
 * that scale. Cell texts are fetched through a callback while printing.
 */
#include "BandedReport.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <stdexcept>

namespace platform::report {

// Working state of one print call; it refers to that call's painter and device and must not
// outlive it.
struct BandedReport::Page {
    QPagedPaintDevice& device;
    QPainter& painter;
    double scale;  // device pixels per report unit
    double height; // of the printable area, in device pixels
    double width;
    int number = 0;
    double y = 0;           // where the next band goes
    double detailStart = 0; // where the first detail band of the page goes
};

BandedReport::BandedReport() = default;

namespace {

// Lays a wrapped text out in `width` device pixels, breaking between words and, for a word longer than
// the line, inside it; answers the height the lines take.
double layOut(QTextLayout& layout, Qt::Alignment alignment, double width) {
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width comes first: a line's height is known only once text has been fitted into it.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

// QTextLayout breaks lines at the Unicode line separator, not at '\n'. "\r\n" is replaced first,
// otherwise its '\r' would be left in the text.
QString withLineSeparators(QString text) {
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

} // namespace

ReportBand& BandedReport::band(BandKind kind) {
    switch (kind) {
    case BandKind::PageHeader:
        return m_pageHeader;
    case BandKind::ColumnHeader:
        return m_columnHeader;
    case BandKind::Detail:
        return m_detail;
    case BandKind::PageFooter:
        break;
    }
    return m_pageFooter;
}

const ReportBand& BandedReport::band(BandKind kind) const {
    // The other overload only picks a member and changes nothing, so both share one switch.
    return const_cast<BandedReport*>(this)->band(kind);
}

void BandedReport::setData(RowCount rows, CellText text) {
    m_rows = std::move(rows);
    m_text = std::move(text);
}

void BandedReport::clearData() {
    m_rows = nullptr;
    m_text = nullptr;
}

int BandedReport::rowCount() const {
    // A negative count from the callback is taken as no rows.
    return m_rows ? std::max(0, m_rows()) : 0;
}

QString BandedReport::cellText(int row, int column) const {
    // Header and footer bands are drawn with row -1, so a data element placed there prints empty.
    return (m_text && row >= 0) ? m_text(row, column) : QString();
}

double BandedReport::textWidth(const QString& text, const QFont& font) const {
    constexpr double kDpi = 1200; // a printer's resolution: no hinting rounds the figure
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(qRound(kDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kDpi / 0.0254));
        return image;
    }();
    // Dividing by the scale turns dots back into report units: with pixel units it is 1200 / 96 =
    // 12.5, so a text 250 dots wide measures 20.
    return QFontMetricsF(font, &device).horizontalAdvance(text) / m_page.deviceScale(kDpi);
}

int BandedReport::print(QPagedPaintDevice& device) {
    // Set before the device's width and height are read below, since both depend on the layout.
    device.setPageLayout(m_page.layout());
    // Taken once per printing, so every page shows the same date and time.
    m_printedAt = QDateTime::currentDateTime();
    // Runs before the rows are counted, so the hook can still supply or change the data.
    if (beforePrint)
        beforePrint();
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("Não foi possível iniciar a impressão do relatório.");
    // At 300 dpi with pixel units this gives 300 / 96 = 3.125 device pixels per unit.
    const double scale = m_page.deviceScale(device.logicalDpiY());
    Page page{device, painter, scale, double(device.height()), double(device.width())};
    // Counted once; a change in the data's row count during printing does not alter the loop.
    const int rows = rowCount();
    startPage(page);
    for (int row = 0; row < rows; ++row) {
        const double height = detailHeight(page, row);
        // The footer's room is kept free on every page, even the last one when lastPageFooter is
        // off. With a page height of 1000, a footer of 50 and y at 900, a row of 60 would end at
        // 960, past 950, and moves on.
        const double footer = m_pageFooter.isEnabled() ? m_pageFooter.height() * scale : 0.0;
        // A row that does not fit goes to the next page, unless it is the first of its page (then it is
        // drawn anyway and the page cuts what it cannot hold).
        if (page.y + height > page.height - footer && page.y > page.detailStart) {
            // The footer must be drawn before newPage, after which the painter draws on the next
            // sheet.
            finishPage(page, false);
            device.newPage();
            startPage(page);
        }
        if (m_detail.isEnabled())
            page.y += drawBand(page, m_detail, page.y, row);
    }
    finishPage(page, true);
    painter.end();
    return page.number;
}

void BandedReport::startPage(Page& page) {
    // Raised first, so numbering starts at 1 and the header test and page number elements see the
    // new page.
    ++page.number;
    page.y = 0;
    if (m_pageHeader.isEnabled() && (page.number > 1 || firstPageHeader)) {
        if (beforePageHeader)
            beforePageHeader();
        page.y += drawBand(page, m_pageHeader, page.y, -1);
    }
    if (m_columnHeader.isEnabled())
        page.y += drawBand(page, m_columnHeader, page.y, -1);
    // While y still equals this, no row has taken space on the page; print relies on that to avoid
    // breaking again before an oversized row.
    page.detailStart = page.y;
}

void BandedReport::finishPage(Page& page, bool last) {
    if (!m_pageFooter.isEnabled() || (last && !lastPageFooter))
        return;
    // Positioned from the bottom edge, whatever y is, so a short last page has its footer in the
    // same place.
    drawBand(page, m_pageFooter, page.height - m_pageFooter.height() * page.scale, -1);
}

// Starts from the band's designed height and only grows: at scale 1, a band of 20 with a wrapped
// element at top 2 taking 45 gives 47. Both print and drawBand call this for the same row, so the
// text callback runs several times per row and must answer consistently.
double BandedReport::detailHeight(Page& page, int row) const {
    if (!m_detail.isEnabled())
        return 0;
    double height = m_detail.height() * page.scale;
    for (const ReportElement& e : m_detail.elements()) {
        if (!e.enabled || !e.wordWrap)
            continue;
        QTextLayout layout(withLineSeparators(elementText(e, row, page.number)), e.font, &page.device);
        height = std::max(height, e.top * page.scale + layOut(layout, e.alignment, e.width * page.scale));
    }
    return height;
}

QString BandedReport::elementText(const ReportElement& element, int row, int pageNumber) const {
    switch (element.kind) {
    case ElementKind::Text:
        return element.text;
    case ElementKind::DataText:
        return cellText(row, element.dataColumn);
    case ElementKind::SystemDateTime:
        return m_printedAt.toString(element.format);
    case ElementKind::SystemPageNumber:
        return QString::number(pageNumber);
    case ElementKind::Image:
    case ElementKind::HorizontalLine:
        break;
    }
    return {};
}

double BandedReport::drawBand(Page& page, const ReportBand& band, double top, int row) const {
    QPainter& p = page.painter;
    const double s = page.scale;
    // Measured again here rather than passed in; after a page break the page number may differ
    // from the one print measured with.
    const double height = band.kind() == BandKind::Detail ? detailHeight(page, row) : band.height() * s;
    const double bandWidth = this->bandWidth() * s;
    p.save();
    // Clips to the band's height and the device's full width, so an element reaching below its
    // band is cut off. The save and restore keep the clip, pen and font from carrying over to the
    // next band.
    p.setClipRect(QRectF(0, top, page.width, height));
    if (band.background().isValid())
        p.fillRect(QRectF(0, top, bandWidth, height), band.background());
    // A line of a quarter of a millimetre, one pixel of the report at 100 %.
    QPen line(Qt::black);
    // With pixel units at 300 dpi: 0.26 mm is about 0.98 units, times 3.125 makes about 3.1 device
    // pixels. The minimum of 1 keeps the line visible on coarse devices.
    line.setWidthF(std::max(1.0, m_page.fromMillimetres(0.26) * s));
    if (band.topLine()) {
        // Lowered by half the pen's width, so that the clip does not cut off the line's upper
        // half.
        p.setPen(line);
        p.drawLine(QPointF(0, top + line.widthF() / 2), QPointF(bandWidth, top + line.widthF() / 2));
    }
    for (const ReportElement& e : band.elements()) {
        if (!e.enabled)
            continue;
        const double y = top + e.top * s;
        switch (e.kind) {
        case ElementKind::Image: {
            if (!e.image.isNull())
                p.drawImage(QRectF(e.left * s, y, e.width * s, e.height * s), e.image);
            break;
        }
        case ElementKind::HorizontalLine: {
            p.setPen(line);
            // A line element without a width runs across the whole band.
            const double from = e.width > 0 ? e.left * s : 0.0;
            const double to = e.width > 0 ? e.right() * s : bandWidth;
            p.drawLine(QPointF(from, y), QPointF(to, y));
            break;
        }
        default: {
            const QString text = elementText(e, row, page.number);
            p.setPen(Qt::black);
            if (e.wordWrap) {
                // Uses the same layout and width as detailHeight, so the lines match the height
                // measured for a detail row. Wrapped text ignores the element's height and
                // alignToBandRight.
                QTextLayout layout(withLineSeparators(text), e.font, &page.device);
                layOut(layout, e.alignment, e.width * s);
                layout.draw(&p, QPointF(e.left * s, y));
                break;
            }
            p.setFont(e.font);
            const QFontMetricsF metrics(e.font, &page.device);
            double width = e.width * s;
            // No width given: the box fits the text, with one spare pixel against clipping by
            // rounding.
            if (width <= 0)
                width = metrics.horizontalAdvance(text) + 1;
            // Aligning to the band's right edge replaces the element's own left position.
            const double left = e.alignToBandRight ? bandWidth - width : e.left * s;
            const double boxHeight = e.height > 0 ? e.height * s : metrics.height();
            // The box clips: a fixed-width element never writes over its neighbour.
            p.drawText(QRectF(left, y, width, boxHeight), int(e.alignment | Qt::AlignTop), text);
            break;
        }
        }
    }
    p.restore();
    return height;
}

} // namespace platform::report
