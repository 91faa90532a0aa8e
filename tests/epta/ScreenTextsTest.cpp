// Every screen a clerk meets, filled as in use, measured in the screens' own faces: no caption, label,
// button, tab, column or band title, nor any heading or value of the printed listing, is cut. Each screen
// also leaves its picture in the screenshot folder.
#include "epta/screens/ParametrosTab.h"
#include "epta/screens/TF_IntegracaoEPTA.h"
#include "epta/screens/TF_IntegracaoEPTADetalhe.h"
#include "erpdb/ErpDb.h"
#include "framework/PrintedReports.h"
#include "framework/TF_FiltroGlobal2.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "platform/db/DbError.h"
#include "platform/report/BandedReport.h"
#include "platform/report/PrintPreview.h"
#include "platform/widgets/DbBandedGrid.h"
#include "platform/widgets/FileDialog.h"
#include "platform/widgets/FontRegistry.h"
#include "shared/TF_Erro.h"
#include "support/LibraryFixture.h"
#include "support/ModalDriver.h"
#include "support/TextFit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPrintPreviewWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using platform::widgets::mrNo;
using testsupport::ModalDriver;
using testsupport::TextFit;

namespace {

// The report the preview shows, measured before the real preview opens on it.
class MeasuringPreview : public platform::report::PrintPreview {
public:
    // The object is the installed preview exactly as long as it lives, so it must exist before the
    // print action is triggered. The destructor takes the pointer away again, or later prints
    // would reach a destroyed object.
    MeasuringPreview() { install(this); }
    ~MeasuringPreview() override { install(nullptr); }
    // A copy's destructor would uninstall the preview while the first object is still in use.
    MeasuringPreview(const MeasuringPreview&) = delete;
    MeasuringPreview& operator=(const MeasuringPreview&) = delete;

    // Everything the test needs is copied out of the report before the real preview opens, so the
    // checks can be made after the print action has returned and need no report any more.
    void show(platform::report::BandedReport& report) override {
        ++shown;
        clipped = TextFit::clippedTexts(report);
        // Headings are appended in the order of the band's elements. A second showing would add
        // them again, which is one reason the test insists on a single one.
        for (const auto& e : report.band(platform::report::BandKind::ColumnHeader).elements())
            headings << e.text;
        portrait = report.page().orientation == QPageLayout::Portrait;
        // The real window still has to open: the test's driver waits for it, takes its picture and
        // closes it.
        platform::report::QtPrintPreview().show(report);
    }
    int shown = 0;
    QStringList clipped;
    QStringList headings;
    bool portrait = false;
};

// Gives each test a demo database of its own and the main screen open on it. The dialogs are
// modal, so a test first sets up a ModalDriver with the work to do inside the dialog, then
// triggers the action that opens it. That call returns once the driver's work has closed the
// dialog, and the results are checked afterwards.
class ScreenTextsTest : public testsupport::LibraryFixture {
protected:
    // With a face missing, Qt would measure a substitute and the widths would mean nothing, so the
    // test is skipped. A skip here leaves out the test body, but googletest still calls TearDown,
    // which then meets no screen and no open connection.
    void SetUp() override {
        const QStringList faces = platform::widgets::FontRegistry::registerFonts();
        if (!faces.contains(QStringLiteral("MS Sans Serif")) || !faces.contains(QStringLiteral("Tahoma")))
            GTEST_SKIP() << "the screens' faces are not installed (Debian package fonts-wine, folder "
                         << platform::widgets::FontRegistry::defaultFolder().toStdString()
                         << "): texts cannot be measured as a clerk sees them";
        dbPath = dir.path(QStringLiteral("demo.db"));
        // The file is created before it is opened, and the library gets the connection's handle
        // before dialogs are registered and the screen is built.
        erpdb::createDatabase(dbPath, erpdb::DataSet::Demo);
        connection = erpdb::openDatabase(dbPath);
        connection.setCompany(1);
        attachLibrary(connection.handle());
        framework::registerPrintedReports();
        framework::TF_FiltroGlobal2::registerForBrowseScreens();
        // The context takes ownership of the dialog; the plain pointer kept here only reaches its
        // widgets.
        search = &libraryContext->registerDialog(std::make_unique<framework::TF_PesquisaGlobal5>());
        screen = std::make_unique<epta::TF_IntegracaoEPTA>();
        screen->show();
        // Read right after show(), before the geometry set below replaces the size the screen
        // chose for itself.
        openedMaximised = screen->windowState().testFlag(Qt::WindowMaximized);
        // Maximised on a 1366 x 768 display, as a window manager shows it.
        screen->setGeometry(0, 0, 1366, 740);
        QApplication::setActiveWindow(screen.get()); // as the window manager makes it
        QApplication::processEvents();
    }

    // Takes things down in the reverse order: the screen goes first, while its registrations and
    // data are still there, and the connection is closed last, after the base fixture has finished
    // with the library attached to it.
    void TearDown() override {
        screen.reset();
        framework::TF_FiltroGlobal2::unregisterForBrowseScreens();
        framework::unregisterPrintedReports();
        LibraryFixture::TearDown();
        connection.close();
    }

    // Saves the picture of `w` as `name` and expects every text of it whole.
    static void expectWhole(QWidget* w, const QString& name) {
        // Pending layout and paint events are handled first, so that the picture and the measuring
        // see the final sizes. The picture is saved before the check and is there for a failing
        // screen too.
        QApplication::processEvents();
        testsupport::saveScreenshot(w, name);
        const QStringList cut = TextFit::clippedTexts(w);
        EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << ":\n"
                                   << cut.join(QLatin1Char('\n')).toStdString();
    }

    // Opens a new import in the detail screen, loads the sample with errors, runs `inside` while the
    // screen is shown and leaves it; the import stays in the list.
    void importErrorsSample(const std::function<void(epta::TF_IntegracaoEPTADetalhe&)>& inside = {}) {
        // The driver must exist before B_Adiciona is clicked, because that click does not return
        // until the detail screen is closed.
        auto& detail = *screen->F_IntegracaoEPTADetalhe;
        ModalDriver driver(
            [&](QWidget* w) {
                // The file name is laid ready before the click, since the file dialog asks for it
                // while the click is still running.
                files.answer(
                    QDir(dir.path(QStringLiteral("epta"))).filePath(QStringLiteral("abast_erros.txt")));
                detail.B_Importar->click();
                if (inside)
                    inside(detail);
                // Likewise, the "no" has to be waiting before B_Sair is clicked, as the question
                // comes up during the click.
                boxes.answer(mrNo);
                w->findChild<QAbstractButton*>(QStringLiteral("B_Sair"))->click();
            },
            QStringLiteral("F_IntegracaoEPTADetalhe"), 60000);
        screen->B_Adiciona->click();
        // A failed ASSERT leaves only this helper and not the test that called it; tests that need
        // the import in the list check the record count themselves.
        ASSERT_TRUE(driver.acted());
        EXPECT_FALSE(driver.timedOut());
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    }

    QString dbPath;
    erpdb::Connection connection;
    framework::TF_PesquisaGlobal5* search = nullptr; // the context's
    std::unique_ptr<epta::TF_IntegracaoEPTA> screen;
    bool openedMaximised = false;
    platform::widgets::ScriptedFileDialog files;
};

TEST_F(ScreenTextsTest, TheDetailScreenWithTheErrorsSampleShowsEveryTitleWhole) {
    int lines = 0;
    QStringList toolTips;
    QPoint centre;
    // The values are copied into locals while the detail screen is shown, and judged only after it
    // has closed.
    importErrorsSample([&](epta::TF_IntegracaoEPTADetalhe& detail) {
        lines = detail.qryImportacaoItem.recordCount();
        centre = detail.frameGeometry().center();
        expectWhole(&detail, QStringLiteral("F_IntegracaoEPTADetalhe_erros"));
        auto* grid = detail.grdDetalhe;
        const int message = grid->columnOfField(QStringLiteral("MENSAGEM_ERRO"));
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            toolTips << grid->model()->index(row, message).data(Qt::ToolTipRole).toString();
    });
    EXPECT_GT(lines, 0) << "the sample's lines are listed";
    // Opened over the maximised main screen, in its middle.
    EXPECT_LE((centre - screen->frameGeometry().center()).manhattanLength(), 4)
        << centre.x() << "," << centre.y();
    // A line's messages, each on its own line of the "Mensagem" tool-tip.
    const auto several = std::find_if(toolTips.begin(), toolTips.end(),
                                      [](const QString& t) { return t.count(QLatin1Char('\n')) >= 1; });
    // An ASSERT, because the loop below would otherwise read past the end of the list. One line
    // break is enough, as it means two messages.
    ASSERT_NE(several, toolTips.end()) << toolTips.join(QLatin1Char('|')).toStdString();
    for (const QString& line : several->split(QLatin1Char('\n')))
        EXPECT_TRUE(line.startsWith(QLatin1Char('-'))) << line.toStdString();
}

TEST_F(ScreenTextsTest, TheMainScreenShowsEveryTextWholeOnBothTabs) {
    EXPECT_TRUE(openedMaximised) << "a window manager shows the main screen maximised";
    importErrorsSample();
    // An empty list would have no values to measure, and the test would pass without proving
    // anything about them.
    ASSERT_GT(screen->MainTable.recordCount(), 0);
    // A tab widget shows only its current page, so each page, the inner one included, is brought
    // forward before it is measured.
    screen->PageControl1->setCurrentWidget(screen->tabImportacoes);
    expectWhole(screen.get(), QStringLiteral("F_IntegracaoEPTA_Importacoes"));
    screen->PageControl1->setCurrentWidget(screen->tabParametros);
    expectWhole(screen.get(), QStringLiteral("F_IntegracaoEPTA_DeParaProdutos"));
    screen->tabParametros->PageControl2->setCurrentWidget(screen->tabParametros->tabPlacas);
    expectWhole(screen.get(), QStringLiteral("F_IntegracaoEPTA_Placas"));
}

TEST_F(ScreenTextsTest, TheSearchDialogListsTheMaterialsWithEveryTitleWhole) {
    screen->PageControl1->setCurrentWidget(screen->tabParametros);
    auto* products = screen->tabParametros->cxGridDeParaProdutosDBBandedTV;
    int rows = 0;
    bool inView = false;
    ModalDriver driver(
        [&](QWidget* w) {
            rows = search->findChild<QAbstractItemView*>()->model()->rowCount();
            // Every column starts in view, none pushed out by a column wider than the window.
            auto* grid = search->DBGrid1;
            const QModelIndex last = grid->model()->index(0, grid->model()->columnCount() - 1);
            // Only the column's left edge has to be in view: in a viewport 800 wide, a column
            // starting at 790 passes. Without rows the index is invalid and its empty rectangle
            // starts at 0, so this says something only together with the row count checked below.
            inView = grid->visualRect(last).left() < grid->viewport()->width();
            expectWhole(w, QStringLiteral("F_PesquisaGlobal5"));
            search->B_Cancela->click();
        },
        QStringLiteral("F_PesquisaGlobal5"));
    // Stands for the clerk pressing the button in a cell of that column; it returns when the
    // search is cancelled.
    emit products->cellButtonClicked(products->columnOfField(QStringLiteral("CODIGO_MATERIAL_PARA")));
    ASSERT_TRUE(driver.acted());
    EXPECT_FALSE(driver.timedOut());
    EXPECT_GT(rows, 0) << "the search starts with the whole list";
    EXPECT_TRUE(inView) << "the last column starts out of view";
}

TEST_F(ScreenTextsTest, TheFilterDialogWithACriterionShowsEveryTextWhole) {
    importErrorsSample();
    ModalDriver driver(
        [&](QWidget* w) {
            // Inserting a criterion first puts its row on the dialog, so that its texts are
            // measured too. Cancelling afterwards leaves the dialog without accepting it.
            w->findChild<QToolButton*>(QStringLiteral("DBNavigatorInsert"))->click();
            expectWhole(w, QStringLiteral("F_FiltroGlobal2"));
            w->findChild<QToolButton*>(QStringLiteral("B_Cancela"))->click();
        },
        QStringLiteral("F_FiltroGlobal2"));
    screen->Filtro1->trigger();
    ASSERT_TRUE(driver.acted()) << "the filter dialog did not open";
    EXPECT_FALSE(driver.timedOut());
}

TEST_F(ScreenTextsTest, TheErrorDialogShowsItsWordingWhole) {
    shared::TF_Erro dialog;
    ModalDriver driver(
        [&](QWidget* w) {
            expectWhole(w, QStringLiteral("F_Erro"));
            dialog.SpeedButton1->click();
        },
        QStringLiteral("F_Erro"));
    // A constraint over two columns with their full names gives the dialog a long technical text
    // to find room for.
    dialog.Translate(nullptr, platform::db::DatabaseError(QStringLiteral(
                                  "UNIQUE constraint failed: VELDA_FRO.PARAMETRO_PLACA_EPTA.PLACA, "
                                  "VELDA_FRO.PARAMETRO_PLACA_EPTA.CODIGO_MATERIAL")));
    ASSERT_TRUE(driver.acted());
    EXPECT_FALSE(driver.timedOut());
}

TEST_F(ScreenTextsTest, TheImportListingPrintsEveryHeadingAndValueWhole) {
    importErrorsSample();
    ASSERT_GT(screen->MainTable.recordCount(), 0);
    MeasuringPreview preview;
    ModalDriver driver(
        [&](QWidget* w) {
            // Maximised on the display, the page as wide as the window.
            w->setGeometry(0, 0, 1366, 740);
            if (auto* view = w->findChild<QPrintPreviewWidget*>())
                view->fitToWidth();
            QApplication::processEvents();
            testsupport::saveScreenshot(w, QStringLiteral("Visualizacao_listagem"));
            w->close();
        },
        QStringLiteral("Visualizacao"));
    screen->Imprime1->trigger();
    ASSERT_TRUE(driver.acted()) << "the preview did not open";
    EXPECT_FALSE(driver.timedOut());
    // Checked before the rest: had the preview not been shown, the list of cut texts would be
    // empty and look like a success.
    ASSERT_EQ(preview.shown, 1);
    EXPECT_TRUE(preview.clipped.isEmpty()) << preview.clipped.join(QLatin1Char('\n')).toStdString();
    // The list's seven columns, on a portrait page whatever the window's size.
    EXPECT_EQ(preview.headings, (QStringList{"Id Importação", "Usuário", "Data", "Nome do Arquivo",
                                             "Situação", "Importados", "Processados"}));
    EXPECT_TRUE(preview.portrait);
}

} // namespace
