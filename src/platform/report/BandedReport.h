#pragma once

#include "PageSetup.h"
#include "ReportBand.h"

#include <QDateTime>
#include <QFont>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace platform::report {

// A banded report: a page header, a column header, a detail band repeated for every row of the data and a
// page footer at the bottom of each page. It prints page by page onto any paged device (a printer, the
// preview's printer, a PDF writer) and keeps nothing of a page once it is drawn.
class BandedReport {
public:
    using RowCount = std::function<int()>;
    using CellText = std::function<QString(int row, int column)>;

    BandedReport();
    virtual ~BandedReport() = default;
    BandedReport(const BandedReport&) = delete;
    BandedReport& operator=(const BandedReport&) = delete;

    PageSetup& page() { return m_page; }
    const PageSetup& page() const { return m_page; }
    ReportBand& band(BandKind kind);
    const ReportBand& band(BandKind kind) const;
    // The width every band spans: the page's printable width.
    double bandWidth() const { return m_page.printableWidth(); }

    // The report's data: how many rows it has and the text of a column on a row. Without data the report
    // prints one page with its headers and footer.
    void setData(RowCount rows, CellText text);
    void clearData();
    // The rows of the data and the text of a column on a row, as the detail band prints them.
    int rowCount() const;
    QString cellText(int row, int column) const;

    // How wide `text` prints in `font`, in the report's unit, measured at a printer's resolution so that
    // the figure holds for the preview, the printer and PDF alike.
    double textWidth(const QString& text, const QFont& font) const;

    // The page header prints on the first page too; the page footer on the last page too.
    bool firstPageHeader = true;
    bool lastPageFooter = true;
    // Run once before the first page, and before every page header is printed.
    std::function<void()> beforePrint;
    std::function<void()> beforePageHeader;
    // The title the preview window shows.
    QString title;

    // Prints the whole report onto `device`, setting its page layout first; answers the number of pages.
    // Raises std::runtime_error when the device cannot be painted on.
    int print(QPagedPaintDevice& device);
    // The date and time of the last printing (the system-data elements print it).
    QDateTime printedAt() const { return m_printedAt; }

private:
    struct Page;
    void startPage(Page& page);
    void finishPage(Page& page, bool last);
    double detailHeight(Page& page, int row) const;
    double drawBand(Page& page, const ReportBand& band, double top, int row) const;
    QString elementText(const ReportElement& element, int row, int pageNumber) const;

    PageSetup m_page;
    ReportBand m_pageHeader{BandKind::PageHeader};
    ReportBand m_columnHeader{BandKind::ColumnHeader};
    ReportBand m_detail{BandKind::Detail};
    ReportBand m_pageFooter{BandKind::PageFooter};
    RowCount m_rows;
    CellText m_text;
    QDateTime m_printedAt;
};

} // namespace platform::report
