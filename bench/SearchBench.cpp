// Opens the search dialog over 100,000 materials with the integration's material statement and runs
// "Contendo" searches and a title click, headless. Prints the median of a few runs of each step and, for the
// opening, how much of it the query's fetch takes (Query::open reads every row; the grid model only reads
// the rows it paints).
#include "BenchFigures.h"
#include "erpdb/DataSetBuilder.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "platform/db/Database.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/SpeedButton.h"
#include "shared/LibraryObjects.h"
#include "shared/TDataModule_Library.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

using Clock = std::chrono::steady_clock;
using bench::median;
using bench::msSince;

namespace {

constexpr int kMaterials = 100000;
constexpr int kRuns = 5;

const QString kStatement = QStringLiteral(
    "SELECT CODIGO_MATERIAL \"Código\", NOME \"Descrição\" FROM VELDA_MAT.MATERIAL WHERE SITUACAO = 'D' "
    "ORDER BY NOME");

// Runs `inside` in the dialog's modal loop after Open has shown it; answers Open's own time up to then.
double openAndRun(framework::TF_PesquisaGlobal5& dialog, const std::function<void()>& inside) {
    const auto start = Clock::now();
    double shown = 0;
    QTimer::singleShot(0, &dialog, [&] {
        shown = msSince(start);
        inside();
        if (dialog.isVisible())
            dialog.reject();
    });
    dialog.Open(kStatement, 1, 2, 3, framework::pgWordSearch, QString());
    return shown;
}

double timeSearch(framework::TF_PesquisaGlobal5& dialog, const QString& text, int* rows) {
    dialog.Word_Search->setText(text);
    const auto start = Clock::now();
    dialog.B_Localiza->click();
    QApplication::processEvents(); // the grid repaints its first rows
    const double ms = msSince(start);
    *rows = dialog.isVisible() ? dialog.Query.recordCount() : 1;
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QTemporaryDir dir;

    auto build = Clock::now();
    erpdb::DataSetBuilder data(dir.filePath(QStringLiteral("erp.db")));
    data.connection().exec(
        QStringLiteral(
            "BEGIN; INSERT INTO \"VELDA_MAT.MATERIAL\" (CODIGO_MATERIAL, NOME, SITUACAO) "
            "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
            "SELECT n, printf('MATERIAL %06d %s', n, CASE n % 10 WHEN 0 THEN 'ÓLEO DIESEL S10' WHEN 1 THEN "
            "'GASOLINA COMUM' WHEN 2 THEN 'FILTRO DE AR' ELSE 'PEÇA DE REPOSIÇÃO' END), 'D' FROM s; COMMIT;")
            .arg(kMaterials));
    std::printf("database with %d materials built in %.0f ms\n", kMaterials, msSince(build));

    shared::TDataModule_Library module(dir.path());
    module.Database1.attach({QStringLiteral("sqlite3"), data.handle()});
    shared::DataModule_Library = &module;

    {
        framework::TF_PesquisaGlobal5 dialog;

        // The fetch alone: the framed statement opened on the dialog's own query, no window.
        QList<double> fetch;
        dialog.Query.sql().setLines(framework::SearchClauses::framedStatement(kStatement));
        for (int i = 0; i < kRuns; ++i) {
            dialog.Query.close();
            const auto start = Clock::now();
            dialog.Query.open();
            fetch.push_back(msSince(start));
        }
        dialog.Query.close();

        QList<double> open, many, few, one, sort;
        int manyRows = 0, fewRows = 0, oneRows = 0;
        for (int i = 0; i < kRuns; ++i) {
            open.push_back(openAndRun(dialog, [&] {
                many.push_back(timeSearch(dialog, QStringLiteral("diesel"), &manyRows));
                few.push_back(timeSearch(dialog, QStringLiteral("MATERIAL 0123"), &fewRows));
                QHeaderView* header = dialog.DBGrid1->horizontalHeader();
                const auto start = Clock::now();
                emit header->sectionClicked(dialog.DBGrid1->columnOfField(QStringLiteral("Código")));
                QApplication::processEvents();
                sort.push_back(msSince(start));
                one.push_back(timeSearch(dialog, QStringLiteral("MATERIAL 054321"), &oneRows));
            }));
        }
        std::printf("Open, statement to window shown (all %d rows): %7.1f ms median of %d\n", kMaterials,
                    median(open), kRuns);
        std::printf("  of which Query::open fetching every row:     %7.1f ms\n", median(fetch));
        std::printf("Search \"Contendo\" DIESEL (%d rows):         %7.1f ms\n", manyRows, median(many));
        std::printf("Search \"Contendo\" MATERIAL 0123 (%d rows):     %7.1f ms\n", fewRows, median(few));
        std::printf("Title click on \"Código\" after that search:   %7.1f ms\n", median(sort));
        std::printf("Search \"Contendo\" with one match (confirms): %7.1f ms\n", median(one));
    }

    shared::DataModule_Library = nullptr;
    return 0;
}
