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

double run(const QStringList& arguments) {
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {1000, 10000};
    QTemporaryDir dir;
    std::printf("%8s %12s %12s %8s %14s %14s\n", "linhas", "nativo (s)", "ODBC (s)", "razão", "nativo ms/lin",
                "ODBC ms/lin");
    for (int lines : sizes) {
        const QString file = dir.filePath(QStringLiteral("abast_%1.txt").arg(lines));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(erpdb::generateSupplyFile(lines, 1, 7));
        f.close();
        const QString native = dir.filePath(QStringLiteral("nativo_%1.db").arg(lines));
        const QString odbc = dir.filePath(QStringLiteral("odbc_%1.db").arg(lines));
        erpdb::createDatabase(native, erpdb::DataSet::Demo);
        QFile::copy(native, odbc);
        const double n = run({QStringLiteral("import"), file, QStringLiteral("--db"), native});
        const double o =
            run({QStringLiteral("import"), file, QStringLiteral("--odbc"),
                 QStringLiteral("Driver=%1;Database=%2;LoadExt=%3")
                     .arg(QStringLiteral(SQLITE_ODBC_DRIVER), odbc, QStringLiteral(ERPDB_EXTENSION_PATH))});
        std::printf("%8d %12.2f %12.2f %8.2f %14.3f %14.3f\n", lines, n, o, o / n, 1000 * n / lines,
                    1000 * o / lines);
    }
    return 0;
}
