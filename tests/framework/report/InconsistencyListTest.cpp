/*
 * Raises an accounting error through dialog.Translate and checks the list window it opens, the
 * report printed from it and the table behind it. A function registered on the SQLite handle takes
 * the place of the server's recording procedure, so each test decides which rows exist by the time
 * the list would open. The window lives only inside the Translate call: a ModalDriver made
 * beforehand works on it from within, copies what it sees into locals, and the checks after the
 * call compare those copies. The footer text is checked apart, without a window.
 */
#include "ReportTestSupport.h"
#include "framework/PrintedReports.h"
#include "framework/TF_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/DbError.h"
#include "platform/report/Printer.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/SpeedButton.h"
#include "shared/TF_Erro.h"
#include "support/ModalDriver.h"
#include "support/PdfReader.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <sqlite3.h>

using framework::TF_ProcessarContabilizacaoInconsistencia;
using testsupport::ModalDriver;
using testsupport::PdfReader;

namespace {

// Has the server's recording procedure write the rows of `insert` (an INSERT statement, or none).
void recordingWrites(sqlite3* db, const QByteArray* insert) {
    // The lambda captures nothing, because SQLite takes a plain function pointer; the statement
    // arrives through the user data instead. With a null pointer there it runs nothing and still
    // answers NULL, which is how a recording without rows is played.
    auto fn = [](sqlite3_context* ctx, int, sqlite3_value**) {
        const auto* sql = static_cast<const QByteArray*>(sqlite3_user_data(ctx));
        char* error = nullptr;
        if (sql && sqlite3_exec(sqlite3_context_db_handle(ctx), sql->constData(), nullptr, nullptr, &error) !=
                       SQLITE_OK) {
            // SQLite copies the error text here, so the buffer that sqlite3_exec allocated can be
            // freed right after.
            sqlite3_result_error(ctx, error, -1);
            sqlite3_free(error);
            return;
        }
        sqlite3_result_null(ctx);
    };
    // Registering the same name with the same argument count and encoding replaces the earlier
    // function, so a loop can call this once per case. SQLite keeps only the pointer and gets no
    // destructor for it: the caller's QByteArray must stay alive until the last call that can
    // reach the function.
    sqlite3_create_function(db, "VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", 0, SQLITE_UTF8,
                            const_cast<QByteArray*>(insert), fn, nullptr, nullptr);
}

// Wrapping in the PDF puts breaks where the source text has blanks, so both sides of a comparison
// go through this before contains() can match them.
QString withoutBlanks(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// Gives each test a current company, the registered printed reports and a description too long for
// the list's cell. The reports are registered globally, so TearDown has to take them out again
// before the next test registers its own.
class InconsistencyListTest : public testsupport::ErpFixture {
protected:
    void SetUp() override {
        ErpFixture::SetUp();
        data->company(1, QStringLiteral("Transportes São João Ltda"));
        data->connection().setCompany(1);
        framework::registerPrintedReports();
        // Each word, such as "falha001 ", takes 9 characters, so the 40 words make 360, well over
        // the 250 that the list shows of a description. The distinct numbers make a lost or
        // repeated piece visible.
        for (int i = 1; i <= 40; ++i)
            longText += QStringLiteral("falha%1 ").arg(i, 3, 10, QLatin1Char('0'));
        longText = longText.left(400);
    }
    void TearDown() override {
        framework::unregisterPrintedReports();
        ErpFixture::TearDown();
    }

    // Counts in the database itself and not in the grid's model, so it can tell when the rows are
    // really gone.
    int tableRows() const {
        return data->connection()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO\""))
            .toInt();
    }

    // The three rows the posting procedure records, the second with the long description.
    QByteArray threeRows() const {
        // The long text goes in unescaped; that works because it holds only letters, digits and
        // blanks, no quote. The keys 501 to 503 identify the rows in the checks.
        return QStringLiteral(
                   "INSERT INTO \"VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO\" (CODIGO_EMPRESA, DATA, "
                   "CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES "
                   "(1, 2460660.5, 501, 'NF', '123', 'Conta contábil 1.1 não cadastrada.'), "
                   "(1, 2460660.5, 502, 'NF', '124', '%1'), "
                   "(1, 2460660.5, 503, 'REQ', '125', 'Valor do lançamento deve ser maior que zero.')")
            .arg(longText)
            .toUtf8();
    }

    // With this error text Translate takes the accounting road and opens the list, as long as rows
    // were recorded.
    const QString raw = QStringLiteral("ORA-20000: CTB_ONLINE - Contabilização on-line não realizada");
    QString longText;
    shared::TF_Erro dialog;
    // An error raised inside the list would otherwise wait for a click on a real box.
    platform::widgets::ScriptedMessageBoxes boxes;
};

TEST_F(InconsistencyListTest, TheAccountingRoadShowsTheRecordedRowsAndPrintsTheWholeDescription) {
    const QByteArray insert = threeRows();
    recordingWrites(data->handle(), &insert);
    const QString pdfPath = dir.path(QStringLiteral("inconsistencias.pdf"));
    // Has to exist before Translate runs, since the print button is clicked inside that call.
    platform::report::ScriptedPrinter printer(pdfPath);
    int rows = 0;
    int width = 0;
    QString footer, caption, cut, company, period;
    // Made before Translate, which does not return until the list is closed. An ASSERT inside the
    // callback leaves only the callback, so the test asks driver.acted() afterwards as well.
    ModalDriver driver(
        [&](QWidget* w) {
            auto* list = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w);
            ASSERT_NE(list, nullptr);
            caption = list->windowTitle();
            width = list->width();
            QAbstractItemModel* model = list->cxGrid1DBTableView1->model();
            rows = model->rowCount();
            footer = list->cxGrid1Footer->text();
            // Finds the row by its key in column 2, so the check does not depend on the order in
            // which the list shows the rows.
            for (int r = 0; r < rows; ++r)
                if (model->index(r, 2).data().toString() == QLatin1String("502"))
                    cut = model->index(r, 5).data().toString();
            company = list->sEmpresaContabil;
            period = list->sPeriodoContabil;
            EXPECT_EQ(tableRows(), 3) << "the rows are there while the list is shown";
            list->B_Imprime->click();
            list->B_Sair->click();
        },
        QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    dialog.Translate(nullptr, platform::db::DatabaseError(raw));
    ASSERT_TRUE(driver.acted());
    EXPECT_FALSE(driver.timedOut());
    EXPECT_EQ(caption, QStringLiteral("Inconsistências Contábeis"));
    EXPECT_EQ(width, 885);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(footer, QStringLiteral("Total:3"));
    // 250 characters are 27 whole words (243) and the first 7 of the next, so the cell ends in
    // "falha02".
    EXPECT_EQ(cut, longText.left(250));
    // Only the unaccented letters are raised: "São João" becomes "SãO JOãO".
    EXPECT_EQ(company, QStringLiteral("TRANSPORTES SãO JOãO LTDA"));
    // Only the shape is checked, two dates joined by " a ", because the test fixes no dates for
    // the period.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} a \\d\\d/\\d\\d/\\d{4}$"))
                    .match(period)
                    .hasMatch())
        << period.toStdString();
    EXPECT_EQ(tableRows(), 0) << "emptied once the list closed";
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();

    ASSERT_EQ(printer.printed(), 1);
    const PdfReader pdf(pdfPath);
    ASSERT_EQ(pdf.pageCount(), 1);
    const QString text = pdf.text(1);
    EXPECT_TRUE(withoutBlanks(text).contains(withoutBlanks(longText))) << "the whole description, wrapped";
    EXPECT_TRUE(text.contains(QStringLiteral("Relação Inconsistências Contabilização")));
    EXPECT_TRUE(text.contains(company));
    EXPECT_TRUE(text.contains(period));
    EXPECT_TRUE(text.contains(QStringLiteral("Pag.:")));
    // Every line of the long description stays inside its column (108 mm from the margin, 85.5 wide),
    // and the row after it starts below its last line.
    const double left = (6.35 + 108.0) * PdfReader::kPointsPerMillimetre;
    // Measured from the page edge, the column runs from 114.35 mm to 199.85 mm; the checks below
    // allow one point on either side.
    const double right = left + 85.5 * PdfReader::kPointsPerMillimetre;
    double lastLine = 0;
    for (const PdfReader::Word& w : pdf.words(1)) {
        if (!w.text.startsWith(QStringLiteral("falha")))
            continue;
        EXPECT_GE(w.box.left(), left - 1.0) << w.text.toStdString();
        EXPECT_LE(w.box.right(), right + 1.0) << w.text.toStdString();
        // Tops grow down the page, so the largest one belongs to the last wrapped line, and key
        // 503 must lie below it.
        lastLine = std::max(lastLine, w.box.top());
    }
    EXPECT_GT(pdf.word(1, QStringLiteral("503")).box.top(), lastLine);
    pdf.savePng(1, reporttest::pageImagePath(QStringLiteral("inconsistencias")), 100);
}

// Each case goes through the whole road again: record, translate, close if shown, and find the
// table empty. The case without rows expects the driver never to act.
TEST_F(InconsistencyListTest, AnEmptyTableShowsNoListAndTheTableIsEmptiedAfterTheListInEveryCase) {
    struct Case {
        const char* name;
        bool rows;
        bool closeWithEsc;
        bool shown;
    } cases[] = {
        {"empty", false, false, false},
        {"closed with Sair", true, false, true},
        {"closed with Esc", true, true, true},
    };
    for (const Case& c : cases) {
        // Declared inside the loop but still alive when Translate calls the function; the next
        // round registers its own.
        const QByteArray insert = threeRows();
        recordingWrites(data->handle(), c.rows ? &insert : nullptr);
        ModalDriver driver(
            [&](QWidget* w) {
                auto* list = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w);
                ASSERT_NE(list, nullptr);
                if (c.closeWithEsc) {
                    // The key goes to the widget with the focus, which the application knows only
                    // once the window is active; without one the list itself receives it.
                    list->activateWindow();
                    EXPECT_TRUE(QTest::qWaitForWindowActive(list));
                    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : list;
                    QTest::keyClick(target, Qt::Key_Escape);
                    // Closes the list another way after noting the failure, so that Translate can
                    // return and the remaining cases still run.
                    if (list->isVisible()) {
                        ADD_FAILURE() << "Esc left the list open";
                        list->B_Sair->click();
                    }
                } else {
                    list->B_Sair->click();
                }
            },
            QStringLiteral("F_ProcessarContabilizacaoInconsistencia"), c.shown ? 5000 : 300);
        dialog.Translate(nullptr, platform::db::DatabaseError(raw));
        EXPECT_EQ(driver.acted(), c.shown) << c.name;
        // Running out of time is a failure only where a list was expected; with no rows, no window
        // comes for the driver to find.
        EXPECT_FALSE(c.shown && driver.timedOut()) << c.name;
        EXPECT_EQ(tableRows(), 0) << c.name;
        EXPECT_FALSE(dialog.isVisible()) << c.name << ": no message about the error";
    }
}

// totalText is static, so the numbers are tried directly, without a window or a million rows.
TEST_F(InconsistencyListTest, TheFooterFollowsItsDisplayFormatWithNoBlankAndThousandsSeparated) {
    // "Total:,0": the literal text as written, then the count with a thousands separator and no decimals.
    const struct {
        // 999 is the largest count without a separator, 1234 needs one and 1234567 needs two.
        int rows;
        const char* shown;
    } cases[] = {{0, "Total:0"},
                 {3, "Total:3"},
                 {999, "Total:999"},
                 {1234, "Total:1.234"},
                 {1234567, "Total:1.234.567"}};
    for (const auto& c : cases)
        EXPECT_EQ(TF_ProcessarContabilizacaoInconsistencia::totalText(c.rows), QString::fromLatin1(c.shown))
            << c.rows;
}

} // namespace
