/*
 * Prints grids through TF_Listagem5 and measures the PDF: page turn, columns kept or left out,
 * alignment, heading, footer, logo and page numbers. Tests with data add their rows first, then
 * make a grid with grid(), which opens the fixture's shared query, and hand it to print(), which
 * builds the report, previews it and returns a reader for the file. Expected places are written in
 * band pixels, as the report lays them out, and at() turns them into page points for comparison
 * with the word boxes.
 */
#include "ReportTestSupport.h"
#include "framework/TF_Listagem5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/report/PrintPreview.h"
#include "platform/widgets/DbBandedGrid.h"
#include "platform/widgets/DbGrid.h"
#include "support/PdfReader.h"

#include <QBuffer>
#include <QImage>
#include <memory>

using framework::TF_Listagem5;
using platform::widgets::DbBandedGrid;
using platform::widgets::DbGrid;
using platform::widgets::GridColumn;
using testsupport::PdfReader;

namespace {

constexpr double kMargin = 10 * PdfReader::kPointsPerMillimetre; // 10 mm in points
constexpr double kPx = PdfReader::kPointsPerPixel;

// Where an element placed at `pixels` of a band starts on the page, in points.
double at(double pixels) {
    return kMargin + pixels * kPx;
}

// The page number printed after "Página:" on `page`; an empty box when there is none.
PdfReader::Word pageNumber(const PdfReader& pdf, int page) {
    // The bare number may also stand in a data row, for instance as a key, so a match must share
    // the label's line, within one point, and lie to its right. A wrong number on the page gives
    // the empty box too, since only the expected one is looked for.
    const PdfReader::Word label = pdf.word(page, QStringLiteral("Página:"));
    for (const PdfReader::Word& w : pdf.words(page))
        if (w.text == QString::number(page) && std::abs(w.box.top() - label.box.top()) < 1.0 &&
            w.box.left() > label.box.right())
            return w;
    return {};
}

// A short form of GridColumn for the tables in the tests. The visible flag comes last and defaults
// to true, so only hidden columns need to mention it.
struct ColumnSetup {
    const char* field;
    const char* caption;
    int width;
    bool visible = true;
};

// Holds one query and one data source that all grids of a test share. SetUp only writes the
// query's text; it stays closed until the first grid() call, which leaves the test time to add its
// rows.
class ListingReportTest : public testsupport::ErpFixture {
protected:
    void SetUp() override {
        ErpFixture::SetUp();
        data->company(1, QStringLiteral("Transportes São João Ltda"));
        data->connection().setCompany(1);
        query.sql().add(
            QStringLiteral("SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO"));
        // The fixed order matters for the test over several pages, which expects the last row
        // added on the last page.
        query.sql().add(QStringLiteral("FROM VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO ORDER BY CHAVE"));
        source.setDataSet(&query);
    }
    void TearDown() override {
        // Closed first, so that no open result is left when the base fixture is taken down.
        query.close();
        ErpFixture::TearDown();
    }

    // One transaction around the loop spares a commit per row, which counts with 130 rows.
    // Numbering starts at 1 on every call, so a second call in the same test would repeat the same
    // numbers.
    void addRows(int count) {
        data->connection().exec(QStringLiteral("BEGIN"));
        for (int i = 1; i <= count; ++i)
            reporttest::addInconsistency(*data, 1, i, QStringLiteral("NF"), QStringLiteral("DOC%1").arg(i),
                                         QStringLiteral("descrição %1").arg(i));
        data->connection().exec(QStringLiteral("COMMIT"));
    }

    // Makes a grid of the wanted class, plain or banded, from the short column list. The grid
    // shows the fixture's own source, so it must not outlive the fixture; the tests keep it in a
    // local.
    template <class Grid> std::unique_ptr<Grid> grid(const QList<ColumnSetup>& setups) {
        auto g = std::make_unique<Grid>();
        QList<GridColumn> columns;
        for (const ColumnSetup& s : setups) {
            GridColumn c;
            c.fieldName = QString::fromLatin1(s.field);
            // Captions carry accents and are read as UTF-8, while field names are plain ASCII and
            // can go through Latin-1.
            c.caption = QString::fromUtf8(s.caption);
            c.width = s.width;
            c.visible = s.visible;
            columns << c;
        }
        g->setColumns(columns);
        g->setDataSource(&source);
        // A later grid in the same test finds the query open and shares its result, so rows have
        // to be added before the first grid is made.
        if (!query.isActive())
            query.open();
        // Wider than the columns of the banded test need, which makes that view stretch them; the
        // test relies on the difference between stretched and declared widths.
        g->resize(1200, 400);
        return g;
    }

    // Builds the listing with `build` and prints it through the preview; answers the PDF.
    PdfReader print(const std::function<void(TF_Listagem5&)>& build,
                    const QString& name = QStringLiteral("l")) {
        // The name becomes the file name, so a test that prints more than once gives each print
        // its own and does not overwrite a file it has already made.
        const QString path = dir.path(name + QStringLiteral(".pdf"));
        // Must be in place before report.preview(), which it answers in place of a window. The
        // single title expected below also shows that exactly one preview was opened.
        platform::report::ScriptedPrintPreview preview(path);
        TF_Listagem5 report;
        build(report);
        report.setTitle(QStringLiteral("Listagem Inconsistências"));
        report.preview();
        EXPECT_EQ(preview.titles(), QStringList{QStringLiteral("Visualização")});
        return PdfReader(path);
    }

    static bool portrait(const PdfReader& pdf) {
        const QSizeF size = pdf.pageSize();
        return size.width() < size.height();
    }

    // Declared before the source that points to it, so it is destroyed after it.
    platform::db::Query query;
    platform::db::DataSource source;
};

// Six columns of equal width, together narrow enough for a portrait page. The landscape case takes
// the first five and widens only the last, so that width alone turns the page.
const QList<ColumnSetup> kSix = {{"CODIGO_EMPRESA", "Empresa", 100},
                                 {"DATA", "Data", 100},
                                 {"CHAVE", "Chave", 100},
                                 {"ESPECIE", "Espécie", 100},
                                 {"DOCUMENTO", "Documento", 100},
                                 {"DESCRICAO_ERRO", "Descrição", 100}};

// Columns are laid from pixel 1 with 10 between them, and the page turns to landscape when they
// pass 718. A column that would pass 1047 even then is left out and takes up no room, so a later
// one can use the place.
TEST_F(ListingReportTest, PageTurnAndDroppedColumnsFollowTheGridsWidth) {
    addRows(2);
    struct Case {
        const char* name;
        QList<ColumnSetup> columns;
        bool portrait;
        QStringList printed;
        QStringList dropped;
    } cases[] = {
        // 1 + 6 x 100 + 5 x 10 = 651 pixels: fits the 718 of a portrait page.
        {"retrato", kSix, true, {"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}, {}},
        // The last column ends at 731: landscape, every column.
        {"paisagem",
         {kSix[0], kSix[1], kSix[2], kSix[3], kSix[4], {"DESCRICAO_ERRO", "Descrição", 170}},
         false,
         {"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"},
         {}},
        // 1..401, 411..811 (landscape), 821..1221 beyond the 1047 of landscape: left out; a narrower one
        // after it still fits at 821..921.
        {"larga",
         {{"CODIGO_EMPRESA", "Empresa", 400},
          {"DATA", "Data", 400},
          {"CHAVE", "Chave", 400},
          {"ESPECIE", "Espécie", 100}},
         false,
         {"Empresa", "Data", "Espécie"},
         {"Chave"}},
    };
    for (const Case& c : cases) {
        auto g = grid<DbGrid>(c.columns);
        const PdfReader pdf =
            print([&](TF_Listagem5& r) { r.CriaRelatorio(*g); }, QString::fromLatin1(c.name));
        ASSERT_EQ(pdf.pageCount(), 1) << c.name;
        EXPECT_EQ(portrait(pdf), c.portrait) << c.name;
        // word() gives an empty box for a text that is not on the page, so an empty box stands for
        // a dropped heading and a filled one for a printed heading.
        for (const QString& heading : c.printed)
            EXPECT_FALSE(pdf.word(1, heading).box.isEmpty()) << c.name << " " << heading.toStdString();
        for (const QString& heading : c.dropped)
            EXPECT_TRUE(pdf.word(1, heading).box.isEmpty()) << c.name << " " << heading.toStdString();
        // ESPECIE is among the printed columns of all three cases, so its value shows that rows
        // came out and not just headings.
        EXPECT_FALSE(pdf.word(1, QStringLiteral("NF")).box.isEmpty()) << c.name;
        // The footer's texts: "Emissão:" at 393 and "Página:" at 624, 328 pixels further in landscape.
        const double shift = c.portrait ? 0 : 328;
        // In landscape the two labels are expected at 721 and 952 pixels.
        const PdfReader::Word issued = pdf.word(1, QStringLiteral("Emissão:"));
        const PdfReader::Word page = pdf.word(1, QStringLiteral("Página:"));
        EXPECT_NEAR(issued.box.left(), at(393 + shift), 1.5) << c.name;
        EXPECT_NEAR(page.box.left(), at(624 + shift), 1.5) << c.name;
        const double width = pdf.pageSize().width();
        EXPECT_NEAR(pageNumber(pdf, 1).box.right(), width - kMargin, 2.0)
            << c.name << ": the page number ends at the right margin";
        // This is the last word of the title, so its right edge is the title's right edge.
        EXPECT_NEAR(pdf.word(1, QStringLiteral("Inconsistências")).box.right(), width - kMargin, 2.0)
            << c.name << ": the title ends at the right margin";
        if (QLatin1String(c.name) != QLatin1String("larga"))
            pdf.savePng(1,
                        reporttest::pageImagePath(QStringLiteral("listagem_") + QString::fromLatin1(c.name)));
    }
}

// The grid gets no data source, so the query is never opened and the report has neither fields nor
// rows to work from.
TEST_F(ListingReportTest, AGridWithNoDataSetPrintsHeaderAndFooterOnly) {
    DbGrid bare;
    GridColumn key;
    key.fieldName = QStringLiteral("CHAVE");
    key.caption = QStringLiteral("Chave");
    key.width = 100;
    // The column is there on purpose: its heading is missing from the print because there is no
    // data set, not because the grid has no columns.
    bare.setColumns({key});
    const PdfReader pdf = print([&](TF_Listagem5& r) { r.CriaRelatorio(bare); });
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_TRUE(portrait(pdf));
    const QString text = pdf.text(1);
    EXPECT_TRUE(text.contains(QStringLiteral("Listagem Inconsistências")));
    EXPECT_TRUE(text.contains(QStringLiteral("Emissão:")));
    EXPECT_TRUE(text.contains(QStringLiteral("Página:")));
    EXPECT_TRUE(pdf.word(1, QStringLiteral("Chave")).box.isEmpty());
    EXPECT_EQ(pdf.imageCount(1), 0) << "no logo: the area stays empty";
}

// The same three columns, the middle one hidden, go through both kinds of grid. The hidden
// column's heading and value must both appear for the plain grid and both be absent for the banded
// one.
TEST_F(ListingReportTest, ABandedViewPrintsItsShownColumnsAndAPlainGridItsHiddenOnesToo) {
    addRows(1);
    const QList<ColumnSetup> columns = {
        {"CHAVE", "Chave", 80}, {"ESPECIE", "Espécie", 80, false}, {"DOCUMENTO", "Documento", 80}};
    auto plain = grid<DbGrid>(columns);
    const PdfReader plainPdf = print([&](TF_Listagem5& r) { r.CriaRelatorio(*plain); }, QStringLiteral("p"));
    EXPECT_FALSE(plainPdf.word(1, QStringLiteral("Espécie")).box.isEmpty());
    EXPECT_FALSE(plainPdf.word(1, QStringLiteral("NF")).box.isEmpty());

    auto banded = grid<DbBandedGrid>(columns);
    const PdfReader bandedPdf =
        print([&](TF_Listagem5& r) { r.CriaRelatorio(*banded); }, QStringLiteral("b"));
    EXPECT_TRUE(bandedPdf.word(1, QStringLiteral("Espécie")).box.isEmpty());
    EXPECT_TRUE(bandedPdf.word(1, QStringLiteral("NF")).box.isEmpty());
    // The shown columns close up at the widths they are given, not at their share of the 1200-pixel view
    // that fits them to its width (a maximised window would push columns off the page); numbers and texts
    // are right-aligned in a rich-grid view.
    const double keyWidth = banded->declaredWidth(0);
    // Index 2 and not 1: the hidden column still counts in the grid's numbering.
    const double documentWidth = banded->declaredWidth(2);
    EXPECT_EQ(keyWidth, 80);
    // Without a real stretch the two widths would be equal and the position checks below could not
    // tell which one the report used.
    ASSERT_GT(banded->columnWidth(0), keyWidth) << "the view stretches its columns";
    // With both widths at 80 the right edges fall at 81 and 171. Had the hidden column kept its
    // place, the second would end at 261.
    EXPECT_NEAR(bandedPdf.word(1, QStringLiteral("Chave")).box.right(), at(1 + keyWidth), 2.0);
    EXPECT_NEAR(bandedPdf.word(1, QStringLiteral("Documento")).box.right(),
                at(1 + keyWidth + 10 + documentWidth), 2.0);
}

// Both cases print the same grid; only the TableView wrapper differs, so any change in alignment
// comes from the way the grid is handed over.
TEST_F(ListingReportTest, TextIsLeftAlignedForAPlainGridAndRightAlignedForARichGridView) {
    addRows(1);
    // ESPECIE (text) from 1 to 151, CHAVE (number) from 161 to 261.
    const QList<ColumnSetup> columns = {{"ESPECIE", "Espécie", 150}, {"CHAVE", "Chave", 100}};
    auto g = grid<DbGrid>(columns);
    struct Case {
        const char* name;
        std::function<void(TF_Listagem5&)> build;
        bool textRight;
    } cases[] = {
        {"plain", [&](TF_Listagem5& r) { r.CriaRelatorio(*g); }, false},
        {"table view", [&](TF_Listagem5& r) { r.CriaRelatorio(TF_Listagem5::TableView{*g}); }, true},
    };
    for (const Case& c : cases) {
        // The case's name also names the file, with its blank taken out: "table view" prints to
        // tableview.pdf.
        const PdfReader pdf = print(c.build, QString::fromLatin1(c.name).remove(QLatin1Char(' ')));
        const PdfReader::Word kind = pdf.word(1, QStringLiteral("NF"));
        const PdfReader::Word heading = pdf.word(1, QStringLiteral("Espécie"));
        if (c.textRight) {
            EXPECT_NEAR(kind.box.right(), at(151), 2.0) << c.name;
            EXPECT_NEAR(heading.box.right(), at(151), 2.0) << c.name;
        } else {
            EXPECT_NEAR(kind.box.left(), at(1), 1.5) << c.name;
            EXPECT_NEAR(heading.box.left(), at(1), 1.5) << c.name;
        }
        // The number column ends at 1 + 150 + 10 + 100 = 261 and is right-aligned in both cases,
        // unlike the text column.
        EXPECT_NEAR(pdf.word(1, QStringLiteral("1")).box.right(), at(261), 2.0)
            << c.name << ": numbers right";
    }
}

// Stores a picture for the company, prints enough rows for three pages, and counts both the
// statements that fetch the picture and the pages that show it.
TEST_F(ListingReportTest, TheLogoIsReadOncePerReportAndPagesAreNumbered) {
    QImage logo(120, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    // The picture is encoded in memory and then written into the UPDATE as a hexadecimal blob
    // literal, so no image file is needed.
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(logo.save(&buffer, "BMP"));
    data->connection().exec(
        QStringLiteral("UPDATE \"VELDA_FIS.EMPRESA\" SET LOGOTIPO = X'%1' WHERE CODIGO_EMPRESA = 1")
            .arg(QString::fromLatin1(bmp.toHex())));
    // 928 pixels for details on a page, 17 each: 54 rows a page.
    addRows(130);
    auto g = grid<DbGrid>({{"CHAVE", "Chave", 80}, {"DOCUMENTO", "Documento", 120}});
    // The UPDATE above names LOGOTIPO as well; clearing the log here keeps the count to what
    // printing itself reads.
    log.clear();
    const PdfReader pdf = print([&](TF_Listagem5& r) { r.CriaRelatorio(*g); });
    int logoReads = 0;
    for (const QString& sql : log.sqls())
        logoReads += sql.contains(QStringLiteral("LOGOTIPO")) ? 1 : 0;
    EXPECT_EQ(logoReads, 1);
    // At 54 rows a page, 130 rows fill two pages and leave 22 for the third, where DOC130 is then
    // looked for.
    ASSERT_EQ(pdf.pageCount(), 3);
    for (int page = 1; page <= 3; ++page) {
        EXPECT_EQ(pdf.imageCount(page), 1) << "the logo heads every page";
        EXPECT_FALSE(pageNumber(pdf, page).box.isEmpty()) << page;
    }
    EXPECT_TRUE(pdf.text(3).contains(QStringLiteral("DOC130")));
}

} // namespace
