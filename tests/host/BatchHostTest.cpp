// The batch host run as an operator runs it: `epta-host import` as a child process on real database files.

#include "erpdb/ErpDb.h"
#include "erpdb/SupplyFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Far above what any case needs; a host that hangs never reaches it.
constexpr int kWaitMs = 90000;

struct HostRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
};

HostRun runHost(const QStringList& arguments, const QString& asUser = {},
                const QList<QPair<QString, QString>>& extraEnvironment = {}) {
    QProcess host;
    QString program = QStringLiteral(EPTA_HOST_PATH);
    QStringList args = arguments;
    if (!asUser.isEmpty()) {
        args = QStringList{QStringLiteral("--reuid=") + asUser, QStringLiteral("--regid=") + asUser,
                           QStringLiteral("--clear-groups"), program} +
               arguments;
        program = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    }
    // No display of any kind: a window the host tried to open would end it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    for (const auto& [name, value] : extraEnvironment)
        environment.insert(name, value);
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(program, args);
    HostRun run;
    run.finished = host.waitForFinished(kWaitMs);
    if (!run.finished) {
        host.kill();
        host.waitForFinished();
    }
    run.exitCode = host.exitCode();
    run.out = host.readAll();
    return run;
}

// A demo database in its own folder that any user may write, with its sample files.
struct DemoDatabase {
    testsupport::TempDir dir;
    QString db = dir.path(QStringLiteral("demo.db"));
    QString sample = dir.path(QStringLiteral("epta/abast_demo.txt"));
    DemoDatabase() { erpdb::createDatabase(db, erpdb::DataSet::Demo); }
    // The sample's lines with `change` applied to each one, written as `name`.
    QString sampleWith(const QString& name, const std::function<QByteArray(QByteArray)>& change) const {
        QFile in(sample);
        in.open(QIODevice::ReadOnly);
        QByteArray text;
        for (const QByteArray& line : in.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                text += change(line) + '\n';
        const QString path = dir.path(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(text);
        return path;
    }
    void openToEveryone() const {
        const QString folder = QFileInfo(db).absolutePath();
        ::chmod(folder.toLocal8Bit().constData(), 0777);
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
            ::chmod(f.absoluteFilePath().toLocal8Bit().constData(), 0666);
    }
};

QString text(const HostRun& run) {
    return QString::fromUtf8(run.out);
}

struct HangCase {
    const char* name;
    // Prepares the case and answers the host's arguments.
    std::function<QStringList(DemoDatabase&)> arguments;
    const char* expected; // what the host prints about it
};

TEST(BatchHost, EveryErrorEndsTheFileWithItsMessageAndAStatusNotZero) {
    const HangCase cases[] = {
        {"missing file",
         [](DemoDatabase& d) {
             return QStringList{QStringLiteral("import"), d.dir.path(QStringLiteral("nada.txt")),
                                QStringLiteral("--db"), d.db};
         },
         "Arquivo não encontrado"},
        {"directory",
         [](DemoDatabase& d) {
             return QStringList{QStringLiteral("import"), d.dir.path(QStringLiteral("epta")),
                                QStringLiteral("--db"), d.db};
         },
         "O caminho é uma pasta"},
        {"unknown company",
         [](DemoDatabase& d) {
             return QStringList{QStringLiteral("import"),    d.sample,
                                QStringLiteral("--db"),      d.db,
                                QStringLiteral("--company"), QStringLiteral("99")};
         },
         "[Erro técnico] FOREIGN KEY constraint failed"},
        {"clock that cannot be read",
         [](DemoDatabase& d) {
             // A new import reads its key and the server's clock, and the error's wording is read too: none
             // of them answers, and the error still reaches the log with the reason it is not worded.
             sqlite3* raw = nullptr;
             sqlite3_open(d.db.toUtf8().constData(), &raw);
             sqlite3_exec(raw, "DROP TABLE DUAL", nullptr, nullptr, nullptr);
             sqlite3_close(raw);
             return QStringList{QStringLiteral("import"), d.sample, QStringLiteral("--db"), d.db};
         },
         "A mensagem não pôde ser traduzida: no such table: dual"},
        {"database without registers",
         [](DemoDatabase& d) {
             const QString empty = d.dir.path(QStringLiteral("vazio.db"));
             erpdb::createDatabase(empty, erpdb::DataSet::Empty);
             return QStringList{QStringLiteral("import"), d.sample, QStringLiteral("--db"), empty};
         },
         "[Erro]"},
    };
    for (const HangCase& c : cases) {
        DemoDatabase d;
        const HostRun run = runHost(c.arguments(d));
        ASSERT_TRUE(run.finished) << c.name << ": the host hung\n" << run.out.toStdString();
        EXPECT_NE(run.exitCode, 0) << c.name;
        EXPECT_TRUE(text(run).contains(QString::fromUtf8(c.expected))) << c.name << "\n"
                                                                       << run.out.toStdString();
    }
}

TEST(BatchHost, ADatabaseLockedLongerThanTheBusyTimeoutFailsTheFileWithTheErrorsText) {
    DemoDatabase d;
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(d.db.toUtf8().constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const HostRun run = runHost({QStringLiteral("import"), d.sample, QStringLiteral("--db"), d.db});
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    ASSERT_TRUE(run.finished) << run.out.toStdString();
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(text(run).contains(QStringLiteral("[Erro técnico] database is locked")))
        << run.out.toStdString();
}

TEST(BatchHost, AnUnreadableFileFailsWithTheErrorDialogsTextAndTheNextFileStillLoads) {
    DemoDatabase d;
    const QString locked = d.dir.path(QStringLiteral("fechado.txt"));
    ASSERT_TRUE(QFile::copy(d.sample, locked));
    QString user;
    if (::geteuid() == 0) {
        // The superuser reads any file: the host runs as an ordinary user instead.
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            GTEST_SKIP() << "running as root without setpriv: an unreadable file cannot be made";
        user = QStringLiteral("65534");
        d.openToEveryone();
    }
    ::chmod(locked.toLocal8Bit().constData(), 0000);
    const HostRun run =
        runHost({QStringLiteral("import"), locked, d.sample, QStringLiteral("--db"), d.db}, user);
    ASSERT_TRUE(run.finished) << run.out.toStdString();
    EXPECT_NE(run.exitCode, 0);
    const QString out = text(run);
    EXPECT_TRUE(out.contains(QStringLiteral("[Erro]"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("situação I, linhas 14, com erro 0"))) << out.toStdString();
}

// A database the host may not write reaches the clerk in Portuguese, with the engine's text kept: a file only
// for reading is worded so in the error dialog; one whose folder cannot be written either (as on a disk
// mounted read-only, where the engine cannot even open it) is refused as such when it is opened, never called
// no ERP database.
TEST(BatchHost, ADatabaseThatCannotBeWrittenIsSaidToBeOnlyForReading) {
    struct Case {
        const char* name;
        bool folderToo;
        int exitCode;
        QStringList expected;
    } cases[] = {
        {"file only for reading",
         false,
         4,
         {QStringLiteral(
              "[Erro] O banco de dados está somente para leitura: o arquivo, a pasta ou o disco em que "
              "ele está não permite gravar."),
          QStringLiteral("[Erro técnico] attempt to write a readonly database")}},
        {"file and folder only for reading",
         true,
         1,
         {QStringLiteral(
             "não pode ser aberto para gravação: o arquivo, a pasta ou o disco em que ele está permite "
             "só leitura. Verifique as permissões e se o disco está montado para gravação: ")}},
    };
    for (const Case& c : cases) {
        DemoDatabase d;
        QString user;
        if (::geteuid() == 0) {
            // The superuser writes any file: the host runs as an ordinary user instead.
            if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
                GTEST_SKIP() << "running as root without setpriv: a file only for reading cannot be made";
            user = QStringLiteral("65534");
            d.openToEveryone();
        }
        const QString folder = QFileInfo(d.db).absolutePath();
        ::chmod(d.db.toLocal8Bit().constData(), 0444);
        if (c.folderToo)
            ::chmod(folder.toLocal8Bit().constData(), 0555);
        const HostRun run = runHost({QStringLiteral("import"), d.sample, QStringLiteral("--db"), d.db}, user);
        ::chmod(folder.toLocal8Bit().constData(), 0777);
        ASSERT_TRUE(run.finished) << c.name << "\n" << run.out.toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        const QString out = text(run);
        for (const QString& expected : c.expected)
            EXPECT_TRUE(out.contains(expected)) << c.name << "\n" << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("[Erro] attempt"))) << c.name << "\n" << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("não é um banco de dados ERP"))) << c.name << "\n"
                                                                                  << out.toStdString();
    }
}

TEST(BatchHost, TwoFilesWithProcessBothEndProcessed) {
    DemoDatabase d;
    const QString second = d.dir.path(QStringLiteral("segundo.txt"));
    ASSERT_TRUE(QFile::copy(d.sample, second));
    const HostRun run = runHost({QStringLiteral("import"), d.sample, second, QStringLiteral("--db"), d.db,
                                 QStringLiteral("--process")});
    ASSERT_TRUE(run.finished) << run.out.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_EQ(text(run).count(QStringLiteral("situação R, linhas 14, com erro 0, processadas 14")), 2)
        << run.out.toStdString();
}

// Qt's own warnings end the host here (QT_FATAL_WARNINGS): a whole run, up to the program's end after main,
// gives none. The decimal type leaving Qt's registry at the end once made Qt warn of an invalid type.
TEST(BatchHost, AWholeRunGivesNoWarningOfQtsOwnUpToItsEnd) {
    DemoDatabase d;
    const HostRun run = runHost(
        {QStringLiteral("import"), d.sample, QStringLiteral("--db"), d.db, QStringLiteral("--process")}, {},
        {{QStringLiteral("QT_FATAL_WARNINGS"), QStringLiteral("1")}});
    ASSERT_TRUE(run.finished) << run.out.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_TRUE(text(run).contains(QStringLiteral("situação R, linhas 14, com erro 0, processadas 14")))
        << run.out.toStdString();
}

TEST(BatchHost, ProcessExitsNotZeroWhenProcessingFailsOrALineIsRefused) {
    DemoDatabase d;
    {
        erpdb::Connection connection = erpdb::openDatabase(d.db);
        connection.exec(QStringLiteral("CREATE TRIGGER RECUSA BEFORE INSERT ON \"VELDA_MAT.REQUISICAO\" "
                                       "BEGIN SELECT RAISE(ABORT, 'requisição recusada pelo teste'); END"));
    }
    const HostRun failed = runHost(
        {QStringLiteral("import"), d.sample, QStringLiteral("--db"), d.db, QStringLiteral("--process")});
    ASSERT_TRUE(failed.finished) << failed.out.toStdString();
    EXPECT_NE(failed.exitCode, 0) << failed.out.toStdString();
    EXPECT_TRUE(text(failed).contains(QStringLiteral("Falha no Processamento, Erro: ")))
        << failed.out.toStdString();
    EXPECT_TRUE(text(failed).contains(QStringLiteral("situação I"))) << failed.out.toStdString();

    DemoDatabase clean;
    const HostRun refused =
        runHost({QStringLiteral("import"), clean.dir.path(QStringLiteral("epta/abast_erros.txt")),
                 QStringLiteral("--db"), clean.db, QStringLiteral("--process")});
    ASSERT_TRUE(refused.finished) << refused.out.toStdString();
    EXPECT_NE(refused.exitCode, 0) << refused.out.toStdString();
}

TEST(BatchHost, ControlCharactersFromTheFileAreShownEscapedAndNothingIsCutAtANul) {
    DemoDatabase d;
    // The custom identifier (positions 32-51) carries a terminal escape sequence and a NUL.
    const QString hostile = d.sampleWith(QStringLiteral("hostil.txt"), [](QByteArray line) {
        const QByteArray identifier = QByteArray("\x1b[2J\x1b]0;X\x07"
                                                 "A",
                                                 11) +
                                      QByteArray("\0Z\x7f      ", 9);
        return line.replace(31, identifier.size(), identifier);
    });
    const HostRun run = runHost({QStringLiteral("import"), hostile, QStringLiteral("--db"), d.db});
    ASSERT_TRUE(run.finished) << run.out.toStdString();
    for (const char raw : {'\x1b', '\x07', '\0', '\x7f'})
        EXPECT_FALSE(run.out.contains(raw)) << "raw byte " << int(raw);
    const QString out = text(run);
    EXPECT_TRUE(out.contains(QStringLiteral("\\x1b[2J\\x1b]0;X\\x07A\\x00Z\\x7f"))) << run.out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("situação I, linhas 14, com erro 0"))) << run.out.toStdString();
}

TEST(BatchHost, AFileWaitingOnALockLongerThanTheTimeoutIsEndedByTheWatchdogAndTheNextFileStillRuns) {
    DemoDatabase d;
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(d.db.toUtf8().constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The lock outlasts the one-second timeout but not the connection's busy timeout: only the watchdog
    // ends the wait before the engine gives up.
    const HostRun run = runHost({QStringLiteral("import"), d.sample, d.sample, QStringLiteral("--db"), d.db,
                                 QStringLiteral("--timeout"), QStringLiteral("1")});
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    ASSERT_TRUE(run.finished) << run.out.toStdString();
    EXPECT_NE(run.exitCode, 0);
    const QString out = text(run);
    EXPECT_EQ(out.count(QStringLiteral("Tempo esgotado: nenhum progresso em 1 s")), 2) << out.toStdString();
    EXPECT_EQ(out.count(QStringLiteral("== abast_demo.txt")), 2) << out.toStdString();
}

// The state of each import of the database, in key order, joined by commas.
QString statesOf(const QString& db) {
    return erpdb::openDatabase(db).scalar(
        QStringLiteral("SELECT GROUP_CONCAT(SITUACAO) FROM (SELECT SITUACAO FROM "
                       "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" ORDER BY ID_IMPORTACAO_DADOS_EPTA)"));
}

// `process` and `undo` work on imports by key as the detail screen's button does, confirming it themselves,
// and refuse with a line of their own what the screen does not offer, running nothing.
TEST(BatchHost, ProcessAndUndoByKeyDoWhatTheScreenOffersAndRefuseTheRest) {
    DemoDatabase d;
    // Import 1 passes every check ('I'); import 2 has lines with messages ('P').
    const HostRun loaded =
        runHost({QStringLiteral("import"), d.sample, d.dir.path(QStringLiteral("epta/abast_erros.txt")),
                 QStringLiteral("--db"), d.db});
    ASSERT_TRUE(loaded.finished) << loaded.out.toStdString();
    ASSERT_EQ(statesOf(d.db), QStringLiteral("I,P"));
    const struct Case {
        const char* name;
        QStringList arguments;
        int exitCode;
        QStringList lines; // printed whole, in this order
        const char* states;
        const char* requisitions;
    } cases[] = {
        {"undo of an import not processed",
         {QStringLiteral("undo"), QStringLiteral("1")},
         4,
         {QStringLiteral("== Importação 1"),
          QStringLiteral("A importação 1 não pode ser desfeita: ela está na situação Importado (I). Só uma "
                         "importação na situação Processado (R) é desfeita."),
          QStringLiteral("Importação 1: situação I, linhas 14, com erro 0, processadas 0")},
         "I,P",
         "0"},
        {"process of a pending import",
         {QStringLiteral("process"), QStringLiteral("2")},
         4,
         {QStringLiteral("A importação 2 não pode ser processada: ela está na situação Pendente (P). Só uma "
                         "importação na situação Importado (I) é processada.")},
         "I,P",
         "0"},
        {"a key the company does not have",
         {QStringLiteral("process"), QStringLiteral("9")},
         4,
         {QStringLiteral("== Importação 9"), QStringLiteral("Importação 9 não encontrada na empresa 1.")},
         "I,P",
         "0"},
        {"another company's import",
         {QStringLiteral("process"), QStringLiteral("1"), QStringLiteral("--company"), QStringLiteral("2")},
         4,
         {QStringLiteral("Importação 1 não encontrada na empresa 2.")},
         "I,P",
         "0"},
        {"process",
         {QStringLiteral("process"), QStringLiteral("1")},
         0,
         {QStringLiteral("== Importação 1"),
          QStringLiteral("[Confirmação] Deseja Processar os Registros Importados?"),
          QStringLiteral("  Iniciando Processo dos Registros Importados"),
          QStringLiteral("  Registros Processados com Sucesso!"),
          QStringLiteral("Importação 1: situação R, linhas 14, com erro 0, processadas 14")},
         "R,P",
         "14"},
        {"process again",
         {QStringLiteral("process"), QStringLiteral("1")},
         4,
         {QStringLiteral(
             "A importação 1 não pode ser processada: ela está na situação Processado (R). Só uma "
             "importação na situação Importado (I) é processada.")},
         "R,P",
         "14"},
        {"undo",
         {QStringLiteral("undo"), QStringLiteral("1")},
         0,
         {QStringLiteral("[Confirmação] Deseja Cancelar os Registros Processados?"),
          QStringLiteral("  Iniciando Cancelamento dos registros processados"),
          QStringLiteral("  Registros Cancelado com Sucesso!"),
          QStringLiteral("Importação 1: situação C, linhas 14, com erro 0, processadas 0")},
         "C,P",
         "0"},
        {"undo again",
         {QStringLiteral("undo"), QStringLiteral("1")},
         4,
         {QStringLiteral("A importação 1 não pode ser desfeita: ela está na situação Cancelado (C). Só uma "
                         "importação na situação Processado (R) é desfeita.")},
         "C,P",
         "0"},
        {"a key that is no number",
         {QStringLiteral("undo"), QStringLiteral("um")},
         2,
         {QStringLiteral("Chave de importação inválida: um (um número inteiro maior que zero)")},
         "C,P",
         "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = runHost(c.arguments + QStringList{QStringLiteral("--db"), d.db});
        ASSERT_TRUE(run.finished) << run.out.toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString();
        const QStringList printed = text(run).split(QLatin1Char('\n'));
        qsizetype from = 0;
        for (const QString& line : c.lines) {
            const qsizetype at = printed.indexOf(line, from);
            EXPECT_GE(at, 0) << line.toStdString() << "\n" << run.out.toStdString();
            from = at < 0 ? from : at + 1;
        }
        EXPECT_EQ(statesOf(d.db), QString::fromLatin1(c.states));
        EXPECT_EQ(
            erpdb::openDatabase(d.db).scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_MAT.REQUISICAO\"")),
            QString::fromLatin1(c.requisitions));
    }
}

TEST(BatchHost, AProcessingWaitingOnALockLongerThanTheTimeoutIsEndedAndTheImportKeepsItsState) {
    DemoDatabase d;
    const HostRun loaded = runHost({QStringLiteral("import"), d.sample, QStringLiteral("--db"), d.db});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.out.toStdString();
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(d.db.toUtf8().constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The lock outlasts the one-second timeout but not the connection's busy timeout.
    const HostRun run = runHost({QStringLiteral("process"), QStringLiteral("1"), QStringLiteral("--db"), d.db,
                                 QStringLiteral("--timeout"), QStringLiteral("1")});
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    ASSERT_TRUE(run.finished) << run.out.toStdString();
    EXPECT_EQ(run.exitCode, 4);
    const QString out = text(run);
    EXPECT_TRUE(out.contains(
        QStringLiteral("Tempo esgotado: nenhum progresso em 1 s; a importação é dada como falha.")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("  Falha no Processamento, Erro: "))) << out.toStdString();
    EXPECT_EQ(statesOf(d.db), QStringLiteral("I"));
}

// This process's environment without a display of any kind, for a host spawned directly.
struct WithoutDisplay {
    QList<QByteArray> storage;
    std::vector<char*> pointers;
    WithoutDisplay() {
        for (char** entry = environ; *entry; ++entry) {
            const QByteArray variable(*entry);
            if (!variable.startsWith("DISPLAY=") && !variable.startsWith("WAYLAND_DISPLAY=") &&
                !variable.startsWith("QT_QPA_PLATFORM="))
                storage << variable;
        }
        for (QByteArray& variable : storage)
            pointers.push_back(variable.data());
        pointers.push_back(nullptr);
    }
    char** data() { return pointers.data(); }
};

// Runs the host with `arguments`, its output thrown away; answers its peak resident memory in kilobytes, or
// -1 when it could not be run or did not end with status 0.
long peakMemoryKb(const QStringList& arguments) {
    QList<QByteArray> storage{QByteArray(EPTA_HOST_PATH)};
    for (const QString& a : arguments)
        storage << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    WithoutDisplay environment;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// The peak resident memory in kilobytes of `epta-host import` of a generated file of `lines` supplies on a
// new demo database, with `options` after the database; -1 when the file could not be made or the host
// did not end with status 0.
long peakOfImport(int lines, const QStringList& options) {
    DemoDatabase d;
    const QString file = d.dir.path(QStringLiteral("abast_%1.txt").arg(lines));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(erpdb::generateSupplyFile(lines, 1, 11)) < 0)
        return -1;
    out.close();
    return peakMemoryKb(QStringList{QStringLiteral("import"), file, QStringLiteral("--db"), d.db} + options);
}

TEST(BatchHost, PeakMemoryOfALoadDoesNotGrowWithTheFilesLength) {
    // Two loads of 20,000 and 200,000 lines take longer than the whole suite may: run on demand.
    if (qEnvironmentVariableIsEmpty("EPTA_LONG_TESTS"))
        GTEST_SKIP() << "a 200,000-line load takes many minutes; set EPTA_LONG_TESTS=1 to run it";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer the peak is the sanitizer's shadow memory and quarantine, "
                    "which grow with every allocation made, not what the load keeps";
#endif
    long peak[2] = {};
    const int lines[2] = {20000, 200000};
    for (int i = 0; i < 2; ++i) {
        peak[i] = peakOfImport(lines[i], {});
        ASSERT_GT(peak[i], 0) << lines[i] << " lines: the load did not end with status 0";
    }
    std::printf("peak resident memory: %ld KB for %d lines, %ld KB for %d lines\n", peak[0], lines[0],
                peak[1], lines[1]);
    EXPECT_LE(double(peak[1]), 1.2 * double(peak[0]));
}

// The host's exit status and peak resident memory in kilobytes, its output thrown away; a status of -1 when
// it could not be run or did not end normally.
struct Peak {
    int status = -1;
    long kilobytes = 0;
};

Peak runForPeak(const QStringList& arguments) {
    QList<QByteArray> storage{QByteArray(EPTA_HOST_PATH)};
    for (const QString& a : arguments)
        storage << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    WithoutDisplay environment;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    Peak peak;
    int status = 0;
    rusage usage{};
    if (spawned == 0 && ::wait4(child, &status, 0, &usage) == child && WIFEXITED(status)) {
        peak.status = WEXITSTATUS(status);
        peak.kilobytes = usage.ru_maxrss;
    }
    return peak;
}

// The first line of the clean sample with its line end: a supply that passes every check.
QByteArray firstSampleLine(const DemoDatabase& d) {
    QFile sample(d.sample);
    if (!sample.open(QIODevice::ReadOnly))
        return {};
    return sample.readLine();
}

// `bytes` written at each offset of `pieces` in a new file `name`, made `size` bytes long when that is
// longer; what is not written is a hole, which reads as zeros and takes no room on the disk.
QString sparseFile(const DemoDatabase& d, const QString& name, qint64 size,
                   const QList<QPair<qint64, QByteArray>>& pieces) {
    const QString path = d.dir.path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (const auto& [offset, bytes] : pieces)
        if (!file.seek(offset) || file.write(bytes) != bytes.size())
            return {};
    return file.size() >= size || file.resize(size) ? path : QString();
}

QString scalarOf(const QString& db, const char* sql) {
    sqlite3* raw = nullptr;
    sqlite3_stmt* stmt = nullptr;
    QString value = QStringLiteral("(sem linha)");
    if (sqlite3_open_v2(db.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return value;
}

// A file whose one line is followed by half a gigabyte of zero bytes (a copy cut short leaves a hole): the
// zeros are blanks at the end of the text, trimmed, so the load is the one line's, in the memory of the one
// line, and the copy kept holds the line only.
TEST(BatchHost, ZerosAfterTheLastLineAreNeitherHeldNorStored) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer the peak is the sanitizer's shadow memory and quarantine, "
                    "which grow with every block read, not what the load keeps";
#endif
    DemoDatabase d;
    const QByteArray line = firstSampleLine(d);
    ASSERT_EQ(line.size(), 204);
    const QString alone = sparseFile(d, QStringLiteral("uma.txt"), line.size(), {{0, line}});
    const QString followed = sparseFile(d, QStringLiteral("zeros.txt"), 512LL * 1024 * 1024, {{0, line}});
    ASSERT_FALSE(alone.isEmpty());
    ASSERT_FALSE(followed.isEmpty());
    const Peak base = runForPeak({QStringLiteral("import"), alone, QStringLiteral("--db"), d.db});
    const Peak withZeros = runForPeak({QStringLiteral("import"), followed, QStringLiteral("--db"), d.db});
    ASSERT_EQ(base.status, 0);
    ASSERT_EQ(withZeros.status, 0) << "the one line is imported";
    std::printf("peak resident memory: %ld KB for the line, %ld KB for the line and 512 MB of zeros\n",
                base.kilobytes, withZeros.kilobytes);
    EXPECT_LT(withZeros.kilobytes, base.kilobytes + 64 * 1024);
    EXPECT_EQ(scalarOf(d.db, "SELECT CAST(ARQUIVO_IMPORTADO AS TEXT) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\""
                             " ORDER BY ID_IMPORTACAO_DADOS_EPTA DESC"),
              QString::fromLatin1(line));
}

// The same 1,000 sample lines twice: as they are (`without`), and each followed by zeros up to about 98 KB
// (`with`), past the layout's 202 characters; both made as sparse files.
struct PaddedLines {
    static constexpr int kLines = 1000;
    static constexpr qint64 kZeros = 98000;

    explicit PaddedLines(const DemoDatabase& d) {
        QByteArray line = firstSampleLine(d);
        line.chop(2);
        if (line.size() != 202)
            return;
        QList<QPair<qint64, QByteArray>> plain, padded;
        for (int i = 0; i < kLines; ++i) {
            plain.append({i * (line.size() + 2), line + "\r\n"});
            const qint64 at = i * (line.size() + kZeros + 2);
            padded.append({at, line});
            padded.append({at + line.size() + kZeros, "\r\n"});
        }
        without = sparseFile(d, QStringLiteral("linhas.txt"), 0, plain);
        with = sparseFile(d, QStringLiteral("linhas-longas.txt"), 0, padded);
    }
    bool made() const { return !without.isEmpty() && !with.isEmpty(); }

    QString without;
    QString with;
};

// Lines longer than the layout, up to what a file may hold (zeros after position 202 of every line), load as
// the same lines without them do, in the same memory: nothing past the layout is held while a block of lines
// is checked.
TEST(BatchHost, ZerosPastTheLayoutOfEveryLineAreNotHeld) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer the peak is the sanitizer's shadow memory and quarantine, "
                    "which grow with every block read, not what the load keeps";
#endif
    DemoDatabase d;
    const PaddedLines files(d);
    ASSERT_TRUE(files.made());
    const QString& without = files.without;
    const QString& with = files.with;
    const Peak base = runForPeak({QStringLiteral("import"), without, QStringLiteral("--db"), d.db});
    const Peak withZeros = runForPeak({QStringLiteral("import"), with, QStringLiteral("--db"), d.db});
    ASSERT_EQ(base.status, 0);
    ASSERT_EQ(withZeros.status, 0) << "every line is imported";
    std::printf("peak resident memory: %ld KB for %d lines, %ld KB for them with %lld zeros each\n",
                base.kilobytes, PaddedLines::kLines, withZeros.kilobytes, PaddedLines::kZeros);
    EXPECT_LT(withZeros.kilobytes, base.kilobytes + 64 * 1024);
}

// Processing changes the header's state; the file's copy the import keeps (here about 100 MB of it) is not
// carried along, so processing these lines takes the memory processing them without the zeros takes.
TEST(BatchHost, ProcessingDoesNotCarryTheImportsStoredCopy) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer the peak is the sanitizer's shadow memory and quarantine, "
                    "which grow with every block read, not what processing keeps";
#endif
    DemoDatabase d;
    const PaddedLines files(d);
    ASSERT_TRUE(files.made());
    const QString& without = files.without;
    const QString& with = files.with;
    const Peak base = runForPeak(
        {QStringLiteral("import"), without, QStringLiteral("--db"), d.db, QStringLiteral("--process")});
    const Peak withZeros = runForPeak(
        {QStringLiteral("import"), with, QStringLiteral("--db"), d.db, QStringLiteral("--process")});
    ASSERT_EQ(base.status, 0);
    ASSERT_EQ(withZeros.status, 0) << "every line is imported and processed";
    EXPECT_EQ(scalarOf(d.db, "SELECT COUNT(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" WHERE SITUACAO = 'R'"),
              QStringLiteral("2"));
    std::printf(
        "peak resident memory: %ld KB loading and processing %d lines, %ld KB for them with %lld zeros "
        "each\n",
        base.kilobytes, PaddedLines::kLines, withZeros.kilobytes, PaddedLines::kZeros);
    EXPECT_LT(withZeros.kilobytes, base.kilobytes + 64 * 1024);
}

TEST(BatchHost, PeakMemoryOfProcessingDoesNotGrowWithTheImport) {
    // Two imports of 20,000 and 200,000 lines take longer than the whole suite may: run on demand.
    if (qEnvironmentVariableIsEmpty("EPTA_LONG_TESTS"))
        GTEST_SKIP() << "a 200,000-line import takes many minutes; set EPTA_LONG_TESTS=1 to run it";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer the peak is the sanitizer's shadow memory and quarantine, "
                    "which grow with every allocation made, not what processing keeps";
#endif
    long peak[2] = {};
    const int lines[2] = {20000, 200000};
    for (int i = 0; i < 2; ++i) {
        peak[i] = peakOfImport(lines[i], {QStringLiteral("--process")});
        ASSERT_GT(peak[i], 0) << lines[i] << " lines: the import did not end processed with status 0";
    }
    std::printf("peak resident memory loading and processing: %ld KB for %d lines, %ld KB for %d lines\n",
                peak[0], lines[0], peak[1], lines[1]);
    EXPECT_LE(double(peak[1]), 1.2 * double(peak[0]));
}

// A line far longer than the layout (zeros inside it, as a hole leaves) is no supply line: the file is
// refused with a message naming the line before any of it is stored, whatever the size of the hole.
TEST(BatchHost, ALineFarLongerThanTheLayoutRefusesTheFileBeforeAnythingIsStored) {
    DemoDatabase d;
    const QByteArray line = firstSampleLine(d);
    const QString hole =
        sparseFile(d, QStringLiteral("buraco.txt"), 0, {{0, line}, {line.size() + 64LL * 1024 * 1024, line}});
    ASSERT_FALSE(hole.isEmpty());
    const HostRun run = runHost({QStringLiteral("import"), hole, QStringLiteral("--db"), d.db});
    ASSERT_TRUE(run.finished) << run.out.toStdString();
    EXPECT_EQ(run.exitCode, 4);
    const QString out = text(run);
    EXPECT_TRUE(
        out.contains(QStringLiteral("[Erro] O arquivo \"buraco.txt\" não foi importado: a linha 2 tem "
                                    "mais de 100.000 caracteres, e uma linha de abastecimento do EPTA "
                                    "tem 202.")))
        << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("not an error"))) << out.toStdString();
    EXPECT_EQ(scalarOf(d.db, "SELECT COUNT(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\""),
              QStringLiteral("0"));
    EXPECT_EQ(scalarOf(d.db,
                       "SELECT COUNT(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" WHERE ARQUIVO_IMPORTADO IS "
                       "NOT NULL OR NOME_ARQUIVO IS NOT NULL"),
              QStringLiteral("0"));
}

// `consumption` reads the supplies the imports hold: a vehicle that loses fuel over the second half of a
// generated file heads the table, with warnings, in the text and in the JSON alike.
TEST(BatchHost, ConsumptionListsTheVehicleLosingFuelFirst) {
    DemoDatabase d;
    const QString file = d.dir.path(QStringLiteral("frota.txt"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(erpdb::generateSupplyFile(160, 1, 5, QStringLiteral("BRA2E19")));
    }
    const HostRun imported = runHost({QStringLiteral("import"), file, QStringLiteral("--db"), d.db});
    ASSERT_TRUE(imported.finished) << imported.out.toStdString();
    const QStringList period{QStringLiteral("--db"),   d.db,
                             QStringLiteral("--from"), QStringLiteral("01/03/2024"),
                             QStringLiteral("--to"),   QStringLiteral("31/12/2024")};

    const HostRun json =
        runHost(QStringList{QStringLiteral("consumption"), QStringLiteral("--json")} + period);
    ASSERT_TRUE(json.finished);
    ASSERT_EQ(json.exitCode, 0) << json.out.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(json.out).object();
    EXPECT_EQ(report.value(QStringLiteral("de")).toString(), QStringLiteral("01/03/2024"));
    const QJsonArray rows = report.value(QStringLiteral("linhas")).toArray();
    // Five plate and material pairs of the demo's plates; the additive has no odometer, so no consumption.
    ASSERT_EQ(rows.size(), 5) << json.out.toStdString();
    const QJsonObject worst = rows.first().toObject();
    EXPECT_EQ(worst.value(QStringLiteral("placa")).toString(), QStringLiteral("BRA2E19"));
    EXPECT_GT(worst.value(QStringLiteral("avisos")).toInt(), 0);
    EXPECT_LT(worst.value(QStringLiteral("consumoMedio")).toDouble(),
              worst.value(QStringLiteral("mediana")).toDouble());
    EXPECT_TRUE(worst.value(QStringLiteral("textos"))
                    .toObject()
                    .value(QStringLiteral("Consumo médio"))
                    .toString()
                    .endsWith(QStringLiteral(" km/l")));

    const HostRun plain = runHost(QStringList{QStringLiteral("consumption")} + period);
    ASSERT_TRUE(plain.finished);
    EXPECT_EQ(plain.exitCode, 0);
    const QStringList lines = text(plain).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7) << plain.out.toStdString();
    EXPECT_EQ(lines[0],
              QStringLiteral("Consumo da empresa 1 de 01/03/2024 a 31/12/2024: 5 placa(s) e material(is)"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Placa"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("BRA2E19"))) << lines[2].toStdString();

    const HostRun wrong = runHost({QStringLiteral("consumption"), QStringLiteral("--db"), d.db,
                                   QStringLiteral("--from"), QStringLiteral("31/02/2024")});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(text(wrong).startsWith(QStringLiteral("Data inválida em --from: 31/02/2024 (dd/mm/aaaa)")))
        << wrong.out.toStdString();
    const HostRun missing = runHost(QStringList{QStringLiteral("consumption"), QStringLiteral("--db"),
                                                d.dir.path(QStringLiteral("nao-existe.db"))});
    EXPECT_EQ(missing.exitCode, 1) << missing.out.toStdString();
}

} // namespace
