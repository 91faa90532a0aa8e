/*
 * Prints banded reports to PDF and reads the pages back to check what landed where. SmallReport
 * supplies fixed bands and generated rows, printToPdf lays them out and returns the page count,
 * and PdfReader gives the text and word boxes in points. The fixture provides a temporary folder,
 * so tests write and read their own files. One test goes through the PrintPreview and Printer
 * seams instead, with scripted replacements.
 */
#include "platform/report/BandedReport.h"

#include "platform/report/PdfOutput.h"
#include "platform/report/PrintPreview.h"
#include "platform/report/Printer.h"
#include "support/PdfReader.h"
#include "support/TempDir.h"

#include <QPdfWriter>
#include <gtest/gtest.h>

using namespace platform::report;
using testsupport::PdfReader;

namespace {

QFont arial(int points, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// The text doubles as the element's name, and the width keeps its default.
ReportElement textAt(const QString& text, double left, double top, int points = 10) {
    ReportElement e;
    e.name = text;
    e.text = text;
    e.left = left;
    e.top = top;
    e.font = arial(points);
    return e;
}

// A small report: a header "CABECALHO", column header "COLUNA", one detail line per row with its number
// ("linha7") and a footer "RODAPE" with the page number.
class SmallReport : public BandedReport {
public:
    explicit SmallReport(int rows) {
        // Page header 40, column header 20 and page footer 30 make the 90 pixels that are not
        // available for rows.
        band(BandKind::PageHeader).setHeight(40);
        band(BandKind::PageHeader).add(textAt(QStringLiteral("CABECALHO"), 10, 10, 14));
        band(BandKind::ColumnHeader).setHeight(20);
        band(BandKind::ColumnHeader).add(textAt(QStringLiteral("COLUNA"), 10, 2));
        band(BandKind::Detail).setHeight(17);
        ReportElement cell;
        cell.kind = ElementKind::DataText;
        // The cell holds no text of its own; it shows what the second function given to setData
        // returns for column 0.
        cell.dataColumn = 0;
        cell.left = 10;
        cell.top = 1;
        cell.width = 200;
        cell.font = arial(10);
        band(BandKind::Detail).add(cell);
        band(BandKind::PageFooter).setHeight(30);
        band(BandKind::PageFooter).add(textAt(QStringLiteral("RODAPE"), 10, 8));
        ReportElement number;
        number.kind = ElementKind::SystemPageNumber;
        // The box is placed against the band's right edge and the text is right-aligned inside it,
        // so the number ends at the margin however many digits it has.
        number.alignToBandRight = true;
        number.width = 60;
        number.alignment = Qt::AlignRight;
        number.top = 8;
        number.font = arial(10);
        band(BandKind::PageFooter).add(number);
        // The row count is captured by value, but cells is read through this when a row is asked
        // for. That is why a test can fill cells after construction. Rows count from 0, so row 6
        // prints "linha7".
        setData([rows] { return rows; },
                [this](int row, int column) {
                    return column == 0
                               ? (cells.isEmpty() ? QStringLiteral("linha%1").arg(row + 1) : cells[row])
                               : QString();
                });
    }
    // Left empty, the rows print their numbers. Otherwise it needs at least as many entries as
    // there are rows, because it is indexed without a check.
    QStringList cells;
};

class BandedReportTest : public ::testing::Test {
protected:
    // Must stay before pdf, whose initialiser calls dir.path(): members are initialised in the
    // order they are declared.
    testsupport::TempDir dir;
    QString pdf = dir.path(QStringLiteral("r.pdf"));
};

TEST_F(BandedReportTest, AReportWithNoRowsStillPrintsItsHeaderAndFooter) {
    SmallReport report(0);
    // The return value is the number of pages written, and an empty report still counts one.
    EXPECT_EQ(printToPdf(report, pdf), 1);
    PdfReader reader(pdf);
    ASSERT_EQ(reader.pageCount(), 1);
    const QString text = reader.text();
    for (const char* expected : {"CABECALHO", "COLUNA", "RODAPE"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
    EXPECT_FALSE(text.contains(QStringLiteral("linha")));
}

TEST_F(BandedReportTest, RowsFlowOverPagesThatAreNumberedWithHeadersAndFootersOnEach) {
    // 1047 pixels of A4 height inside the margins, 90 of them taken by the bands: 56 rows a page.
    SmallReport report(130);
    // (1047 - 90) / 17 gives 56 whole rows, so 130 rows split into 56, 56 and 18.
    EXPECT_EQ(printToPdf(report, pdf), 3);
    PdfReader reader(pdf);
    ASSERT_EQ(reader.pageCount(), 3);
    int seenRows = 0;
    for (int page = 1; page <= 3; ++page) {
        const QString text = reader.text(page);
        EXPECT_TRUE(text.contains(QStringLiteral("CABECALHO"))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("COLUNA"))) << page;
        const PdfReader::Word footer = reader.word(page, QStringLiteral("RODAPE"));
        const PdfReader::Word number = reader.word(page, QString::number(page));
        ASSERT_FALSE(footer.box.isEmpty()) << page;
        ASSERT_FALSE(number.box.isEmpty()) << page;
        EXPECT_NEAR(number.box.top(), footer.box.top(), 1.0) << "the number sits on the footer's line";
        // Boxes are measured in points from the top. A4 is about 842 high; less 28 for the margin
        // and 22.5 for the 30-pixel band, the footer begins near 791.
        EXPECT_GT(footer.box.top(), 760) << "the footer is at the bottom of the page";
        // The page number ends at the right margin (10 mm from the right edge).
        EXPECT_NEAR(number.box.right(), 595.28 - 10 * PdfReader::kPointsPerMillimetre, 2.0) << page;
        // Each row prints "linha" once, so the sum over the pages shows whether a page break lost
        // or repeated rows.
        seenRows += int(text.count(QStringLiteral("linha")));
    }
    EXPECT_EQ(seenRows, 130);
    EXPECT_TRUE(reader.text(3).contains(QStringLiteral("linha130")));
    EXPECT_FALSE(reader.text(2).contains(QStringLiteral("linha130")));
}

TEST_F(BandedReportTest, FirstPageHeaderAndLastPageFooterCanBeLeftOut) {
    SmallReport report(100);
    report.firstPageHeader = false;
    report.lastPageFooter = false;
    // The 100 rows must take two pages: on a single page the first and the last would be the same,
    // and the checks below could not tell the two settings apart.
    ASSERT_EQ(printToPdf(report, pdf), 2);
    PdfReader reader(pdf);
    EXPECT_FALSE(reader.text(1).contains(QStringLiteral("CABECALHO")));
    EXPECT_TRUE(reader.text(1).contains(QStringLiteral("RODAPE")));
    EXPECT_TRUE(reader.text(2).contains(QStringLiteral("CABECALHO")));
    EXPECT_FALSE(reader.text(2).contains(QStringLiteral("RODAPE")));
}

TEST_F(BandedReportTest, AWrappedTextGrowsItsBandAndTheNextRowGoesBelowIt) {
    SmallReport report(2);
    QString words;
    for (int i = 1; i <= 60; ++i)
        words += QStringLiteral("palavra%1 ").arg(i);
    // A word longer than the line is broken inside rather than cut.
    report.cells = {words.trimmed() + QStringLiteral(" ") + QString(80, QLatin1Char('x')),
                    QStringLiteral("segunda")};
    // The cell is 200 wide and the band 17 high, so the text can fit only if the band grows.
    report.band(BandKind::Detail).elements()[0].wordWrap = true;
    ASSERT_EQ(printToPdf(report, pdf), 1);
    PdfReader reader(pdf);
    // The blank added after each word keeps the searches below exact: "palavra1 " does not match
    // inside "palavra10 ". The pieces of the broken word begin with x too, so they are gathered
    // here and their letters can be counted.
    QString joined;
    double lastTop = 0;
    for (const PdfReader::Word& w : reader.words(1)) {
        if (w.text.startsWith(QStringLiteral("palavra")) || w.text.startsWith(QLatin1Char('x'))) {
            joined += w.text + QLatin1Char(' ');
            lastTop = std::max(lastTop, w.box.top());
        }
    }
    for (int i = 1; i <= 60; ++i)
        EXPECT_TRUE(joined.contains(QStringLiteral("palavra%1 ").arg(i))) << i;
    EXPECT_EQ(joined.count(QLatin1Char('x')), 80) << "the long word is kept whole over its lines";
    const PdfReader::Word first = reader.word(1, QStringLiteral("palavra1"));
    const PdfReader::Word next = reader.word(1, QStringLiteral("segunda"));
    // One line of 10-point text is far less than 40 points high, so such a distance between tops
    // needs several lines.
    EXPECT_GT(lastTop - first.box.top(), 40) << "several lines";
    EXPECT_GT(next.box.top(), lastTop) << "the next row comes after the last wrapped line";
}

TEST_F(BandedReportTest, ElementsInMillimetresLandWhereTheyAreGiven) {
    // No data functions are set at all, and the page header is still printed on one page.
    BandedReport report;
    // Margins, band height and element positions below are then millimetres instead of pixels.
    report.page().unit = Unit::Millimetre;
    report.page().marginLeft = 6.35;
    report.page().marginTop = 6.35;
    report.band(BandKind::PageHeader).setHeight(20);
    report.band(BandKind::PageHeader).add(textAt(QStringLiteral("AQUI"), 50.0, 10.0));
    ASSERT_EQ(printToPdf(report, pdf), 1);
    const PdfReader::Word w = PdfReader(pdf).word(1, QStringLiteral("AQUI"));
    // Element positions count from the margin: 6.35 + 50 = 56.35 mm, about 159.7 points from the
    // left edge.
    EXPECT_NEAR(w.box.left(), (6.35 + 50.0) * PdfReader::kPointsPerMillimetre, 1.5);
    EXPECT_NEAR(w.box.top(), (6.35 + 10.0) * PdfReader::kPointsPerMillimetre, 3.0);
}

TEST_F(BandedReportTest, TheScriptedSeamsPrintToTheFileTheTestNames) {
    SmallReport report(3);
    report.title = QStringLiteral("Visualização");
    {
        // Creating the scripted preview makes it the one that PrintPreview::current() returns, so
        // show() writes to the given path and the title and page count can be asked for
        // afterwards.
        ScriptedPrintPreview preview(pdf);
        PrintPreview::current().show(report);
        EXPECT_EQ(preview.titles(), QStringList{QStringLiteral("Visualização")});
        EXPECT_EQ(preview.lastPageCount(), 1);
    }
    EXPECT_TRUE(PdfReader(pdf).text().contains(QStringLiteral("linha3")));
    const QString printed = dir.path(QStringLiteral("p.pdf"));
    {
        ScriptedPrinter printer(printed);
        Printer::current().print(report);
        EXPECT_EQ(printer.printed(), 1);
    }
    EXPECT_EQ(PdfReader(printed).pageCount(), 1);
    EXPECT_NE(&PrintPreview::current(), nullptr);
}

TEST_F(BandedReportTest, AFileThatCannotBeWrittenIsAnError) {
    SmallReport report(1);
    // Nothing has created the folders "sem/pasta", so the file cannot be opened; the failure must
    // arrive as an exception and not as a page count.
    EXPECT_THROW(printToPdf(report, dir.path(QStringLiteral("sem/pasta/r.pdf"))), std::runtime_error);
}

} // namespace
