// Loading generated supply files of 1,000, 10,000 and 100,000 lines (or the sizes given as arguments) three
// ways, each on its own fresh copy of the same demo database:
//
// - the FLOOR: what the rules make a line cost, raw on the engine, with statements prepared once on a
//   connection opened as the product opens it (erpdb::openDatabase: WAL, synchronous NORMAL, foreign keys).
//   Per line, each statement on its own outside any transaction, as the load runs them: the engine commits
//   each of the line's two writes by itself, which is what the rules ask (every item write is committed by
//   the connection on its own; the line is written when it is checked and once more after its warnings),
//   and each read is a transaction of its own too:
//     1. the line's key: SELECT "NEXTVAL"('VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA_ITEM'), the erpdb routine the
//        product's key comes from, so keys come from the same block of 20 reserved with one write of the
//        sequence side file;
//     2. the INSERT of the line into the item table (every column, as typed values cut from the line, its
//        message empty), which runs the table's checks, its foreign keys and its indexes;
//     3. the two reads the line's checks require: the plate and product in V_MATERIAL_DE_PARA_EPTA_PLACA and
//        the attendant in V_FUNCIONARIO_ATIVO;
//     4. the line's second write, as the product makes it once the line's warnings are known: an UPDATE by
//        key that assigns the key alone (it changes nothing, but runs the table's precision checks again).
//   Nothing optional: no warnings, no progress, no summary, no copy of the file, no text conversion beyond
//   cutting the fields.
// - the SCREEN's load: the detail screen, off-screen, loading the file into a new import ("&Importar"); timed
//   in this process from the click to its return.
// - the HEADLESS load: `epta-host import FILE --db COPY --company 1` as a process of its own (fork and exec,
//   its output to /dev/null), timed from the start to its exit, start-up included; processor time is the
//   child's (user + system).
//
// Prints each run, then per size the medians over the runs (and range) of wall and processor time, the ratios
// screen / floor and headless / floor and the time per line (it must not grow with the file). `--runs N` (3
// unless given); `--dir PATH` puts the databases and files in a folder of PATH (a memory file system such as
// /dev/shm leaves the disk's latency out); `--no-floor`, `--no-screen`, `--no-headless` leave one out (for a
// profiler); `--file PATH` loads a copy of that supply file instead of a generated one; `--host PATH` times
// another epta-host, `--template DB` copies DB (with its side file) for every
// load instead of a demo database made here (to time an earlier version on a database its erpdb made). The
// warnings' cost: `--without` loads the screen without the warnings (the session's option) and with the line
// table's indexes as they were before them (the headless load, the product as shipped, is then left out);
// `--keep-indexes` keeps the product's indexes then, so the cost is the checks' alone; `--with` is the
// product (the default); `--without-consumption` keeps the warnings but the consumption rules (consumption,
// litres, odometer's advance, price, material), so that with `--template` on a database holding earlier
// imports the cost of weighing every line against its history shows; `--consumption-cost` measures just that,
// each run loading through the screen with and without those rules in turns in this one process (see
// compareConsumption). `--statements` loads 100 lines through
// the screen and prints how often the engine ran each statement per line, to compare with the floor.
#include "BenchFigures.h"
#include "epta/core/ImportSession.h"
#include "epta/screens/TF_IntegracaoEPTA.h"
#include "epta/screens/TF_IntegracaoEPTADetalhe.h"
#include "erpdb/ErpDb.h"
#include "erpdb/SupplyFile.h"
#include "platform/db/LocalZone.h"
#include "platform/widgets/FileDialog.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/SpeedButton.h"
#include "shared/LibraryObjects.h"
#include "shared/TDataModule_Library.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using bench::BenchFigures;
using bench::Clock;
using bench::Stopwatch;
using bench::Time;

namespace {

// A fresh demo database made once, copied (with its sequence side file) for every load.
class FreshDatabase {
public:
    // `given`: a database to copy instead (one made by another version's erpdb), with its side file.
    FreshDatabase(const QTemporaryDir& dir, const QString& given) : m_dir(dir) {
        m_template = dir.filePath(QStringLiteral("modelo.db"));
        if (given.isEmpty()) {
            erpdb::createDatabase(m_template, erpdb::DataSet::Demo);
            return;
        }
        for (const char* suffix : {"", "-seq"})
            if (QFile::exists(given + QLatin1String(suffix)))
                QFile::copy(given + QLatin1String(suffix), m_template + QLatin1String(suffix));
    }
    QString copy() {
        const QString path = m_dir.filePath(QStringLiteral("copia.db"));
        for (const char* suffix : {"", "-wal", "-shm", "-seq"})
            QFile::remove(path + QLatin1String(suffix));
        for (const char* suffix : {"", "-seq"})
            if (QFile::exists(m_template + QLatin1String(suffix)))
                QFile::copy(m_template + QLatin1String(suffix), path + QLatin1String(suffix));
        return path;
    }

private:
    const QTemporaryDir& m_dir;
    QString m_template;
};

class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "piso: %s\n", sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* operator*() const { return m_stmt; }
    // Runs it to the end and resets it; answers the first column of its first row.
    sqlite3_int64 run() {
        sqlite3_int64 first = 0;
        bool row = false;
        int rc;
        while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW)
            if (!std::exchange(row, true))
                first = sqlite3_column_int64(m_stmt, 0);
        if (rc != SQLITE_DONE)
            std::fprintf(stderr, "piso: %s\n", sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
        sqlite3_reset(m_stmt);
        return first;
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// Field `from` (1-based) of `width` characters of the line.
QByteArray cut(const QByteArray& line, int from, int width) {
    return line.mid(from - 1, width).trimmed();
}

void bindNumber(sqlite3_stmt* s, int index, const QByteArray& text) {
    sqlite3_bind_int64(s, index, text.toLongLong());
}

// A number written with a decimal comma.
void bindDecimal(sqlite3_stmt* s, int index, QByteArray text) {
    sqlite3_bind_double(s, index, text.replace(',', '.').toDouble());
}

void bindText(sqlite3_stmt* s, int index, const QByteArray& text) {
    sqlite3_bind_text(s, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// The floor (see the header): answers the wall and processor time of the lines' loop.
Time loadFloor(const QString& database, const QString& path) {
    erpdb::Connection connection = erpdb::openDatabase(database);
    connection.setCompany(1);
    sqlite3* db = connection.handle();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    sqlite3_int64 importId = 0;
    {
        Statement next(db, "SELECT \"NEXTVAL\"('VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA')");
        importId = next.run();
        Statement header(db,
                         "INSERT INTO \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" (ID_IMPORTACAO_DADOS_EPTA,"
                         " CODIGO_EMPRESA, DATA_IMPORTACAO, SITUACAO) VALUES (?1, 1, julianday('now'), 'P')");
        sqlite3_bind_int64(*header, 1, importId);
        header.run();
    }
    Statement key(db, "SELECT \"NEXTVAL\"('VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA_ITEM')");
    Statement insert(
        db,
        "INSERT INTO \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" (ID_IMPORTACAO_DADOS_EPTA_ITEM,"
        " ID_IMPORTACAO_DADOS_EPTA, IDENTIFICACAO_VEICULO, HODOMETRO, HORIMETRO, IDENTIFICADOR_CUSTOMIZADO,"
        " CODIGO_EMPRESA, CODIGO_FILIAL, NUMERO_POSTO, NUMERO_TANQUE, NUMERO_BOMBA, NUMERO_BICO,"
        " IDENTIFICADOR_PRODUTO, DATA_ABASTECIMENTO, CODIGO_FRENTISTA, QUANTIDADE, CPF_CNPJ_FRENTISTA,"
        " CPF_CNPJ_MOTORISTA, VALOR_UNITARIO, VALOR_TOTAL_ABASTECIMENTO, NUMERO_CUPOM, ENCERRANTE_BOMBA,"
        " ANO_REQUISICAO, NUMERO_REQUISICAO, MENSAGEM_ERRO) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9,"
        " ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, NULL, NULL, NULL)");
    Statement plate(db,
                    "SELECT * FROM \"VELDA_FRO.V_MATERIAL_DE_PARA_EPTA_PLACA\" WHERE PLACA_SEM_ESPACO = ?1"
                    " AND CODIGO_MATERIAL_DE = ?2");
    Statement employee(db, "SELECT CODIGO_FUNCIONARIO FROM \"VELDA_RH.V_FUNCIONARIO_ATIVO\" WHERE"
                           " CODIGO_FUNCIONARIO = ?1");
    Statement second(db,
                     "UPDATE \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" SET ID_IMPORTACAO_DADOS_EPTA_ITEM = ?1"
                     " WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM = ?1");
    const Stopwatch watch;
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        const sqlite3_int64 id = key.run();
        sqlite3_stmt* s = *insert;
        sqlite3_bind_int64(s, 1, id);
        sqlite3_bind_int64(s, 2, importId);
        const QByteArray vehicle = cut(line, 5, 7);
        bindText(s, 3, vehicle);
        bindNumber(s, 4, cut(line, 12, 10));
        bindNumber(s, 5, cut(line, 22, 10));
        bindText(s, 6, cut(line, 32, 20));
        bindNumber(s, 7, cut(line, 52, 3));
        bindNumber(s, 8, cut(line, 55, 3));
        bindNumber(s, 9, cut(line, 58, 5));
        bindNumber(s, 10, cut(line, 63, 5));
        bindNumber(s, 11, cut(line, 68, 5));
        bindNumber(s, 12, cut(line, 73, 5));
        const QByteArray product = cut(line, 78, 3);
        bindText(s, 13, product);
        const QDateTime moment =
            QDateTime::fromString(QString::fromLatin1(cut(line, 81, 10) + ' ' + cut(line, 91, 8)),
                                  QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        sqlite3_bind_double(s, 14, double(moment.toMSecsSinceEpoch()) / 86400000.0 + 2440587.5);
        const QByteArray attendant = cut(line, 99, 19);
        bindNumber(s, 15, attendant);
        bindDecimal(s, 16, cut(line, 118, 11));
        bindText(s, 17, cut(line, 129, 14));
        bindText(s, 18, cut(line, 143, 14));
        bindDecimal(s, 19, cut(line, 157, 6));
        bindDecimal(s, 20, cut(line, 163, 10));
        bindNumber(s, 21, cut(line, 173, 10));
        bindDecimal(s, 22, cut(line, 183, 20));
        insert.run();
        const QByteArray plateText = QByteArray(vehicle).replace(" ", "");
        bindText(*plate, 1, plateText);
        bindText(*plate, 2, product);
        plate.run();
        bindText(*employee, 1, attendant);
        employee.run();
        sqlite3_bind_int64(*second, 1, id);
        second.run();
    }
    return watch.elapsed();
}

// Loads `path` into a new import through the screens, the session's warnings as `options` says.
Time loadThroughScreen(epta::TF_IntegracaoEPTA& screen, platform::widgets::ScriptedFileDialog& files,
                       platform::widgets::ScriptedMessageBoxes& boxes, const QString& path,
                       const epta::ImportSession::Options& options) {
    Time load;
    QTimer::singleShot(0, [&] {
        auto* detail = qobject_cast<epta::TF_IntegracaoEPTADetalhe*>(QApplication::activeModalWidget());
        if (!detail)
            return;
        detail->session().setOptions(options);
        files.answer(path);
        const Stopwatch watch;
        detail->B_Importar->click();
        load = watch.elapsed();
        boxes.answer(platform::widgets::mrNo);
        detail->findChild<QAbstractButton*>(QStringLiteral("B_Sair"))->click();
    });
    screen.B_Adiciona->click();
    return load;
}

// Makes the main screen on a copy of the database and runs `work` with it.
template <typename Work>
void onScreen(const QString& database, bool warnings, bool keepIndexes, const QString& settingsFolder,
              Work work) {
    erpdb::Connection connection = erpdb::openDatabase(database);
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
    shared::TDataModule_Library module(settingsFolder);
    module.Database1.attach({QStringLiteral("sqlite3"), connection.handle()});
    shared::DataModule_Library = &module;
    {
        platform::widgets::ScriptedMessageBoxes boxes;
        platform::widgets::ScriptedFileDialog files;
        auto screen = std::make_unique<epta::TF_IntegracaoEPTA>();
        screen->show();
        work(connection.handle(), *screen, files, boxes);
    }
    shared::DataModule_Library = nullptr;
}

// `epta-host import` as a process of its own, from its start to its exit.
Time loadHeadless(const QString& host, const QString& database, const QString& path) {
    const QByteArray program = QFile::encodeName(host);
    const QByteArray file = QFile::encodeName(path);
    const QByteArray db = QFile::encodeName(database);
    const char* argv[] = {program.constData(), "import", file.constData(), "--db", db.constData(),
                          "--company",         "1",      nullptr};
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        std::fprintf(stderr, "epta-host não pôde ser executado\n");
        return {};
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "epta-host terminou com %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return {};
    }
    return {wall, bench::cpuSeconds(usage)};
}

// The supply file of `lines` lines loaded: generated, or a copy of the one given (`--file`).
QString writeFile(const QTemporaryDir& dir, int lines, const QString& given = {}) {
    const QString path = dir.filePath(QStringLiteral("abast_%1.txt").arg(lines));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    if (given.isEmpty()) {
        f.write(erpdb::generateSupplyFile(lines, 1, 7));
    } else {
        QFile source(given);
        source.open(QIODevice::ReadOnly);
        f.write(source.readAll());
    }
    return path;
}

// How many lines the file at `path` holds.
int linesOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(f.readAll().count('\n'));
}

// How often the engine ran each statement (and trigger) while the screen loaded `lines` lines.
void printStatements(FreshDatabase& fresh, const QTemporaryDir& dir,
                     const epta::ImportSession::Options& options, bool keepIndexes) {
    const int lines = 100;
    const QString path = writeFile(dir, lines);
    QMap<QString, int> counts;
    onScreen(fresh.copy(), options.warnings, keepIndexes, dir.filePath(QStringLiteral("sem-ini")),
             [&](sqlite3* db, epta::TF_IntegracaoEPTA& screen, auto& files, auto& boxes) {
                 sqlite3_trace_v2(
                     db, SQLITE_TRACE_STMT,
                     [](unsigned, void* context, void*, void* x) {
                         const char* text = static_cast<const char*>(x);
                         auto& seen = *static_cast<QMap<QString, int>*>(context);
                         ++seen[QString::fromUtf8(text).simplified().left(150)];
                         return 0;
                     },
                     &counts);
                 loadThroughScreen(screen, files, boxes, path, options);
                 sqlite3_trace_v2(db, 0, nullptr, nullptr);
             });
    std::printf("per line  statement (%d lines through the screen)\n", lines);
    QList<std::pair<int, QString>> sorted;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        sorted.append({it.value(), it.key()});
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [count, text] : sorted)
        std::printf("%8.2f  %s\n", double(count) / lines, text.toUtf8().constData());
}

// The consumption rules' cost: each run loads the file through the screen twice in this process, with every
// warning and with all but the consumption rules, in turns (the first of the two changes from run to run).
// Both loads of a run share the process, its memory and the machine's moment, which the screen's times vary
// with from process to process far more than the rules cost.
void compareConsumption(FreshDatabase& fresh, const QTemporaryDir& dir, const QList<int>& sizes, int runs,
                        const QString& file) {
    const QString settingsFolder = dir.filePath(QStringLiteral("sem-ini"));
    std::printf("%4s %8s %12s %9s %12s %9s %8s\n", "run", "lines", "with s", "cpu s", "without s", "cpu s",
                "cost");
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        BenchFigures with, without;
        QList<double> costs;
        const QString path = writeFile(dir, sizes[i], file);
        for (int run = 1; run <= runs; ++run) {
            Time times[2];
            for (int k = 0; k < 2; ++k) {
                const int rules = (k + run) % 2; // 1: with the consumption rules
                const epta::ImportSession::Options options{.warnings = true,
                                                           .consumptionWarnings = rules == 1};
                onScreen(fresh.copy(), true, false, settingsFolder,
                         [&](sqlite3*, epta::TF_IntegracaoEPTA& main, auto& files, auto& boxes) {
                             times[rules] = loadThroughScreen(main, files, boxes, path, options);
                         });
            }
            with.add(times[1]);
            without.add(times[0]);
            costs << times[1].wall / times[0].wall - 1;
            std::printf("%4d %8d %12.3f %9.3f %12.3f %9.3f %+7.1f%%\n", run, sizes[i], times[1].wall,
                        times[1].cpu, times[0].wall, times[0].cpu, 100 * costs.last());
            std::fflush(stdout);
        }
        const Time w = with.median(), wo = without.median();
        std::printf("%8d lines, medians of %d runs: with %.3f s (cpu %.3f), without %.3f s (cpu %.3f): "
                    "%+.1f %% (cpu %+.1f %%); the median of the runs' costs %+.1f %%\n",
                    sizes[i], runs, w.wall, w.cpu, wo.wall, wo.cpu, 100 * (w.wall / wo.wall - 1),
                    100 * (w.cpu / wo.cpu - 1), 100 * bench::median(costs));
    }
}

} // namespace

int main(int argc, char** argv) {
    platform::db::LocalZone::pin(); // as epta-host does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    int runs = 3;
    bool floor = true, screen = true, headless = true, warnings = true, consumption = true,
         keepIndexes = false, statements = false, consumptionCost = false;
    QString where, given, file;
    QString host = QStringLiteral(EPTA_HOST_PATH);
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, QByteArray(argv[++i]).toInt());
        else if (arg == "--dir" && i + 1 < argc)
            where = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--template" && i + 1 < argc)
            given = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--file" && i + 1 < argc)
            file = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--host" && i + 1 < argc)
            host = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--no-floor")
            floor = false;
        else if (arg == "--no-screen")
            screen = false;
        else if (arg == "--no-headless")
            headless = false;
        else if (arg == "--keep-indexes")
            keepIndexes = true;
        else if (arg == "--with" || arg == "--without")
            warnings = arg == "--with";
        else if (arg == "--without-consumption")
            consumption = false;
        else if (arg == "--statements")
            statements = true;
        else if (arg == "--consumption-cost")
            consumptionCost = true;
        else if (const int lines = arg.toInt(); lines > 0)
            sizes << lines;
        else {
            std::fprintf(stderr, "opção desconhecida: %s\n", argv[i]);
            return 2;
        }
    }
    if (!file.isEmpty()) {
        if (linesOf(file) == 0) {
            std::fprintf(stderr, "arquivo vazio ou ilegível: %s\n", qPrintable(file));
            return 2;
        }
        sizes = {linesOf(file)};
    }
    if (sizes.isEmpty())
        sizes = {1000, 10000, 100000};
    // The headless load is the product as shipped: it always looks for every warning.
    headless = headless && warnings && consumption;
    const epta::ImportSession::Options options{.warnings = warnings, .consumptionWarnings = consumption};
    QTemporaryDir dir =
        where.isEmpty() ? QTemporaryDir() : QTemporaryDir(where + QStringLiteral("/bench_load-XXXXXX"));
    // The demo's settings point at the folder beside the database; the generated files go there too.
    const QString settingsFolder = dir.filePath(QStringLiteral("sem-ini"));
    FreshDatabase fresh(dir, given);
    if (statements) {
        printStatements(fresh, dir, options, keepIndexes);
        return 0;
    }
    if (consumptionCost) {
        compareConsumption(fresh, dir, sizes, runs, file);
        return 0;
    }

    std::printf("%4s %8s %9s %9s %9s %9s %9s %9s %8s %8s\n", "run", "lines", "floor s", "cpu s", "screen s",
                "cpu s", "headless", "cpu s", "scr/flr", "hdl/flr");
    QList<BenchFigures> floors(sizes.size()), screens(sizes.size()), headlesses(sizes.size());
    for (int run = 1; run <= runs; ++run) {
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            const QString path = writeFile(dir, sizes[i], file);
            Time f, s, h;
            // The order of the three turns from run to run, so that none always runs on a warmer machine.
            for (int k = 0; k < 3; ++k) {
                switch ((k + run) % 3) {
                case 0:
                    if (floor)
                        f = loadFloor(fresh.copy(), path);
                    break;
                case 1:
                    if (screen)
                        onScreen(fresh.copy(), warnings, keepIndexes, settingsFolder,
                                 [&](sqlite3*, epta::TF_IntegracaoEPTA& main, auto& files, auto& boxes) {
                                     s = loadThroughScreen(main, files, boxes, path, options);
                                 });
                    break;
                default:
                    if (headless)
                        h = loadHeadless(host, fresh.copy(), path);
                }
            }
            floors[i].add(f);
            screens[i].add(s);
            headlesses[i].add(h);
            std::printf("%4d %8d %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f %8.2f %8.2f\n", run, sizes[i], f.wall,
                        f.cpu, s.wall, s.cpu, h.wall, h.cpu, s.wall / f.wall, h.wall / f.wall);
            std::fflush(stdout);
        }
    }

    std::printf("\nMedians of %d runs (wall seconds, processor seconds in brackets; ms per line):\n", runs);
    std::printf("%8s %17s %17s %17s %8s %8s %8s %8s %7s %7s %7s\n", "lines", "floor", "screen", "headless",
                "scr/flr", "cpu", "hdl/flr", "cpu", "flr ms", "scr ms", "hdl ms");
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const Time f = floors[i].median(), s = screens[i].median(), h = headlesses[i].median();
        const double fw = f.wall, fc = f.cpu, sw = s.wall, sc = s.cpu, hw = h.wall, hc = h.cpu;
        std::printf(
            "%8d %8.3f (%6.3f) %8.3f (%6.3f) %8.3f (%6.3f) %8.2f %8.2f %8.2f %8.2f %7.4f %7.4f %7.4f\n",
            sizes[i], fw, fc, sw, sc, hw, hc, sw / fw, sc / fc, hw / fw, hc / fc, 1000 * fw / sizes[i],
            1000 * sw / sizes[i], 1000 * hw / sizes[i]);
    }
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const auto [f0, f1] = bench::range(floors[i].wall);
        const auto [s0, s1] = bench::range(screens[i].wall);
        const auto [h0, h1] = bench::range(headlesses[i].wall);
        std::printf("%8d ranges: floor %.3f..%.3f  screen %.3f..%.3f  headless %.3f..%.3f\n", sizes[i], f0,
                    f1, s0, s1, h0, h1);
    }
    return 0;
}
