// The printed listing of a browse grid with 10,000 rows, written to a PDF file as the preview's "save as
// PDF" does. Prints the time, the pages per second and the peak memory of the process before and after
// printing: the report draws each page straight into the file and keeps no page once it is drawn, so the
// peak grows little with the number of pages.
#include "BenchFigures.h"
#include "erpdb/DataSetBuilder.h"
#include "framework/TF_Listagem5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/report/PdfOutput.h"
#include "platform/widgets/DbGrid.h"
#include "shared/TDataModule_Library.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

using Clock = std::chrono::steady_clock;
using bench::msSince;

namespace {

// Has to stay above the 500 rows of the short listing, or the last line printed by main has no
// extra pages to report.
constexpr int kRows = 10000;

// Peak resident memory of the process so far, in MiB.
double peakMiB() {
    rusage usage{};
    // Linux gives ru_maxrss in KiB, so 204800 becomes 200.0. The value is a high-water mark that
    // never falls, so memory freed between two calls doesn't show.
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Inserts rows numbered 1 to `rows` with one prepared statement inside one transaction, which
// spares a commit per row. The single bound number feeds every ?1: row 500 gets key 500, document
// DOC000500 and a date half a day after the base. Dividing by 1000.0 keeps the fraction; an
// integer 1000 would give rows 1 to 999 the same date.
void fill(sqlite3* db, int rows) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO \"VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO\" (CODIGO_EMPRESA, DATA, CHAVE, "
        "ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES (1, 2460660.5 + ?1 / 1000.0, ?1, 'NF', "
        "printf('DOC%06d', ?1), printf('Conta contábil %d não cadastrada.', ?1))",
        -1, &insert, nullptr);
    for (int i = 1; i <= rows; ++i) {
        sqlite3_bind_int(insert, 1, i);
        sqlite3_step(insert);
        // SQLite refuses a new binding on a statement that has been stepped and not reset, so this
        // must come before the next turn.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

platform::widgets::GridColumn column(const char* field, const char* caption, int width) {
    platform::widgets::GridColumn c;
    c.fieldName = QString::fromLatin1(field);
    // Captions hold accented letters, so they are decoded as UTF-8; the field names are plain
    // ASCII.
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    return c;
}

struct Run {
    int pages = 0;
    double ms = 0;
    qint64 bytes = 0;
};

// Builds a new report from the grid's current data set, which must already be open. Only
// printToPdf is timed; building the report falls outside the clock, and the file size is read
// after it stops.
Run printListing(platform::widgets::DbGrid& grid, const QString& path) {
    framework::TF_Listagem5 report;
    report.CriaRelatorio(grid);
    report.setTitle(QStringLiteral("Listagem Inconsistências"));
    const auto start = Clock::now();
    Run run;
    run.pages = platform::report::printToPdf(report, path);
    run.ms = msSince(start);
    run.bytes = QFileInfo(path).size();
    return run;
}

} // namespace

int main(int argc, char** argv) {
    // Must run before QApplication is constructed, since Qt picks its platform plugin there. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Declared after `dir`, so it is destroyed before the temporary folder holding its file is
    // removed.
    erpdb::DataSetBuilder data(dir.filePath(QStringLiteral("erp.db")));
    data.company(1, QStringLiteral("Transportes São João Ltda"));
    data.connection().setCompany(1);
    fill(data.handle(), kRows);
    shared::TDataModule_Library module;
    module.Database1.attach({QStringLiteral("sqlite3"), data.handle()});

    platform::db::Query query;
    query.sql().add(QStringLiteral("SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO"));
    query.sql().add(QStringLiteral("FROM VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO ORDER BY CHAVE"));
    // Keeps a pointer to `query`, which is declared earlier and so outlives both the source and
    // the grid.
    platform::db::DataSource source;
    source.setDataSet(&query);
    platform::widgets::DbGrid grid;
    grid.setColumns({
        column("CODIGO_EMPRESA", "Empresa", 60),
        column("DATA", "Data", 120),
        column("CHAVE", "Chave", 60),
        column("ESPECIE", "Espécie", 60),
        column("DOCUMENTO", "Documento", 90),
        column("DESCRICAO_ERRO", "Descrição", 260),
    });
    grid.setDataSource(&source);
    query.open();
    std::printf("dataset of %d rows open; peak memory %.1f MiB\n", query.recordCount(), peakMiB());

    // A short listing first, so the second figure shows what the long one adds.
    query.close();
    // The statement is built up line by line, so the old text has to go first.
    query.sql().clear();
    query.sql().add(QStringLiteral("SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO"));
    query.sql().add(
        QStringLiteral("FROM VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO WHERE CHAVE <= 500 ORDER BY CHAVE"));
    query.open();
    const Run small = printListing(grid, dir.filePath(QStringLiteral("small.pdf")));
    const double afterSmall = peakMiB();
    std::printf("%5d rows: %4d pages in %7.1f ms (%6.1f pages/s), %7.1f KiB of PDF; peak memory %.1f MiB\n",
                query.recordCount(), small.pages, small.ms, small.pages * 1000.0 / small.ms,
                small.bytes / 1024.0, afterSmall);

    query.close();
    query.sql().clear();
    query.sql().add(QStringLiteral("SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO"));
    query.sql().add(QStringLiteral("FROM VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO ORDER BY CHAVE"));
    // This same result set was open before the short listing, so the memory its opening takes
    // already counts in afterSmall.
    query.open();
    const Run large = printListing(grid, dir.filePath(QStringLiteral("large.pdf")));
    const double afterLarge = peakMiB();
    std::printf("%5d rows: %4d pages in %7.1f ms (%6.1f pages/s), %7.1f KiB of PDF; peak memory %.1f MiB\n",
                query.recordCount(), large.pages, large.ms, large.pages * 1000.0 / large.ms,
                large.bytes / 1024.0, afterLarge);
    // Prints 0.0 if the long listing never rose above the earlier peak.
    std::printf("peak memory added by %d more pages: %.1f MiB\n", large.pages - small.pages,
                afterLarge - afterSmall);
    return 0;
}
