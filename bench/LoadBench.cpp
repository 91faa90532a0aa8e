// Loading generated supply files of 1,000 and 10,000 lines (or the sizes given as arguments) through the
// detail screen, off-screen, against the floor: the same statements per line (next key, insert, the
// validation view, the employee view, the second write of the line), each committed on its own, through raw
// prepared SQLite statements. Prints lines per second, the ratio, and the time per line of each size (it
// must not grow with the file).
//
// What the warnings cost: each run loads the sizes twice, each time into a new demo database, once as the
// product does and once with the warnings turned off and their indexes as they were before them (no plate
// index; the import's lines by import and requisition, without their moment and receipt); the order
// of the two alternates from run to run. The summary gives, per size, the median and range of both and of
// the cost (with / without - 1) of each run, on the wall and in processor time. `--runs N` (3 unless
// given); `--with` or `--without` loads one way only (for a profiler); `--no-floor` leaves the floor out;
// `--dir PATH` puts the databases in a folder of PATH (a memory file system leaves the disk's latency out);
// `--keep-indexes` keeps the product's indexes when the warnings are off, so the cost is the checks' alone.
#include "epta/core/SupplyImporter.h"
#include "epta/screens/TF_IntegracaoEPTA.h"
#include "epta/screens/TF_IntegracaoEPTADetalhe.h"
#include "erpdb/ErpDb.h"
#include "erpdb/SupplyFile.h"
#include "platform/widgets/FileDialog.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/SpeedButton.h"
#include "shared/LibraryObjects.h"
#include "shared/TDataModule_Library.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>

using Clock = std::chrono::steady_clock;

namespace {

// Seconds of processor time this process has used: on a machine shared with other work it moves less
// than the clock on the wall.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

QString writeFile(const QTemporaryDir& dir, int lines) {
    const QString path = dir.filePath(QStringLiteral("abast_%1.txt").arg(lines));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(erpdb::generateSupplyFile(lines, 1, 7));
    return path;
}

struct Load {
    double seconds = -1;
    double cpu = -1; // processor seconds
    int warned = 0;  // lines with warnings
};

// Loads `path` into a new import through the screens; answers the seconds the load took.
Load loadThroughScreen(epta::TF_IntegracaoEPTA& screen, platform::widgets::ScriptedFileDialog& files,
                       platform::widgets::ScriptedMessageBoxes& boxes, const QString& path) {
    Load load;
    QTimer::singleShot(0, [&] {
        QWidget* detail = QApplication::activeModalWidget();
        if (!detail || detail->objectName() != QLatin1String("F_IntegracaoEPTADetalhe"))
            return;
        files.answer(path);
        const auto start = Clock::now();
        const double startCpu = cpuSeconds();
        detail->findChild<QAbstractButton*>(QStringLiteral("B_Importar"))->click();
        load.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        load.cpu = cpuSeconds() - startCpu;
        QVariantMap warned;
        QMetaObject::invokeMethod(detail, "warningsByItem", Q_RETURN_ARG(QVariantMap, warned));
        load.warned = int(warned.size());
        boxes.answer(platform::widgets::mrNo);
        detail->findChild<QAbstractButton*>(QStringLiteral("B_Sair"))->click();
    });
    screen.B_Adiciona->click();
    return load;
}

// The floor: the statements a line costs, straight on the engine.
double loadRaw(sqlite3* db, const QString& path, long long importId) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    sqlite3_stmt *next, *insert, *view, *employee, *update;
    sqlite3_prepare_v2(db, "SELECT \"NEXTVAL\"('VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA_ITEM')", -1, &next,
                       nullptr);
    sqlite3_prepare_v2(
        db,
        "INSERT INTO \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" (ID_IMPORTACAO_DADOS_EPTA_ITEM,"
        " ID_IMPORTACAO_DADOS_EPTA, IDENTIFICACAO_VEICULO, HODOMETRO, HORIMETRO, IDENTIFICADOR_CUSTOMIZADO,"
        " CODIGO_EMPRESA, CODIGO_FILIAL, NUMERO_POSTO, NUMERO_TANQUE, NUMERO_BOMBA, NUMERO_BICO,"
        " IDENTIFICADOR_PRODUTO, DATA_ABASTECIMENTO, CODIGO_FRENTISTA, QUANTIDADE, CPF_CNPJ_FRENTISTA,"
        " CPF_CNPJ_MOTORISTA, VALOR_UNITARIO, VALOR_TOTAL_ABASTECIMENTO, NUMERO_CUPOM, ENCERRANTE_BOMBA,"
        " ANO_REQUISICAO, NUMERO_REQUISICAO, MENSAGEM_ERRO) VALUES (?1, ?2, substr(?3, 5, 7), 1, 1,"
        " substr(?3, 32, 20), 1, 1, 1, 1, 1, 1, substr(?3, 78, 3), 2460000.5, 101, 45.5, 'x', 'y', 5.5,"
        " 250, 1, 1, NULL, NULL, NULL)",
        -1, &insert, nullptr);
    sqlite3_prepare_v2(
        db,
        "SELECT * FROM \"VELDA_FRO.V_MATERIAL_DE_PARA_EPTA_PLACA\" WHERE PLACA_SEM_ESPACO = ?1 AND"
        " CODIGO_MATERIAL_DE = ?2",
        -1, &view, nullptr);
    sqlite3_prepare_v2(
        db, "SELECT CODIGO_FUNCIONARIO FROM \"VELDA_RH.V_FUNCIONARIO_ATIVO\" WHERE CODIGO_FUNCIONARIO = ?1",
        -1, &employee, nullptr);
    // The load's second write of a line changes nothing: its update assigns the key alone.
    sqlite3_prepare_v2(
        db,
        "UPDATE \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" SET ID_IMPORTACAO_DADOS_EPTA_ITEM = ?1"
        " WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM = ?1",
        -1, &update, nullptr);
    const auto start = Clock::now();
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        sqlite3_step(next);
        const long long id = sqlite3_column_int64(next, 0);
        sqlite3_reset(next);
        sqlite3_bind_int64(insert, 1, id);
        sqlite3_bind_int64(insert, 2, importId);
        sqlite3_bind_text(insert, 3, line.constData(), int(line.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_bind_text(view, 1, line.mid(4, 7).replace(" ", "").constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(view, 2, line.mid(77, 3).constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(view) == SQLITE_ROW) {
        }
        sqlite3_reset(view);
        sqlite3_bind_text(employee, 1, "101", -1, SQLITE_STATIC);
        while (sqlite3_step(employee) == SQLITE_ROW) {
        }
        sqlite3_reset(employee);
        sqlite3_bind_int64(update, 1, id);
        sqlite3_step(update);
        sqlite3_reset(update);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (sqlite3_stmt* s : {next, insert, view, employee, update})
        sqlite3_finalize(s);
    return seconds;
}

struct Figures {
    double screen = 0;
    double cpu = 0;
    double floor = 0;
    int warned = 0;
};

// Loads every size, in order, into a new demo database; with `warnings` off the importer looks for none,
// and the indexes are set back to what they were before the warnings unless `keepIndexes`.
QList<Figures> pass(const QList<int>& sizes, bool warnings, bool floor, const QString& where,
                    bool keepIndexes) {
    QTemporaryDir dir =
        where.isEmpty() ? QTemporaryDir() : QTemporaryDir(where + QStringLiteral("/bench_load-XXXXXX"));
    const QString db = dir.filePath(QStringLiteral("demo.db"));
    erpdb::createDatabase(db, erpdb::DataSet::Demo);
    erpdb::Connection connection = erpdb::openDatabase(db);
    connection.setCompany(1);
    if (!warnings && !keepIndexes) {
        // The import's lines as they were indexed before the warnings: by import and requisition only.
        connection.exec(QStringLiteral("DROP INDEX \"VELDA_FRO.IX_IMPORTACAO_DADOS_EPTA_ITEM_HODOMETRO\""));
        connection.exec(QStringLiteral("DROP INDEX \"VELDA_FRO.IX_IMPORTACAO_DADOS_EPTA_ITEM_IMPORTACAO\""));
        connection.exec(
            QStringLiteral("CREATE INDEX \"VELDA_FRO.IX_IMPORTACAO_DADOS_EPTA_ITEM_IMPORTACAO\" ON "
                           "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" (ID_IMPORTACAO_DADOS_EPTA, "
                           "NUMERO_REQUISICAO)"));
    }
    epta::SupplyImporter::setWarningsEnabled(warnings);
    QList<Figures> figures;
    // The demo's settings point at the folder beside the database; the generated files go there too.
    {
        shared::TDataModule_Library module(dir.filePath(QStringLiteral("sem-ini")));
        module.Database1.attach({QStringLiteral("sqlite3"), connection.handle()});
        shared::DataModule_Library = &module;
        platform::widgets::ScriptedMessageBoxes boxes;
        platform::widgets::ScriptedFileDialog files;
        auto screen = std::make_unique<epta::TF_IntegracaoEPTA>();
        screen->show();
        for (int lines : sizes) {
            const QString path = writeFile(dir, lines);
            const Load load = loadThroughScreen(*screen, files, boxes, path);
            const long long importId =
                connection
                    .scalar(QStringLiteral(
                        "SELECT MAX(ID_IMPORTACAO_DADOS_EPTA) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\""))
                    .toLongLong();
            figures << Figures{load.seconds, load.cpu,
                               floor ? loadRaw(connection.handle(), path, importId) : qQNaN(), load.warned};
        }
        screen.reset();
        shared::DataModule_Library = nullptr;
    }
    epta::SupplyImporter::setWarningsEnabled(true);
    return figures;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void printRange(const char* label, QList<double> values, double scale, const char* unit) {
    std::sort(values.begin(), values.end());
    std::printf("  %-30s median %8.2f%s  range %8.2f%s .. %8.2f%s\n", label, scale * median(values), unit,
                scale * values.first(), unit, scale * values.last(), unit);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Sizes on the command line (a small one for a profiler); 1,000 and 10,000 lines otherwise.
    QList<int> sizes;
    int runs = 3;
    QList<bool> only; // one way only: with warnings (true) or without
    bool floor = true;
    bool keepIndexes = false;
    QString where;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, QByteArray(argv[++i]).toInt());
        else if (arg == "--dir" && i + 1 < argc)
            where = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--no-floor")
            floor = false;
        else if (arg == "--keep-indexes")
            keepIndexes = true;
        else if (arg == "--with" || arg == "--without")
            only = {arg == "--with"};
        else if (const int lines = arg.toInt(); lines > 0)
            sizes << lines;
    }
    if (sizes.isEmpty())
        sizes = {1000, 10000};
    const bool compare = only.isEmpty();

    std::printf("%4s %9s %8s %10s %8s %11s %10s %7s %15s %7s\n", "run", "warnings", "lines", "screen s",
                "cpu s", "screen l/s", "floor l/s", "ratio", "screen ms/line", "warned");
    // By size: each run's seconds (on the wall and of the processor) with and without the warnings.
    struct Series {
        QList<double> with, without, cost;
        void add(double withSeconds, double withoutSeconds) {
            with << withSeconds;
            without << withoutSeconds;
            cost << withSeconds / withoutSeconds - 1;
        }
    };
    QList<Series> wall(sizes.size()), cpu(sizes.size());
    for (int run = 1; run <= runs; ++run) {
        QList<bool> order = only;
        if (compare)
            order = run % 2 ? QList<bool>{true, false} : QList<bool>{false, true};
        QList<Figures> withFigures, withoutFigures;
        for (bool warnings : order) {
            const QList<Figures> figures = pass(sizes, warnings, floor, where, keepIndexes);
            for (qsizetype i = 0; i < sizes.size(); ++i) {
                const Figures& f = figures[i];
                std::printf("%4d %9s %8d %10.2f %8.2f %11.0f %10.0f %7.2f %15.3f %7d\n", run,
                            warnings ? "com" : "sem", sizes[i], f.screen, f.cpu, sizes[i] / f.screen,
                            sizes[i] / f.floor, f.screen / f.floor, 1000.0 * f.screen / sizes[i], f.warned);
                std::fflush(stdout);
            }
            (warnings ? withFigures : withoutFigures) = figures;
        }
        for (qsizetype i = 0; compare && i < sizes.size(); ++i) {
            wall[i].add(withFigures[i].screen, withoutFigures[i].screen);
            cpu[i].add(withFigures[i].cpu, withoutFigures[i].cpu);
        }
    }
    for (qsizetype i = 0; compare && i < sizes.size(); ++i) {
        std::printf("\n%d lines, %d runs:\n", sizes[i], runs);
        for (const auto& [name, series] : {std::pair{"wall", &wall[i]}, std::pair{"cpu", &cpu[i]}}) {
            const QByteArray label = QByteArray(name) + " with warnings (s)";
            printRange(label.constData(), series->with, 1, "");
            printRange((QByteArray(name) + " without warnings (s)").constData(), series->without, 1, "");
            printRange((QByteArray(name) + " cost, run by run (%)").constData(), series->cost, 100, "%");
            std::printf("  %-30s %8.2f%%\n", (QByteArray(name) + " median with / without").constData(),
                        100 * (median(series->with) / median(series->without) - 1));
        }
    }
    return 0;
}
