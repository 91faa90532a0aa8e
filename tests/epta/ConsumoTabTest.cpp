// The "Consumo" tab of the main screen on the demo database with months of generated supplies, one vehicle
// losing fuel: what it lists, when it reads, what it draws, and its printed listing. Each state leaves its
// picture in the screenshot folder and the listing its PDF.
#include "epta/screens/ConsumoTab.h"

#include "epta/core/ConsumptionTable.h"
#include "epta/core/EptaStatements.h"
#include "epta/core/SupplyImporter.h"
#include "epta/screens/ConsumoListagem.h"
#include "epta/screens/TF_IntegracaoEPTA.h"
#include "erpdb/ErpDb.h"
#include "erpdb/SupplyFile.h"
#include "framework/PrintedReports.h"
#include "platform/db/UpdateSql.h"
#include "platform/report/BandedReport.h"
#include "platform/report/PdfOutput.h"
#include "platform/report/PrintPreview.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FontRegistry.h"
#include "support/LibraryFixture.h"
#include "support/ModalDriver.h"
#include "support/PdfReader.h"
#include "support/TextFit.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <gtest/gtest.h>

using testsupport::TextFit;

namespace {

// Imports generated supplies into a fresh demo database, opens the main screen on it and checks
// the consumption tab from three sides: the statement log shows how often it reads, the grid and
// charts what it shows, and a preview that writes PDFs what it prints. The fixture has to finish
// the import before it creates the screen and searches, since the tests start from that first
// result. The last test needs no database: it hands made-up rows straight to the listing to force
// several pages.
QString screenshotFile(const QString& name) {
    // A non-empty environment variable wins over the folder fixed at build time under the same
    // name. The folder is then created on demand, because neither QFile nor a PDF writer makes
    // missing parents.
    const QDir folder(qEnvironmentVariableIsEmpty("EPTA_SCREENSHOT_DIR")
                          ? QStringLiteral(EPTA_SCREENSHOT_DIR)
                          : qEnvironmentVariable("EPTA_SCREENSHOT_DIR"));
    QDir().mkpath(folder.path());
    return folder.filePath(name);
}

// The report the preview would show, printed to a PDF instead of shown.
class CapturingPreview : public platform::report::PrintPreview {
public:
    // Takes the reports from construction to destruction. The destructor installs null and does
    // not bring back an earlier preview, so of two alive at once the later one gets the reports,
    // and once either is gone neither is installed.
    explicit CapturingPreview(const QString& path) : pdf(path) { install(this); }
    ~CapturingPreview() override { install(nullptr); }
    CapturingPreview(const CapturingPreview&) = delete;
    CapturingPreview& operator=(const CapturingPreview&) = delete;

    // Measures the report first and then prints it to `pdf`. `headings` and `pastTheEdge` grow
    // with each call while `clipped` and `pages` describe the last report, so a test that compares
    // headings should also see that `shown` is 1.
    void show(platform::report::BandedReport& report) override {
        ++shown;
        clipped = TextFit::clippedTexts(report);
        for (const auto& e : report.band(platform::report::BandKind::ColumnHeader).elements()) {
            headings << e.text;
            // An element that ends exactly at the band's width still counts as inside; one unit
            // more puts its text on the list.
            if (e.right() > report.bandWidth())
                pastTheEdge << e.text;
        }
        pages = platform::report::printToPdf(report, pdf);
    }
    QString pdf;
    int shown = 0;
    int pages = 0;
    QStringList clipped;
    QStringList headings;
    QStringList pastTheEdge; // columns that would print past the page's printable width
};

class ConsumoTabTest : public testsupport::LibraryFixture {
protected:
    // Each step needs the one before: the database file, the connection, the library attached to
    // its handle, the imported supplies, and at last the screen that searches them.
    void SetUp() override {
        const QStringList faces = platform::widgets::FontRegistry::registerFonts();
        // Both faces are needed before text widths mean anything here; with substitutes the
        // clipping checks would measure other letters, so the tests skip them.
        fontsInstalled =
            faces.contains(QStringLiteral("MS Sans Serif")) && faces.contains(QStringLiteral("Tahoma"));
        const QString path = dir.path(QStringLiteral("demo.db"));
        erpdb::createDatabase(path, erpdb::DataSet::Demo);
        connection = erpdb::openDatabase(path);
        connection.setCompany(1);
        attachLibrary(connection.handle());
        framework::registerPrintedReports();
        // About eight months of the demo's vehicles; BRA2E19 loses fuel over the second half.
        loadThroughTheImporter(
            QString::fromLatin1(erpdb::generateSupplyFile(320, 1, 11, QStringLiteral("BRA2E19")))
                .trimmed()
                .split(QStringLiteral("\r\n")));
        screen = std::make_unique<epta::TF_IntegracaoEPTA>();
        screen->show();
        screen->setGeometry(0, 0, 1366, 740);
        QApplication::processEvents();
        // The period is set before the search is run by hand. It reaches to the end of December,
        // so that a later test can move its start to June and still find supplies.
        screen->edtDataInicial->setDate(QDate(2024, 3, 1));
        screen->edtDataFinal->setDate(QDate(2024, 12, 31));
        screen->B_LocalizaClick(screen.get());
    }
    // The screen goes first, while the library and the connection its datasets read through still
    // exist; the connection is closed last.
    void TearDown() override {
        screen.reset();
        framework::unregisterPrintedReports();
        LibraryFixture::TearDown();
        connection.close();
    }

    // Builds one import by hand as number 1: its header row, then the item dataset filtered on the
    // same number, then the lines. The header is inserted first so that the stored lines have an
    // import to belong to.
    static void loadThroughTheImporter(const QStringList& lines) {
        platform::db::Query mapping;
        mapping.sql().setLines(epta::EptaStatements::deParaProdutos());
        mapping.open();
        const double id = 1;
        platform::db::Query header;
        header.sql().setLines(epta::EptaStatements::importacaoInsert());
        header.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(id);
        header.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(1);
        header.paramByName(QStringLiteral("USUARIO_IMPORTACAO")).setAsString(QStringLiteral("VELDA"));
        header.paramByName(QStringLiteral("DATA_IMPORTACAO")).setAsDateTime(QDateTime::currentDateTime());
        header.paramByName(QStringLiteral("NOME_ARQUIVO")).setAsString(QStringLiteral("frota.txt"));
        header.paramByName(QStringLiteral("EXTENSAO_ARQUIVO")).setAsString(QStringLiteral("txt"));
        header.paramByName(QStringLiteral("SITUACAO")).setAsString(QStringLiteral("P"));
        header.execSql();
        platform::db::Query items;
        platform::db::UpdateSql update;
        // `items` has no statement until this call, so the parameter can be set and the dataset
        // opened only after it.
        epta::SupplyImporter::setUpItems(items, update, [id] { return id; });
        items.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(id);
        items.open();
        epta::SupplyImporter importer(items,
                                      {.company = 1, .productMapping = &mapping, .movementTypeSet = true});
        importer.load(lines);
    }

    // How many times the period's supplies were read since the log was last cleared.
    int reads() const {
        // A statement counts when it passes all three text tests. The one with ROW_NUMBER is left
        // out, so a refresh that runs several statements still adds one to the count.
        return int(std::count_if(log.statements.begin(), log.statements.end(), [](const auto& s) {
            // The period's supplies with their products: the consumption's statement alone reads both.
            return s.sql.contains(QStringLiteral("T.IDENTIFICADOR_PRODUTO")) &&
                   s.sql.contains(QStringLiteral("BETWEEN")) && !s.sql.contains(QStringLiteral("ROW_NUMBER"));
        }));
    }

    // Declared before `screen`, so it is destroyed after it even when SetUp stops halfway and
    // nothing was reset by hand.
    erpdb::Connection connection;
    std::unique_ptr<epta::TF_IntegracaoEPTA> screen;
    bool fontsInstalled = false;
};

TEST_F(ConsumoTabTest, ListsTheVehicleLosingFuelFirstAndReadsOnceForEachFilter) {
    ASSERT_EQ(screen->PageControl1->indexOf(screen->tabConsumo), 2);
    EXPECT_EQ(screen->PageControl1->tabText(2), QStringLiteral("Consumo"));
    // Drops what SetUp's search logged, so the single read counted below is the one caused by
    // showing the tab.
    log.clear();
    screen->PageControl1->setCurrentWidget(screen->tabConsumo);
    QApplication::processEvents();
    EXPECT_EQ(reads(), 1);

    auto* tab = screen->tabConsumo;
    const auto& rows = tab->table()->rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].plate, QStringLiteral("BRA2E19"));
    // First place alone would not show that the loss was noticed; the row must also carry
    // warnings.
    EXPECT_GT(rows[0].warnings, 0);
    QStringList headings;
    for (int c = 0; c < tab->grid()->model()->columnCount(); ++c)
        headings << tab->grid()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headings, (QStringList{"Placa", "Veículo", "Material", "Abastecimentos", "Litros",
                                     "Km ou Horas", "Consumo médio", "Mediana", "Avisos"}));

    // The first row drawn: its supplies, the flagged ones in red.
    EXPECT_EQ(tab->grid()->selectionModel()->currentIndex().row(), 0);
    // Stays 0 when no series has that name, so a missing series fails the check below just as an
    // empty one does. The cast relies on the series of that name being a scatter series.
    int flagged = 0;
    for (QAbstractSeries* s : tab->consumptionChart()->chart()->series())
        if (s->name() == QStringLiteral("Com aviso"))
            flagged = int(static_cast<QScatterSeries*>(s)->count());
    EXPECT_GT(flagged, 0);
    EXPECT_EQ(tab->litresChart()->chart()->series().size(), 1);
    testsupport::saveScreenshot(screen.get(), QStringLiteral("F_IntegracaoEPTA_Consumo"));
    if (fontsInstalled) {
        const QStringList cut = TextFit::clippedTexts(tab->grid());
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    }

    // Leaving the tab and coming back reads nothing; a new period reads once.
    screen->PageControl1->setCurrentWidget(screen->tabImportacoes);
    screen->PageControl1->setCurrentWidget(screen->tabConsumo);
    // Choosing another row redraws the charts from the rows already held; the count of 1 after it
    // covers this as well as the return to the tab.
    tab->grid()->selectRow(3);
    QApplication::processEvents();
    EXPECT_EQ(reads(), 1);
    screen->edtDataInicial->setDate(QDate(2024, 6, 1));
    screen->B_LocalizaClick(screen.get());
    // The log was not cleared in between, so 2 is the first read plus one for the new period.
    EXPECT_EQ(reads(), 2);
    EXPECT_EQ(tab->periodText(),
              QStringLiteral("Empresa 1-Transportes São João Ltda, de 01/06/2024 a 31/12/2024"));
}

TEST_F(ConsumoTabTest, CtrlPPrintsTheTabWithTheChartOnTheFirstPage) {
    screen->PageControl1->setCurrentWidget(screen->tabConsumo);
    QApplication::processEvents();
    // Has to exist before the action is triggered, because the report goes to whichever preview is
    // installed at that moment.
    CapturingPreview preview(screenshotFile(QStringLiteral("Consumo_listagem.pdf")));
    screen->Imprime1->trigger();
    ASSERT_EQ(preview.shown, 1);
    // Compares the whole list, so order and number of the printed columns must match the table's
    // titles, with no extra text in the header band.
    EXPECT_EQ(preview.headings, epta::ConsumptionTable::titles());
    EXPECT_TRUE(preview.pastTheEdge.isEmpty()) << preview.pastTheEdge.join(QLatin1Char('|')).toStdString();
    if (fontsInstalled) {
        EXPECT_TRUE(preview.clipped.isEmpty()) << preview.clipped.join(QLatin1Char('\n')).toStdString();
    }
    const testsupport::PdfReader pdf(preview.pdf);
    // The chart and the worst rows on the first page.
    ASSERT_GE(pdf.pageCount(), 1);
    // Pages count from 1 here. At least one image is asked for, which does not tell the chart from
    // a logo; the listing's own test below makes that distinction.
    EXPECT_GE(pdf.imageCount(1), 1);
    const QString text = pdf.text(1);
    EXPECT_TRUE(text.contains(QStringLiteral("Consumo por Placa e Material"))) << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("Empresa 1-Transportes São João Ltda, de 01/03/2024 a 31/12/2024")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("BRA2E19 CAMINHÃO SCANIA R450 - 1001 - ÓLEO DIESEL S10")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("RTA3B45"))) << text.toStdString();
    EXPECT_TRUE(pdf.savePng(1, screenshotFile(QStringLiteral("Consumo_listagem.png")), 100));

    // Elsewhere Ctrl+P still prints the import list.
    screen->PageControl1->setCurrentWidget(screen->tabImportacoes);
    // Takes over from `preview`, which is still alive, so this report's headings land in a fresh
    // list.
    CapturingPreview imports(screenshotFile(QStringLiteral("Importacoes_listagem.pdf")));
    screen->Imprime1->trigger();
    EXPECT_TRUE(imports.headings.contains(QStringLiteral("Id Importação")));
}

// The chart prints on the first page only, however many pages the rows take.
TEST(ConsumoListagem, TheChartIsOnTheFirstPageOnly) {
    // Enough rows for three pages or more, which the comparison of pages two and three depends on.
    std::vector<epta::ConsumptionRow> rows(90);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Pads the index to four digits, so row 7 becomes AAA0007 and each plate is different.
        rows[i].plate = QStringLiteral("AAA%1").arg(i, 4, 10, QLatin1Char('0'));
        rows[i].material = 1001;
        rows[i].supplies = 3;
    }
    QImage chart(900, 500, QImage::Format_RGB32);
    chart.fill(Qt::darkBlue);
    testsupport::TempDir dir;
    const QString path = dir.path(QStringLiteral("consumo.pdf"));
    epta::ConsumoListagem listing(rows, QStringLiteral("Empresa 1"), chart);
    ASSERT_GE(platform::report::printToPdf(listing, path), 3);
    const testsupport::PdfReader pdf(path);
    // The logo on every page, the chart on the first besides.
    EXPECT_EQ(pdf.imageCount(1), pdf.imageCount(2) + 1);
    // Two later pages with equal counts show that page one is the exception, not that the images
    // dwindle from page to page.
    EXPECT_EQ(pdf.imageCount(2), pdf.imageCount(3));
    // Printed twice, the second time the same.
    ASSERT_GE(platform::report::printToPdf(listing, path), 3);
    EXPECT_EQ(testsupport::PdfReader(path).imageCount(1), pdf.imageCount(2) + 1);
}

} // namespace
