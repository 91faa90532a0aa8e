// Loading generated supply files of 1,000 and 10,000 lines (or the sizes given as arguments) into the ERP's
// database on a server reached through ODBC (the MariaDB server of scripts/server-db: EPTA_ODBC and
// EPTA_ODBC_PASSWORD_FILE, as epta-host --odbc reads them), three ways:
//
// - the FLOOR: what the rules make a line cost, raw through ODBC on the same server, with the statements
//   prepared once (SQLPrepare, parameters bound by SQLBindParameter) on a connection of their own, the
//   commit mode on as the product's load leaves it, so each statement that writes is committed by itself, as
//   the product's are. Per line:
//     1. the line's key: SELECT VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA_ITEM.NEXTVAL FROM DUAL;
//     2. the INSERT of the line into the item table (every column, as typed values cut from the line, its
//        message empty), which runs the table's checks, its foreign keys and its indexes;
//     3. the two reads the line's checks require: the plate and product in V_MATERIAL_DE_PARA_EPTA_PLACA and
//        the attendant in V_FUNCIONARIO_ATIVO;
//     4. the line's second write, as the product makes it once the line's warnings are known: an UPDATE by
//        key that assigns the key alone.
//   Nothing optional: no warnings, no progress, no summary, no copy of the file.
// - the PRODUCT on the server: the load epta-host import makes (HeadlessImport's session, its options as the
//   command line sets them), on a connection opened as epta-host opens one, timed from the load's start to
//   its return (the import's header made before it, outside the time).
// - the PRODUCT on the embedded database: the same load on a fresh demo file, natively.
//
// Each load of the server gets a freshly installed demo database (its installation is not timed), so every
// load finds the same tables. THE ERP'S SCHEMAS ON THE SERVER ARE REPLACED: run it on a server of its own
// (see the README); it refuses a server that already holds them unless --replace is given.
//
// Prints each run, then per size the medians: wall seconds, and in brackets the processor seconds of this
// process and, with `--server-pid PID` (the server's pid file), of the server; the ratios product / floor on
// the server and server / embedded, and the time per line. `--runs N` (3 unless given); `--no-floor`,
// `--no-server`, `--no-embedded` leave one out (for a profiler); `--statements` loads 100 lines on the
// server, prints how often the product ran each statement per line, and the server's session counters of what
// the product's load and the floor's asked of it per line (requests, executions, preparations, commits).
#include "BenchFigures.h"
#include "HeadlessImport.h"
#include "epta/core/ImportDialogue.h"
#include "erpdb/ErpDb.h"
#include "erpdb/ServerDb.h"
#include "erpdb/SupplyFile.h"
#include "platform/db/Database.h"
#include "platform/db/OdbcConnection.h"
#include "platform/db/OdbcDriver.h"
#include "platform/db/OdbcPassword.h"
#include "platform/db/SqliteDriver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sql.h>
#include <sqlext.h>
#include <vector>

using bench::BenchFigures;
using bench::Stopwatch;
using bench::Time;

namespace {

QByteArray& serverPid() {
    static QByteArray pid;
    return pid;
}

// Tells nothing and answers no: the load of a new import asks nothing.
class SilentDialogue : public epta::ImportDialogue {
public:
    bool confirm(const QString&) override { return false; }
    void warn(const QString&) override {}
    void clearLog() override {}
    void log(const QString&, epta::LogTone) override {}
    void progressStart(qint64) override {}
    void progress(int) override {}
};

// The ODBC handles of one raw connection, freed when it goes.
class RawConnection {
public:
    explicit RawConnection(const QString& connectionString) {
        const auto handles = platform::db::OdbcDriver::connect(connectionString);
        m_env = handles.env;
        m_dbc = handles.dbc;
    }
    ~RawConnection() { platform::db::OdbcDriver::disconnect({m_env, m_dbc}); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    SQLHDBC dbc() const { return m_dbc; }

private:
    void* m_env = nullptr;
    void* m_dbc = nullptr;
};

// One statement prepared once, its parameters bound to buffers of its own that each line fills: text, which
// the server converts to the column's type as it converts a bound number, or, for a date-time, an ODBC
// timestamp, as the product binds one. The first failure is told and ends the floor.
class RawStatement {
public:
    RawStatement(SQLHDBC dbc, const char* sql, int parameters, int timestampAt = -1)
        : m_values(parameters), m_lengths(parameters) {
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_stmt);
        if (!SQL_SUCCEEDED(SQLPrepare(m_stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS)))
            fail(sql);
        for (int i = 0; i < parameters; ++i) {
            if (i == timestampAt) {
                SQLBindParameter(m_stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                                 SQL_TYPE_TIMESTAMP, 19, 0, &m_moment, 0, &m_lengths[i]);
                continue;
            }
            m_values[i].resize(64);
            SQLBindParameter(m_stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 60, 0,
                             m_values[i].data(), SQLLEN(m_values[i].size()), &m_lengths[i]);
        }
    }
    ~RawStatement() { SQLFreeHandle(SQL_HANDLE_STMT, m_stmt); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    // Whether every statement so far ran.
    static bool& allRan() {
        static bool ran = true;
        return ran;
    }

    // Parameter `index` (0-based) as text; an empty one is bound as null.
    void set(int index, const QByteArray& value) {
        if (value.isEmpty()) {
            m_lengths[index] = SQL_NULL_DATA;
            return;
        }
        const qsizetype n = std::min<qsizetype>(value.size(), 63);
        for (qsizetype i = 0; i < n; ++i)
            m_values[index][size_t(i)] = value.at(i);
        m_lengths[index] = SQLLEN(n);
    }
    // The date-time parameter.
    void setMoment(int index, const QDateTime& moment) {
        const QDate d = moment.date();
        const QTime t = moment.time();
        m_moment = {SQLSMALLINT(d.year()),
                    SQLUSMALLINT(d.month()),
                    SQLUSMALLINT(d.day()),
                    SQLUSMALLINT(t.hour()),
                    SQLUSMALLINT(t.minute()),
                    SQLUSMALLINT(t.second()),
                    0};
        m_lengths[index] = moment.isValid() ? SQLLEN(sizeof m_moment) : SQL_NULL_DATA;
    }
    // Runs it and reads its rows to the end; answers the first column of the first row.
    QByteArray run() {
        if (!allRan())
            return {};
        if (!SQL_SUCCEEDED(SQLExecute(m_stmt))) {
            fail("SQLExecute");
            return {};
        }
        QByteArray first;
        SQLSMALLINT columns = 0;
        SQLNumResultCols(m_stmt, &columns);
        if (columns > 0) {
            bool row = false;
            while (SQL_SUCCEEDED(SQLFetch(m_stmt))) {
                if (!std::exchange(row, true)) {
                    char buffer[64] = {};
                    SQLLEN length = 0;
                    SQLGetData(m_stmt, 1, SQL_C_CHAR, buffer, sizeof buffer, &length);
                    first = QByteArray(buffer, length > 0 ? int(std::min<SQLLEN>(length, 63)) : 0);
                }
            }
        }
        SQLFreeStmt(m_stmt, SQL_CLOSE);
        return first;
    }

private:
    void fail(const char* what) {
        if (!std::exchange(allRan(), false))
            return;
        SQLCHAR state[6] = {};
        SQLCHAR text[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLGetDiagRec(SQL_HANDLE_STMT, m_stmt, 1, state, &native, text, sizeof text, &length);
        std::fprintf(stderr, "piso: %s: %s %s\n", what, state, text);
    }

    SQLHSTMT m_stmt = nullptr;
    std::vector<std::vector<char>> m_values;
    std::vector<SQLLEN> m_lengths;
    SQL_TIMESTAMP_STRUCT m_moment{};
};

// The server's counters of what the session `dbc` asked of it (MariaDB's session status): statements
// executed, prepared, reset and closed, commits, and all requests.
using Counters = QMap<QByteArray, qint64>;
Counters sessionCounters(SQLHDBC dbc) {
    Counters counters;
    SQLHSTMT stmt = nullptr;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    const char* sql =
        "SHOW SESSION STATUS WHERE Variable_name IN ('Questions', 'Com_stmt_execute', "
        "'Com_stmt_prepare', 'Com_stmt_reset', 'Com_stmt_close', 'Com_stmt_fetch', 'Com_commit', "
        "'Com_select', 'Com_insert', 'Com_update', 'Handler_commit')";
    if (SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS))) {
        while (SQL_SUCCEEDED(SQLFetch(stmt))) {
            char name[64] = {};
            char value[32] = {};
            SQLLEN length = 0;
            SQLGetData(stmt, 1, SQL_C_CHAR, name, sizeof name, &length);
            SQLGetData(stmt, 2, SQL_C_CHAR, value, sizeof value, &length);
            counters[QByteArray(name)] = QByteArray(value).toLongLong();
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return counters;
}

// What a load asked of the server, per line.
void printCounters(const char* what, const Counters& before, const Counters& after, int lines) {
    std::printf("%-8s", what);
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        std::printf(" %s %.2f", it.key().constData(), double(it.value() - before.value(it.key())) / lines);
    std::printf("\n");
}

// Where the --statements mode keeps the counters of the last load: before and after it.
std::pair<Counters, Counters>& lastCounters() {
    static std::pair<Counters, Counters> counters;
    return counters;
}

// Field `from` (1-based) of `width` characters of the line, in UTF-8 as the connection takes text (the file's
// Windows-1252 read as Latin-1, which differs only in characters the generated files do not hold).
QByteArray cut(const QByteArray& line, int from, int width) {
    return QString::fromLatin1(line.mid(from - 1, width).trimmed()).toUtf8();
}

// A number written with a decimal comma, as the server reads it.
QByteArray decimal(QByteArray text) {
    return text.replace(',', '.');
}

// The floor (see the header) on the server: answers the wall and processor time of the lines' loop.
Time loadFloor(const QString& connectionString, const QString& path) {
    RawStatement::allRan() = true;
    RawConnection connection(connectionString);
    SQLHDBC dbc = connection.dbc();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    RawStatement importKey(dbc, "SELECT VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA.NEXTVAL FROM DUAL", 0);
    const QByteArray importId = importKey.run();
    {
        RawStatement header(dbc,
                            "INSERT INTO VELDA_FRO.IMPORTACAO_DADOS_EPTA (ID_IMPORTACAO_DADOS_EPTA,"
                            " CODIGO_EMPRESA, DATA_IMPORTACAO, SITUACAO) VALUES (?, 1, SYSDATE, 'P')",
                            1);
        header.set(0, importId);
        header.run();
    }
    RawStatement key(dbc, "SELECT VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA_ITEM.NEXTVAL FROM DUAL", 0);
    RawStatement insert(
        dbc,
        "INSERT INTO VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM (ID_IMPORTACAO_DADOS_EPTA_ITEM,"
        " ID_IMPORTACAO_DADOS_EPTA, IDENTIFICACAO_VEICULO, HODOMETRO, HORIMETRO, IDENTIFICADOR_CUSTOMIZADO,"
        " CODIGO_EMPRESA, CODIGO_FILIAL, NUMERO_POSTO, NUMERO_TANQUE, NUMERO_BOMBA, NUMERO_BICO,"
        " IDENTIFICADOR_PRODUTO, DATA_ABASTECIMENTO, CODIGO_FRENTISTA, QUANTIDADE, CPF_CNPJ_FRENTISTA,"
        " CPF_CNPJ_MOTORISTA, VALOR_UNITARIO, VALOR_TOTAL_ABASTECIMENTO, NUMERO_CUPOM, ENCERRANTE_BOMBA,"
        " ANO_REQUISICAO, NUMERO_REQUISICAO, MENSAGEM_ERRO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
        " ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL, NULL)",
        22, 13);
    RawStatement plate(dbc,
                       "SELECT * FROM VELDA_FRO.V_MATERIAL_DE_PARA_EPTA_PLACA WHERE PLACA_SEM_ESPACO = ?"
                       " AND CODIGO_MATERIAL_DE = ?",
                       2);
    RawStatement employee(dbc,
                          "SELECT CODIGO_FUNCIONARIO FROM VELDA_RH.V_FUNCIONARIO_ATIVO WHERE"
                          " CODIGO_FUNCIONARIO = ?",
                          1);
    RawStatement second(dbc,
                        "UPDATE VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM SET ID_IMPORTACAO_DADOS_EPTA_ITEM = ?"
                        " WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM = ?",
                        2);
    lastCounters().first = sessionCounters(dbc);
    const Stopwatch watch(serverPid());
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        const QByteArray id = key.run();
        insert.set(0, id);
        insert.set(1, importId);
        const QByteArray vehicle = cut(line, 5, 7);
        insert.set(2, vehicle);
        insert.set(3, cut(line, 12, 10));
        insert.set(4, cut(line, 22, 10));
        insert.set(5, cut(line, 32, 20));
        insert.set(6, cut(line, 52, 3));
        insert.set(7, cut(line, 55, 3));
        insert.set(8, cut(line, 58, 5));
        insert.set(9, cut(line, 63, 5));
        insert.set(10, cut(line, 68, 5));
        insert.set(11, cut(line, 73, 5));
        const QByteArray product = cut(line, 78, 3);
        insert.set(12, product);
        insert.setMoment(
            13, QDateTime::fromString(QString::fromLatin1(cut(line, 81, 10) + ' ' + cut(line, 91, 8)),
                                      QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        const QByteArray attendant = cut(line, 99, 19);
        insert.set(14, attendant);
        insert.set(15, decimal(cut(line, 118, 11)));
        insert.set(16, cut(line, 129, 14));
        insert.set(17, cut(line, 143, 14));
        insert.set(18, decimal(cut(line, 157, 6)));
        insert.set(19, decimal(cut(line, 163, 10)));
        insert.set(20, cut(line, 173, 10));
        insert.set(21, decimal(cut(line, 183, 20)));
        insert.run();
        plate.set(0, QByteArray(vehicle).replace(" ", ""));
        plate.set(1, product);
        plate.run();
        employee.set(0, attendant);
        employee.run();
        second.set(0, id);
        second.set(1, id);
        second.run();
    }
    const Time time = watch.elapsed();
    lastCounters().second = sessionCounters(dbc);
    if (!RawStatement::allRan())
        return {};
    return time;
}

// The product's load (see the header) on the database `handle` is attached to, the company set already.
Time loadProduct(const platform::db::NativeHandle& handle, const QString& path,
                 const std::function<void(platform::db::Database&)>& beforeLoad = {}) {
    platform::db::Database db(QStringLiteral("Data_Base"));
    db.attach(handle);
    SilentDialogue dialogue;
    Time time;
    {
        HeadlessImport import(dialogue);
        import.create(1);
        if (beforeLoad)
            beforeLoad(db);
        import.session().prepareLoad();
        const bool odbc = handle.clientApi == QLatin1String("odbc");
        if (odbc)
            lastCounters().first = sessionCounters(handle.handle);
        const Stopwatch watch(serverPid());
        const auto outcome = import.session().load(path);
        time = watch.elapsed();
        if (odbc)
            lastCounters().second = sessionCounters(handle.handle);
        if (outcome != epta::ImportSession::LoadOutcome::Imported)
            std::fprintf(stderr, "a carga não terminou importada\n");
    }
    db.detach();
    return time;
}

Time loadOnServer(const QString& connectionString, const QString& path,
                  const std::function<void(platform::db::Database&)>& beforeLoad = {}) {
    const auto handles = platform::db::OdbcDriver::connect(connectionString);
    Time time;
    {
        platform::db::OdbcConnection connection(handles.dbc);
        platform::db::ParamList company;
        company.add(QStringLiteral("EMPRESA"), 1, platform::db::ParamKind::Number);
        connection.execute(QStringLiteral("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:EMPRESA); END;"), company);
    }
    time = loadProduct({QStringLiteral("odbc"), handles.dbc}, path, beforeLoad);
    platform::db::OdbcDriver::disconnect(handles);
    return time;
}

Time loadEmbedded(const QString& database, const QString& path) {
    erpdb::Connection connection = erpdb::openDatabase(database);
    connection.setCompany(1);
    return loadProduct({QStringLiteral("sqlite3"), connection.handle()}, path);
}

QString writeFile(const QTemporaryDir& dir, int lines) {
    const QString path = dir.filePath(QStringLiteral("abast_%1.txt").arg(lines));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(erpdb::generateSupplyFile(lines, 1, 7));
    return path;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    int runs = 3;
    bool floor = true, server = true, embedded = true, statements = false, replace = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, QByteArray(argv[++i]).toInt());
        else if (arg == "--no-floor")
            floor = false;
        else if (arg == "--no-server")
            server = false;
        else if (arg == "--no-embedded")
            embedded = false;
        else if (arg == "--statements")
            statements = true;
        else if (arg == "--replace")
            replace = true;
        else if (arg == "--server-pid" && i + 1 < argc)
            serverPid() = QByteArray(argv[++i]).trimmed();
        else if (const int lines = arg.toInt(); lines > 0)
            sizes << lines;
        else {
            std::fprintf(stderr, "opção desconhecida: %s\n", argv[i]);
            return 2;
        }
    }
    if (sizes.isEmpty())
        sizes = {1000, 10000};
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString given = environment.value(QStringLiteral("EPTA_ODBC"));
    if (given.isEmpty()) {
        std::fprintf(stderr, "Sem servidor: EPTA_ODBC não está definida. Inicie um com\n"
                             "  eval \"$(EPTA_SERVER_PORT=3309 EPTA_SERVER_DIR=var/bench-server "
                             "scripts/server-db start)\"\n");
        return 2;
    }
    const QString connectionString = OdbcPassword::addTo(given, OdbcPassword::fromEnvironment(environment));
    QTemporaryDir dir;
    const auto install = [&](bool replacing) {
        erpdb::createServerDatabase(connectionString, erpdb::DataSet::Demo, dir.path(), replacing);
    };
    try {
        install(replace);
    } catch (const erpdb::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 2;
    }
    const QString fresh = dir.filePath(QStringLiteral("modelo.db"));
    erpdb::createDatabase(fresh, erpdb::DataSet::Demo);
    const auto copy = [&] {
        const QString path = dir.filePath(QStringLiteral("copia.db"));
        for (const char* suffix : {"", "-wal", "-shm", "-seq"})
            QFile::remove(path + QLatin1String(suffix));
        for (const char* suffix : {"", "-seq"})
            if (QFile::exists(fresh + QLatin1String(suffix)))
                QFile::copy(fresh + QLatin1String(suffix), path + QLatin1String(suffix));
        return path;
    };

    if (statements) {
        const int lines = 100;
        const QString path = writeFile(dir, lines);
        QMap<QString, int> counts;
        loadOnServer(connectionString, path, [&](platform::db::Database& db) {
            db.setTraceHandler([&](const QString& sql, const platform::db::ParamList&) {
                ++counts[sql.simplified().left(150)];
            });
        });
        std::printf("per line  statement (%d lines on the server, as the product writes them)\n", lines);
        QList<std::pair<int, QString>> sorted;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            sorted.append({it.value(), it.key()});
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [count, text] : sorted)
            std::printf("%8.2f  %s\n", double(count) / lines, text.toUtf8().constData());
        // What each asked of the server per line: the same statements should cost the same requests.
        std::printf("\nper line, the server's session counters:\n");
        printCounters("product", lastCounters().first, lastCounters().second, lines);
        install(true);
        loadFloor(connectionString, path);
        printCounters("floor", lastCounters().first, lastCounters().second, lines);
        install(true);
        return 0;
    }

    // Wall seconds; in brackets this process's processor seconds and, with --server-pid, the server's.
    const auto cell = [](const Time& t) {
        return QStringLiteral("%1 (%2/%3)")
            .arg(t.wall, 8, 'f', 3)
            .arg(t.cpu, 5, 'f', 2)
            .arg(t.server, 5, 'f', 2)
            .toStdString();
    };
    std::printf("%4s %8s %22s %22s %22s %8s %8s\n", "run", "lines", "floor (cpu/server cpu)", "server",
                "embedded", "srv/flr", "srv/emb");
    QList<BenchFigures> floors(sizes.size()), servers(sizes.size()), embeddeds(sizes.size());
    for (int run = 1; run <= runs; ++run) {
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            const QString path = writeFile(dir, sizes[i]);
            Time f, s, e;
            // The order of the three turns from run to run, so that none always runs on a warmer machine.
            for (int k = 0; k < 3; ++k) {
                switch ((k + run) % 3) {
                case 0:
                    if (floor) {
                        install(true);
                        f = loadFloor(connectionString, path);
                    }
                    break;
                case 1:
                    if (server) {
                        install(true);
                        s = loadOnServer(connectionString, path);
                    }
                    break;
                default:
                    if (embedded)
                        e = loadEmbedded(copy(), path);
                }
            }
            floors[i].add(f);
            servers[i].add(s);
            embeddeds[i].add(e);
            std::printf("%4d %8d %22s %22s %22s %8.2f %8.2f\n", run, sizes[i], cell(f).c_str(),
                        cell(s).c_str(), cell(e).c_str(), s.wall / f.wall, s.wall / e.wall);
            std::fflush(stdout);
        }
    }
    std::printf(
        "\nMedians of %d runs (wall seconds; in brackets the processor seconds of this process and of "
        "the server; ms per line):\n",
        runs);
    std::printf("%8s %22s %22s %22s %8s %8s %7s %7s %7s\n", "lines", "floor", "server", "embedded", "srv/flr",
                "srv/emb", "flr ms", "srv ms", "emb ms");
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const Time f = floors[i].median(), s = servers[i].median(), e = embeddeds[i].median();
        std::printf("%8d %22s %22s %22s %8.2f %8.2f %7.4f %7.4f %7.4f\n", sizes[i], cell(f).c_str(),
                    cell(s).c_str(), cell(e).c_str(), s.wall / f.wall, s.wall / e.wall,
                    1000 * f.wall / sizes[i], 1000 * s.wall / sizes[i], 1000 * e.wall / sizes[i]);
    }
    // What was left on the server is the last load's; the demo database goes back for whoever comes next.
    install(true);
    return 0;
}
