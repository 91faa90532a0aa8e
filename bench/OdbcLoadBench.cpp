// Loading generated supply files of 1,000 and 10,000 lines (or the sizes given as arguments) with
// `epta-host import`, once on the database file through the embedded driver and once on a copy of the same
// fresh file through unixODBC and the SQLite ODBC driver (with the erpdb extension loaded by it). Prints the
// wall time of each run (the program's start-up included, the same for both), the ratio ODBC / native, and
// the time per line.
#include "erpdb/ErpDb.h"
#include "erpdb/SupplyFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

double once(const QStringList& arguments) {
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    host.start(QStringLiteral(EPTA_HOST_PATH), arguments);
    if (!host.waitForFinished(-1) || host.exitCode() != 0) {
        std::fprintf(stderr, "epta-host falhou: %s\n", host.readAllStandardError().constData());
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

// The best of `runs` loads of `file`, each on a fresh copy of `fresh`; `connection` (with %1 for the copy)
// selects ODBC, empty the native driver.
double best(int runs, const QString& file, const QString& fresh, const QString& copy,
            const QString& connection) {
    double fastest = -1;
    for (int i = 0; i < runs; ++i) {
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(copy + QLatin1String(suffix));
        QFile::copy(fresh, copy);
        const QStringList arguments =
            connection.isEmpty()
                ? QStringList{QStringLiteral("import"), file, QStringLiteral("--db"), copy}
                : QStringList{QStringLiteral("import"), file, QStringLiteral("--odbc"), connection.arg(copy)};
        const double t = once(arguments);
        if (t >= 0 && (fastest < 0 || t < fastest))
            fastest = t;
    }
    return fastest;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {1000, 10000};
    QTemporaryDir dir;
    const QString odbc = QStringLiteral("Driver=%1;Database=%2;LoadExt=%3")
                             .arg(QStringLiteral(SQLITE_ODBC_DRIVER), QStringLiteral("%1"),
                                  QStringLiteral(ERPDB_EXTENSION_PATH));
    const QString tuned = odbc + QStringLiteral(";SyncPragma=NORMAL;FKSupport=1;NoCreat=1");
    std::printf("%8s %11s %11s %11s %8s %8s %13s %13s\n", "linhas", "nativo (s)", "ODBC pad.", "ODBC conf.",
                "razão p.", "razão c.", "nativo ms/l", "ODBC c. ms/l");
    for (int lines : sizes) {
        const QString file = dir.filePath(QStringLiteral("abast_%1.txt").arg(lines));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(erpdb::generateSupplyFile(lines, 1, 7));
        f.close();
        const QString fresh = dir.filePath(QStringLiteral("novo_%1.db").arg(lines));
        erpdb::createDatabase(fresh, erpdb::DataSet::Demo);
        const QString copy = dir.filePath(QStringLiteral("copia_%1.db").arg(lines));
        const int runs = lines <= 2000 ? 3 : 2;
        const double n = best(runs, file, fresh, copy, {});
        const double d = best(runs, file, fresh, copy, odbc);
        const double o = best(runs, file, fresh, copy, tuned);
        std::printf("%8d %11.2f %11.2f %11.2f %8.2f %8.2f %13.3f %13.3f\n", lines, n, d, o, d / n, o / n,
                    1000 * n / lines, 1000 * o / lines);
        std::fflush(stdout);
    }
    return 0;
}
