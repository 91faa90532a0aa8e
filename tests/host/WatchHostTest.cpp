// The batch host's reports and its folder watcher, run as an operator runs them: `epta-host import --json`
// and `epta-host watch` as child processes on real database files and folders.

#include "FolderLock.h"
#include "HostOptions.h"
#include "InProgressFolder.h"
#include "ResultText.h"
#include "TerminalText.h"
#include "erpdb/ErpDb.h"
#include "erpdb/SupplyFile.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Far above what any case needs; a host that hangs never reaches it.
constexpr int kWaitMs = 120000;

// The expected text must match the host's wording letter for letter, since the tests compare the
// whole warning. `key` is the earlier import that already holds the supply, not the import being
// reported: a copy loaded after import 1 expects "importação 1" on each of its lines.
QString alreadyImported(qlonglong key) {
    return QStringLiteral("- Aviso: abastecimento já importado na importação %1 (situação Importado).")
        .arg(key);
}

// A field that is missing from the report turns into an empty list here, so a caller's comparison
// or size check fails cleanly instead of reading past the end.
QStringList strings(const QJsonValue& array) {
    return array.toVariant().toStringList();
}

// A demo database with its sample files, and a folder for the watcher.
struct Site {
    // `dir` has to stay the first member: members are initialised in the order they are declared,
    // and the two paths below are built from it.
    testsupport::TempDir dir;
    QString db = dir.path(QStringLiteral("demo.db"));
    QString folder = dir.path(QStringLiteral("entrada"));
    // Creating the demo database also lays out the sample files that sample() finds under "epta".
    // The watched folder is made here too, so that a test can drop files before any host has
    // started.
    Site() {
        erpdb::createDatabase(db, erpdb::DataSet::Demo);
        QDir().mkpath(folder);
    }
    QString sample(const char* name) const {
        return dir.path(QStringLiteral("epta/") + QString::fromLatin1(name));
    }
    // QFile::copy does not write over an existing file, and the path is returned either way.
    // Dropping the same name twice therefore works only once the watcher has moved the first one
    // out of the folder.
    QString drop(const char* sampleName, const QString& as) const {
        const QString path = QDir(folder).filePath(as);
        QFile::copy(sample(sampleName), path);
        return path;
    }
    // Each call opens its own connection, so it sees what the child process has committed up to
    // that moment, even in the middle of a load. The tests use this to follow a host from outside.
    QString scalar(const QString& sql) const {
        erpdb::Connection c = erpdb::openDatabase(db);
        return c.scalar(sql);
    }
    // Takes several statements in one text, separated by semicolons; the test that swaps a view
    // relies on this to drop it and create its replacement in a single call.
    void exec(const QString& sql) const {
        erpdb::Connection c = erpdb::openDatabase(db);
        c.exec(sql);
    }
    // Counts import headers whatever their state, so a load that was cut short counts as one
    // import just as a complete one does.
    int imports() const {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")).toInt();
    }
    int requisitions() const {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_MAT.REQUISICAO\"")).toInt();
    }
    // Each import as "key|state|lines|requisitions", in key order.
    QStringList importRows() const {
        // Requisitions are reached through the item they were made from, so each import counts
        // only its own. Two imports read "1|R|14|14,2|C|14|0", which splits into two entries. With
        // no imports GROUP_CONCAT gives null, and SkipEmptyParts turns that into an empty list
        // instead of a list with one empty text.
        return scalar(QStringLiteral(
                          "SELECT GROUP_CONCAT(ROW, ',') FROM (SELECT I.ID_IMPORTACAO_DADOS_EPTA || '|' "
                          "|| I.SITUACAO || '|' || (SELECT COUNT(*) FROM "
                          "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" T WHERE "
                          "T.ID_IMPORTACAO_DADOS_EPTA = I.ID_IMPORTACAO_DADOS_EPTA) || '|' || "
                          "(SELECT COUNT(*) FROM \"VELDA_MAT.REQUISICAO\" R JOIN "
                          "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" T ON "
                          "T.ID_IMPORTACAO_DADOS_EPTA_ITEM = R.ID_IMPORTACAO_DADOS_EPTA_ITEM WHERE "
                          "T.ID_IMPORTACAO_DADOS_EPTA = I.ID_IMPORTACAO_DADOS_EPTA) ROW FROM "
                          "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" I ORDER BY I.ID_IMPORTACAO_DADOS_EPTA)"))
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    // A subfolder that does not exist gives an empty list, the same as an empty one. Names are
    // sorted, and '-' comes before '.', which is why the tests expect "abast-2.txt" ahead of
    // "abast.txt".
    QStringList in(const QString& subfolder) const {
        return QDir(QDir(folder).filePath(subfolder)).entryList(QDir::Files, QDir::Name);
    }
};

// The environment the host runs in: no display of any kind, so that a window it tried to open would end it.
// `extra` adds or replaces variables.
QProcessEnvironment withoutDisplay(const QList<QPair<QString, QString>>& extra = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes as well: a test runner often sets it to a platform without a screen,
    // and a host that inherited it could open a window without anyone noticing.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    // The extras go in after the removals, so a caller can also set one of the removed variables
    // again.
    for (const auto& [name, value] : extra)
        environment.insert(name, value);
    return environment;
}

// epta-host running in the background, its two outputs collected as they come.
class Host {
public:
    // The environment has to be set before the start, since the child receives it at that moment.
    // start() returns without waiting; a program that cannot be started shows up as not running,
    // and waitFor() then gives up early instead of using its whole time.
    explicit Host(const QStringList& arguments, const QProcessEnvironment& environment = withoutDisplay()) {
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(EPTA_HOST_PATH), arguments);
    }
    // A failed ASSERT leaves a test before its stop(). Killing the process here keeps a watcher
    // from outliving its test and going on working in a folder that the test is done with.
    ~Host() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Waits until `done` holds for what came so far (or the process ended); answers whether it held.
    bool waitFor(const std::function<bool()>& done, int ms = kWaitMs) {
        QElapsedTimer clock;
        clock.start();
        // The condition is asked before anything is read, so one that already holds returns at
        // once. It may also look at something other than the output, such as the database, because
        // it is asked again after each round of at most about 100 ms.
        while (!done() && clock.elapsed() < ms) {
            // This wait wakes for standard output only. Text on standard error is picked up by
            // collect() once the wait returns, so a condition on the log may be noticed up to 100
            // ms late. The result is not needed, as the loop asks `done` and the process state
            // itself.
            m_process.waitForReadyRead(100);
            collect();
            if (m_process.state() == QProcess::NotRunning) {
                // Reads once more before the last question, so that what the process wrote just
                // before it ended still counts.
                collect();
                return done();
            }
        }
        return done();
    }
    // Sends SIGTERM and waits for the end; answers whether it ended by itself with status 0. A watcher that
    // has not yet said it watches may not have its handler in place, and would die of the signal: it is
    // given the time to start first.
    bool stop() {
        waitFor([&] { return log().contains(QStringLiteral("Vigiando a pasta")); });
        m_process.terminate();
        // While it waits, QProcess keeps emptying both pipes into its own buffers. A host blocked
        // on a full pipe can therefore finish writing and end, instead of the two waiting for each
        // other.
        const bool ended = m_process.waitForFinished(kWaitMs);
        collect();
        // A process that died of the signal has the status CrashExit, so only a host that handled
        // SIGTERM and returned 0 answers true. One that had ended before this call gives false
        // too, because waitForFinished() does so for a process that is no longer running.
        return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    // True says only that the process ended during this wait, not that it succeeded; callers check
    // exitCode() themselves. For a process already seen as ended it answers false, yet still
    // collects the remaining output.
    bool finish() {
        const bool ended = m_process.waitForFinished(kWaitMs);
        collect();
        return ended;
    }
    // Ends it at once, as a crash or `kill -9` would.
    void kill() {
        // SIGKILL cannot be handled, so the host gets no chance to finish its file, move it or
        // close the database in order. What it had already written to its pipes is still
        // collected.
        m_process.kill();
        m_process.waitForFinished(kWaitMs);
        collect();
    }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // QProcess gives 0 once the process has ended, so this has to be read while the host is
    // running.
    qint64 pid() const { return m_process.processId(); }
    int exitCode() const { return m_process.exitCode(); }
    // The whole log is decoded anew on each call. A character whose bytes were split between two
    // reads therefore comes out right as soon as its second half has been collected.
    QString log() const { return QString::fromUtf8(m_err); }
    // How the process ended and what it wrote, for a failure's message.
    std::string story() const {
        // Whether it still runs is asked first, since the exit status and code describe an ending
        // only once there has been one.
        const QString ending = running() ? QStringLiteral("still running")
                               : m_process.exitStatus() == QProcess::CrashExit
                                   ? QStringLiteral("ended by signal %1").arg(m_process.exitCode())
                                   : QStringLiteral("exit status %1").arg(m_process.exitCode());
        return QStringLiteral("host %1; its log:\n%2\nits reports:\n%3")
            .arg(ending, log(), QString::fromUtf8(m_out))
            .toStdString();
    }
    // Each line of standard output parsed as one JSON object.
    QList<QJsonObject> reports() const {
        QList<QJsonObject> out;
        // Each report ends with a newline, so the split leaves an empty last piece, which is
        // skipped. Counting '\n' in out() tells how many reports are complete, and most tests wait
        // on that before they parse anything.
        for (const QByteArray& line : m_out.split('\n')) {
            if (line.isEmpty())
                continue;
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
            // These are EXPECTs because ASSERT can be used only in functions that return nothing.
            // A line that does not parse still adds an empty object, so the size of the list stays
            // the number of lines written.
            EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
            EXPECT_TRUE(doc.isObject()) << line.toStdString();
            out << doc.object();
        }
        return out;
    }
    QByteArray out() const { return m_out; }

private:
    // Reading empties the buffers of QProcess, so the text is appended and the two members hold
    // everything since the start. Nothing else adds to them: log(), out() and reports() stand
    // still until waitFor(), stop(), finish() or kill() runs.
    void collect() {
        m_out += m_process.readAllStandardOutput();
        m_err += m_process.readAllStandardError();
    }
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
};

// One second is the shortest interval the command line accepts, which keeps the tests quick.
// Processing is left off; tests that want it append "--process" to the list.
QStringList watchArguments(const Site& site) {
    return {QStringLiteral("watch"),      site.folder,         QStringLiteral("--db"),  site.db,
            QStringLiteral("--interval"), QStringLiteral("1"), QStringLiteral("--json")};
}

TEST(HostReports, TheCommandLineOfWatchAndJson) {
    struct Case {
        QStringList arguments;
        const char* error; // null: understood
    };
    // Rows 0, 8 and 9 are used again by their index below, to look at the parsed values, so new
    // rows belong after them or those indexes have to change too.
    const Case cases[] = {
        {{QStringLiteral("watch"), QStringLiteral("/srv/entrada"), QStringLiteral("--interval"),
          QStringLiteral("10"), QStringLiteral("--json"), QStringLiteral("--process")},
         nullptr},
        {{QStringLiteral("import"), QStringLiteral("a.txt"), QStringLiteral("--json")}, nullptr},
        {{QStringLiteral("watch")}, "Informe a pasta a vigiar."},
        {{QStringLiteral("watch"), QStringLiteral("a"), QStringLiteral("b")},
         "Informe uma só pasta para vigiar."},
        {{QStringLiteral("watch"), QStringLiteral("a"), QStringLiteral("--interval"), QStringLiteral("0")},
         "Intervalo inválido: 0 (segundos, de 1 a 86400)"},
        {{QStringLiteral("watch"), QStringLiteral("a"), QStringLiteral("--interval")},
         "Falta o valor da opção --interval."},
        {{QStringLiteral("import"), QStringLiteral("a.txt"), QStringLiteral("--interval"),
          QStringLiteral("5")},
         "Opção desconhecida: --interval"},
        {{QStringLiteral("--json")}, "Opção desconhecida: --json"},
        {{QStringLiteral("process"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("--json"),
          QStringLiteral("--timeout"), QStringLiteral("5")},
         nullptr},
        {{QStringLiteral("undo"), QStringLiteral("3"), QStringLiteral("--company"), QStringLiteral("2")},
         nullptr},
        {{QStringLiteral("process")}, "Informe ao menos uma chave de importação."},
        {{QStringLiteral("process"), QStringLiteral("0")},
         "Chave de importação inválida: 0 (um número inteiro maior que zero)"},
        {{QStringLiteral("undo"), QStringLiteral("abast.txt")},
         "Chave de importação inválida: abast.txt (um número inteiro maior que zero)"},
        {{QStringLiteral("undo"), QStringLiteral("1"), QStringLiteral("--process")},
         "Opção desconhecida: --process"},
        {{QStringLiteral("process"), QStringLiteral("1"), QStringLiteral("--interval"), QStringLiteral("5")},
         "Opção desconhecida: --interval"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        QString error;
        const auto options = HostOptions::parse(c.arguments, &error);
        // Exactly one of the two outcomes is allowed: options with an empty error, or no options
        // with the error's full text. The comparison after it also catches an error left behind by
        // arguments that were understood.
        EXPECT_EQ(options.has_value(), c.error == nullptr);
        EXPECT_EQ(error, c.error ? QString::fromUtf8(c.error) : QString());
    }
    const auto watch = HostOptions::parse(cases[0].arguments, nullptr);
    ASSERT_TRUE(watch);
    // `batch` is expected although no argument names it: it follows from the command. The error
    // pointer may be null, as it is here, when the caller does not want the text.
    EXPECT_TRUE(watch->watch && watch->json && watch->process && watch->batch);
    EXPECT_EQ(watch->watchFolder, QStringLiteral("/srv/entrada"));
    EXPECT_EQ(watch->intervalSeconds, 10);
    const auto process = HostOptions::parse(cases[8].arguments, nullptr);
    ASSERT_TRUE(process);
    EXPECT_EQ(process->command, HostOptions::Command::Process);
    EXPECT_TRUE(process->batch && process->json && !process->watch);
    EXPECT_EQ(process->importKeys, (QList<qlonglong>{1, 2}));
    EXPECT_EQ(process->timeoutSeconds, 5);
    EXPECT_EQ(HostOptions::parse(cases[9].arguments, nullptr)->command, HostOptions::Command::Undo);
}

// Whole numbers must come out with all their digits and fractions must keep theirs. 1234567890123
// does not fit in 32 bits, so a shortcut through int would be caught, and a null value must give
// an empty text, not "0".
TEST(HostReports, CountsAndKeysReadBackAsTheWholeNumbersTheyAre) {
    // The database answers a count as a floating-point number; from 100,000 on, its default text was
    // "1e+05", which the report printed and then read back as 0.
    const struct {
        QVariant value;
        const char* text;
    } cases[] = {
        {QVariant(0.0), "0"},
        {QVariant(14.0), "14"},
        {QVariant(100000.0), "100000"},
        {QVariant(200000.0), "200000"},
        {QVariant(1234567890123.0), "1234567890123"},
        {QVariant(-3.0), "-3"},
        {QVariant(2.5), "2.5"},
        {QVariant(qlonglong(200000)), "200000"},
        {QVariant(QStringLiteral("R")), "R"},
        {QVariant(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ResultText::of(c.value), QString::fromLatin1(c.text));
    }
    // The way back is what the report depends on: 200000.0 becomes "200000" and reads as 200000,
    // whereas the text "2e+05" would give 0 from toLongLong().
    EXPECT_EQ(ResultText::of(QVariant(200000.0)).toLongLong(), 200000);
}

TEST(HostReports, ImportJsonWritesOneObjectPerFileAndTheLogGoesToStandardError) {
    Site site;
    const QString copy = site.dir.path(QStringLiteral("copia.txt"));
    ASSERT_TRUE(QFile::copy(site.sample("abast_demo.txt"), copy));
    // The order of the files matters: the reports come in this order, and the copy can be warned
    // about only because the original was stored earlier in the same run.
    Host host({QStringLiteral("import"), site.sample("abast_demo.txt"), copy, site.sample("abast_erros.txt"),
               QStringLiteral("--db"), site.db, QStringLiteral("--json")});
    ASSERT_TRUE(host.finish());
    EXPECT_EQ(host.exitCode(), 4) << "the file with errors fails the run";
    EXPECT_TRUE(host.log().contains(QStringLiteral("Importação 1: situação I, linhas 14")))
        << host.log().toStdString();
    EXPECT_FALSE(host.out().contains("Importação 1:")) << "nothing but the reports on standard output";
    const QList<QJsonObject> reports = host.reports();
    ASSERT_EQ(reports.size(), 3) << host.out().toStdString();

    const QJsonObject first = reports[0];
    EXPECT_EQ(first[QStringLiteral("file")].toString(),
              QFileInfo(site.sample("abast_demo.txt")).absoluteFilePath());
    EXPECT_EQ(first[QStringLiteral("state")].toString(), QStringLiteral("I"));
    EXPECT_TRUE(first[QStringLiteral("ok")].toBool());
    // The whole object is compared, so a count added to the report later fails here as well.
    // `processed` is 0 because the run was not asked to process.
    EXPECT_EQ(first[QStringLiteral("counts")].toObject(),
              (QJsonObject{{QStringLiteral("lines"), 14},
                           {QStringLiteral("linesWithMessages"), 0},
                           {QStringLiteral("linesWithWarnings"), 0},
                           {QStringLiteral("processed"), 0}}));
    // The array holds only lines that have something to tell. This file has 14 lines and none with
    // a message or warning, so the count is 14 and the array is empty.
    EXPECT_TRUE(first[QStringLiteral("lines")].toArray().isEmpty());
    const qlonglong firstKey = first[QStringLiteral("key")].toInteger();
    EXPECT_GT(firstKey, 0);

    // The copy: every line already imported, and still imported.
    const QJsonObject second = reports[1];
    EXPECT_TRUE(second[QStringLiteral("ok")].toBool());
    // Warnings alone do not fail a file: all 14 lines carry one and `ok` is still true.
    EXPECT_EQ(second[QStringLiteral("counts")][QStringLiteral("linesWithWarnings")].toInt(), 14);
    const QJsonArray lines = second[QStringLiteral("lines")].toArray();
    ASSERT_EQ(lines.size(), 14);
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i][QStringLiteral("line")].toInt(), i + 1);
        EXPECT_TRUE(lines[i][QStringLiteral("messages")].toArray().isEmpty());
        EXPECT_EQ(strings(lines[i][QStringLiteral("warnings")]), QStringList{alreadyImported(firstKey)});
    }

    // The errors: each line's messages one by one; its warnings apart.
    const QJsonObject third = reports[2];
    EXPECT_FALSE(third[QStringLiteral("ok")].toBool());
    EXPECT_EQ(third[QStringLiteral("state")].toString(), QStringLiteral("P"));
    EXPECT_EQ(third[QStringLiteral("counts")][QStringLiteral("linesWithMessages")].toInt(), 9);
    const QJsonArray withErrors = third[QStringLiteral("lines")].toArray();
    ASSERT_FALSE(withErrors.isEmpty());
    const QJsonObject last = withErrors.last().toObject();
    EXPECT_EQ(last[QStringLiteral("line")].toInt(), 10);
    EXPECT_EQ(last[QStringLiteral("messages")].toArray().size(), 3);
    EXPECT_TRUE(last[QStringLiteral("warnings")].toArray().isEmpty()) << "another company's supply";
}

TEST(FolderWatch, EachDroppedFileIsImportedOnceAndMovedByItsOutcome) {
    Site site;
    // Taken in the order of their names.
    site.drop("abast_demo.txt", QStringLiteral("a-limpo.txt"));
    site.drop("abast_erros.txt", QStringLiteral("b-erros.txt"));
    site.drop("abast_demo.txt", QStringLiteral("c-copia.txt"));
    // The three files are in place before the watcher starts, so the order of the imports depends
    // on their names and not on when each was noticed.
    Host host(watchArguments(site));
    // Three newlines mean three complete reports. The folder is looked at right afterwards, which
    // relies on the watcher writing a report only after it has moved the file.
    ASSERT_TRUE(host.waitFor([&] { return host.out().count('\n') >= 3; })) << host.log().toStdString();
    const QList<QJsonObject> reports = host.reports();
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(site.in(QStringLiteral("importados")),
              (QStringList{QStringLiteral("a-limpo.txt"), QStringLiteral("c-copia.txt")}));
    EXPECT_EQ(site.in(QStringLiteral("com-erros")), QStringList{QStringLiteral("b-erros.txt")});
    // Only the text files are asked for, because the watcher's lock file lives in this same folder
    // and may remain there.
    EXPECT_TRUE(QDir(site.folder).entryList({QStringLiteral("*.txt")}, QDir::Files).isEmpty());

    QJsonObject clean, copy;
    // Each report is found by the end of its file name, not by its position, so the checks below
    // do not depend on the order of the reports.
    for (const QJsonObject& r : reports) {
        if (r[QStringLiteral("file")].toString().endsWith(QStringLiteral("a-limpo.txt")))
            clean = r;
        if (r[QStringLiteral("file")].toString().endsWith(QStringLiteral("c-copia.txt")))
            copy = r;
    }
    EXPECT_EQ(copy[QStringLiteral("movedTo")].toString(),
              QDir(site.folder).filePath(QStringLiteral("importados/c-copia.txt")));
    const QJsonArray lines = copy[QStringLiteral("lines")].toArray();
    ASSERT_EQ(lines.size(), 14);
    // The clean file's import is the oldest that holds each supply (the file with errors holds some too).
    for (const QJsonValue& line : lines)
        EXPECT_EQ(strings(line[QStringLiteral("warnings")]),
                  QStringList{alreadyImported(clean[QStringLiteral("key")].toInteger())});
    EXPECT_EQ(site.imports(), 3);
    EXPECT_TRUE(host.stop()) << host.story();
    EXPECT_TRUE(host.log().contains(QStringLiteral("Encerrado por sinal, entre um arquivo e outro.")));
}

// The workstation's code page reaches the watcher as it reaches the load: a file written in IBM850 with
// accented text, taken by one run and dropped again after a restart, is known as taken by the copy its import
// keeps, and is not imported a second time. The watcher runs without the plug-in.
TEST(FolderWatch, AnAccentedFileInTheWorkstationsCodePageIsKnownAsTakenAfterARestart) {
    Site site;
    QFile sample(site.sample("abast_demo.txt"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray windows1252 = sample.readAll();
    // The sample is decoded to Unicode first and then encoded again, so the text stays the same
    // and only its bytes change.
    QStringDecoder fromSample("Windows-1252");
    QStringEncoder toIbm850("IBM850");
    // Which code pages exist depends on how Qt was built. The test stops here if IBM850 is not
    // among them, before it writes a file that would prove nothing.
    ASSERT_TRUE(toIbm850.isValid());
    const QByteArray ibm850 = toIbm850.encode(fromSample.decode(windows1252));
    ASSERT_NE(ibm850, windows1252) << "the sample's accents are written differently in IBM850";
    // Both drops write the same bytes under the same name, which is what makes the second one the
    // same file to the watcher.
    const auto drop = [&] {
        QFile out(QDir(site.folder).filePath(QStringLiteral("abast.txt")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(ibm850);
    };
    const QProcessEnvironment environment =
        withoutDisplay({{QStringLiteral("EPTA_CODE_PAGE"), QStringLiteral("IBM850")}});
    drop();
    {
        Host host(watchArguments(site), environment);
        ASSERT_TRUE(host.waitFor([&] { return host.out().count('\n') >= 1; })) << host.story();
        // The list of loaded libraries is read from Linux's /proc, so this has to come before
        // stop(): the process id and the entry are gone once the host has ended.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(host.pid()));
        ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
        EXPECT_FALSE(maps.readAll().contains("/libepta.so")) << "the watcher loaded the plug-in";
        EXPECT_TRUE(host.stop()) << host.story();
        EXPECT_EQ(host.reports().value(0)[QStringLiteral("ok")], QJsonValue(true)) << host.story();
    }
    // The accent shows which code page was used. IBM850 writes "Ã" as the byte C7, which
    // Windows-1252 reads as "Ç", so a load with the wrong one would have stored "CAMINHÇO".
    EXPECT_EQ(site.scalar(QStringLiteral("SELECT TRIM(IDENTIFICADOR_CUSTOMIZADO) FROM "
                                         "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" ORDER BY "
                                         "ID_IMPORTACAO_DADOS_EPTA_ITEM LIMIT 1")),
              QStringLiteral("CAMINHÃO VOLVO FH"))
        << "the load read the file in IBM850";
    drop();
    {
        Host host(watchArguments(site), environment);
        ASSERT_TRUE(host.waitFor([&] { return host.out().count('\n') >= 1; })) << host.story();
        EXPECT_TRUE(host.stop()) << host.story();
        const QJsonObject report = host.reports().value(0);
        EXPECT_TRUE(report[QStringLiteral("alreadyImported")].toBool()) << host.story();
        EXPECT_EQ(report[QStringLiteral("key")].toInteger(), 1) << host.story();
    }
    EXPECT_EQ(site.imports(), 1);
    // The name was already taken in the destination, so the second file was given "-2" before its
    // extension and the first was left untouched.
    EXPECT_EQ(site.in(QStringLiteral("importados")),
              (QStringList{QStringLiteral("abast-2.txt"), QStringLiteral("abast.txt")}));
}

TEST(FolderWatch, AFileStillBeingWrittenIsNotTakenEarly) {
    Site site;
    QFile source(site.sample("abast_demo.txt"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The trim drops the last line break, without which the split would give a 15th, empty line.
    // Each piece may still end in '\r', which is why the lines are trimmed again before they are
    // written.
    const QList<QByteArray> lines = source.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 14);
    // The watcher must already be looking before the file appears; otherwise its first look could
    // find the file nearly finished and the test would show nothing.
    Host host(watchArguments(site));
    ASSERT_TRUE(host.waitFor([&] { return host.log().contains(QStringLiteral("Vigiando a pasta")); }));
    // A slow copy: a line every 400 ms, well inside the watcher's one-second look.
    QFile growing(QDir(site.folder).filePath(QStringLiteral("lento.txt")));
    ASSERT_TRUE(growing.open(QIODevice::WriteOnly));
    for (const QByteArray& line : lines) {
        growing.write(line.trimmed() + "\r\n");
        // Without the flush the lines would sit in QFile's buffer and the file on disk would not
        // grow, so the watcher would rightly see a file at rest.
        growing.flush();
        QThread::msleep(400);
        // Fourteen pauses of 400 ms make about 5.6 seconds, several looks of the watcher. A file
        // that was taken has been moved away from this path, so a missing file means it was taken
        // early.
        ASSERT_TRUE(growing.exists()) << "taken while still being written";
    }
    growing.close();
    EXPECT_EQ(site.imports(), 0);
    ASSERT_TRUE(host.waitFor([&] { return host.out().count('\n') >= 1; })) << host.log().toStdString();
    // All 14 lines prove that the file was read whole; an early take would have stored only the
    // beginning.
    EXPECT_EQ(host.reports().value(0)[QStringLiteral("counts")][QStringLiteral("lines")].toInt(), 14);
    EXPECT_EQ(site.imports(), 1);
    EXPECT_EQ(site.in(QStringLiteral("importados")), QStringList{QStringLiteral("lento.txt")});
    EXPECT_TRUE(host.stop()) << host.story();
}

TEST(FolderWatch, AFileTakenBeforeARestartIsNeverImportedAgain) {
    Site site;
    // A run that imported the file and stopped before moving it: the database knows it, the folder does not.
    const QString dropped = site.drop("abast_demo.txt", QStringLiteral("abast.txt"));
    {
        // The `import` command leaves the file where it is, which gives the state wanted here
        // without having to stop a watcher at the right moment.
        Host earlier({QStringLiteral("import"), dropped, QStringLiteral("--db"), site.db});
        ASSERT_TRUE(earlier.finish());
        ASSERT_EQ(earlier.exitCode(), 0);
    }
    ASSERT_EQ(site.imports(), 1);
    {
        Host host(watchArguments(site));
        ASSERT_TRUE(host.waitFor([&] { return host.out().count('\n') >= 1; })) << host.log().toStdString();
        const QJsonObject report = host.reports().value(0);
        EXPECT_TRUE(report[QStringLiteral("alreadyImported")].toBool());
        EXPECT_EQ(report[QStringLiteral("key")].toInteger(), 1);
        EXPECT_TRUE(host.log().contains(QStringLiteral("Arquivo já importado na importação 1")))
            << host.log().toStdString();
        EXPECT_EQ(site.in(QStringLiteral("importados")), QStringList{QStringLiteral("abast.txt")});
        EXPECT_TRUE(host.stop()) << host.story();
    }
    // The same file dropped again after a restart: moved, not imported; another name is another file.
    site.drop("abast_demo.txt", QStringLiteral("abast.txt"));
    {
        Host host(watchArguments(site));
        ASSERT_TRUE(host.waitFor([&] { return host.out().count('\n') >= 1; })) << host.log().toStdString();
        EXPECT_EQ(site.imports(), 1);
        EXPECT_EQ(site.in(QStringLiteral("importados")),
                  (QStringList{QStringLiteral("abast-2.txt"), QStringLiteral("abast.txt")}));
        // The bytes are the same as before and only the name differs, yet this one is imported.
        // The name is thus part of what makes a file known, along with its content.
        site.drop("abast_demo.txt", QStringLiteral("abast-nova.txt"));
        ASSERT_TRUE(host.waitFor([&] { return host.out().count('\n') >= 2; })) << host.log().toStdString();
        EXPECT_EQ(site.imports(), 2);
        EXPECT_TRUE(host.stop()) << host.story();
    }
}

TEST(FolderWatch, SigtermDuringAFileEndsAfterThatFileIsDone) {
    Site site;
    {
        QFile big(QDir(site.folder).filePath(QStringLiteral("grande.txt")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(erpdb::generateSupplyFile(1500, 1, 11));
    }
    Host host(watchArguments(site));
    // This log line appears once the load is working through the supplies, so the signal comes
    // after the file was begun. With 1500 lines there is plenty left to do at that point.
    ASSERT_TRUE(host.waitFor([&] { return host.log().contains(QStringLiteral("Importando Identificação")); }))
        << host.log().toStdString();
    EXPECT_TRUE(host.stop()) << host.story();
    EXPECT_TRUE(host.log().contains(QStringLiteral("Encerrado por sinal")));
    // One text answers two questions: "I 1500" means the header reached its final state and every
    // line was stored, so the signal did not cut the load short.
    EXPECT_EQ(site.scalar(QStringLiteral(
                  "SELECT SITUACAO || ' ' || (SELECT COUNT(*) FROM "
                  "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\") FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")),
              QStringLiteral("I 1500"));
    EXPECT_EQ(site.in(QStringLiteral("importados")), QStringList{QStringLiteral("grande.txt")});
    EXPECT_EQ(host.reports().size(), 1);
}

TEST(HostReports, NamesAreWrittenOnOneLineWhateverTheyHold) {
    const struct {
        QString name;
        const char* inLine;
    } cases[] = {
        {QStringLiteral("abast.txt"), "abast.txt"},
        {QStringLiteral("açúcar ção.txt"), "açúcar ção.txt"},
        {QStringLiteral("a\nImportação 9: situação R.txt"), "a\\x0aImportação 9: situação R.txt"},
        {QStringLiteral("a\r\tb\x1b[2J.txt"), "a\\x0d\\x09b\\x1b[2J.txt"},
        {QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") + QChar(0x85), "a\\u{2028}b\\x85"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inLine);
        EXPECT_EQ(TerminalText::inLine(c.name), QString::fromUtf8(c.inLine));
        // Printed as a log line, what was made visible stays so.
        EXPECT_EQ(TerminalText::escaped(TerminalText::inLine(c.name)), QString::fromUtf8(c.inLine));
    }
    // A message keeps its own line breaks.
    EXPECT_EQ(TerminalText::escaped(QStringLiteral("a\nb")), QStringLiteral("a\nb"));
}

TEST(HostReports, AFileRefusedBeforeLoadingReportsItsOutcomeLikeAnyOther) {
    Site site;
    const QString quoted = site.dir.path(QStringLiteral("abast\"1.txt"));
    ASSERT_TRUE(QFile::copy(site.sample("abast_demo.txt"), quoted));
    const QString missing = site.dir.path(QStringLiteral("nada.txt"));
    const QString folder = site.dir.path(QStringLiteral("epta"));
    const QString pipe = site.dir.path(QStringLiteral("fila.txt"));
    // Opening a named pipe for reading waits until someone writes to it, and nobody does here. The
    // host therefore has to recognise the pipe before it opens it, or finish() would wait until
    // its time ran out.
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    // The three refused paths come first and in the order of `reasons`, so that the index ties
    // each report to its text. The two good files come last, to show that a refusal does not end
    // the run.
    Host host({QStringLiteral("import"), missing, folder, pipe, quoted, site.sample("abast_demo.txt"),
               QStringLiteral("--db"), site.db, QStringLiteral("--json")});
    ASSERT_TRUE(host.finish()) << host.story();
    EXPECT_EQ(host.exitCode(), 4);
    const QList<QJsonObject> reports = host.reports();
    ASSERT_EQ(reports.size(), 5) << host.story();
    const char* reasons[] = {"Arquivo não encontrado: ", "O caminho é uma pasta, não um arquivo: ",
                             "O caminho não é um arquivo comum: "};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject& r = reports[i];
        EXPECT_EQ(r[QStringLiteral("ok")], QJsonValue(false));
        // `state` has to be present with a JSON null, so that a reader finds the field in each
        // report; leaving it out would not pass.
        EXPECT_TRUE(r.contains(QStringLiteral("state")) && r[QStringLiteral("state")].isNull());
        const QStringList errors = strings(r[QStringLiteral("errors")]);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(QString::fromUtf8(reasons[i]))) << errors[0].toStdString();
        // Nothing was stored for a refused file, so there is no import whose key could be given.
        EXPECT_FALSE(r.contains(QStringLiteral("key")));
    }
    // The files after them still load, and their reports have the same fields. A name with a quote, which
    // the screens' file dialog could not be given, loads like any other name: no dialog is asked any more.
    for (int i = 3; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reports[i][QStringLiteral("ok")], QJsonValue(true));
        EXPECT_EQ(reports[i][QStringLiteral("state")], QJsonValue(QStringLiteral("I")));
        EXPECT_EQ(reports[i][QStringLiteral("errors")], QJsonValue(QJsonArray()));
    }
    // The stored name has neither folder nor extension: `abast"1.txt` is kept as `abast"1`. The
    // key comes from the report, which also ties the fourth report to the row it speaks of.
    EXPECT_EQ(site.scalar(QStringLiteral("SELECT NOME_ARQUIVO FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" WHERE "
                                         "ID_IMPORTACAO_DADOS_EPTA = %1")
                              .arg(reports[3][QStringLiteral("key")].toInteger())),
              QStringLiteral("abast\"1"));
}

TEST(HostReports, ProcessAndUndoWriteOneObjectPerKeyAndAServerFailureLeavesTheImportAsItWas) {
    Site site;
    {
        // Unlike the watcher, the `import` command loads a file each time it is named. The same
        // path given twice makes imports 1 and 2, with 14 lines each.
        Host loaded({QStringLiteral("import"), site.sample("abast_demo.txt"), site.sample("abast_demo.txt"),
                     QStringLiteral("--db"), site.db});
        ASSERT_TRUE(loaded.finish()) << loaded.story();
        ASSERT_EQ(loaded.exitCode(), 0) << loaded.story();
    }
    // The trigger makes the database refuse each new requisition, so the processing fails inside
    // the server while the imports themselves stay readable.
    site.exec(QStringLiteral("CREATE TRIGGER RECUSA BEFORE INSERT ON \"VELDA_MAT.REQUISICAO\" "
                             "BEGIN SELECT RAISE(ABORT, 'requisição recusada pelo teste'); END"));
    const QStringList keys{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("9")};
    // Keys 1 and 2 exist and 9 does not, so one run shows both kinds of failure, and also that a
    // key that fails does not keep the next from being tried.
    Host refused(QStringList{QStringLiteral("process")} + keys +
                 QStringList{QStringLiteral("--db"), site.db, QStringLiteral("--json")});
    ASSERT_TRUE(refused.finish()) << refused.story();
    EXPECT_EQ(refused.exitCode(), 4);
    EXPECT_FALSE(refused.out().contains("Importação 1:")) << "nothing but the reports on standard output";
    QList<QJsonObject> reports = refused.reports();
    ASSERT_EQ(reports.size(), 3) << refused.story();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reports[i][QStringLiteral("key")].toInteger(), i + 1);
        EXPECT_EQ(reports[i][QStringLiteral("state")], QJsonValue(QStringLiteral("I")));
        EXPECT_EQ(reports[i][QStringLiteral("ok")], QJsonValue(false));
        const QStringList errors = strings(reports[i][QStringLiteral("errors")]);
        ASSERT_EQ(errors.size(), 1) << refused.story();
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Falha no Processamento, Erro: ")));
        EXPECT_TRUE(errors[0].contains(QStringLiteral("requisição recusada pelo teste")));
    }
    // For an unknown key the whole object is compared: these four fields and no others, with a
    // null state because there is no import to ask.
    EXPECT_EQ(reports[2],
              (QJsonObject{{QStringLiteral("key"), 9},
                           {QStringLiteral("state"), QJsonValue::Null},
                           {QStringLiteral("ok"), false},
                           {QStringLiteral("errors"),
                            QJsonArray{QStringLiteral("Importação 9 não encontrada na empresa 1.")}}}));
    EXPECT_EQ(site.importRows(), (QStringList{QStringLiteral("1|I|14|0"), QStringLiteral("2|I|14|0")}));

    site.exec(QStringLiteral("DROP TRIGGER RECUSA"));
    Host processed({QStringLiteral("process"), QStringLiteral("1"), QStringLiteral("2"),
                    QStringLiteral("--db"), site.db, QStringLiteral("--json")});
    ASSERT_TRUE(processed.finish()) << processed.story();
    EXPECT_EQ(processed.exitCode(), 0) << processed.story();
    Host undone({QStringLiteral("undo"), QStringLiteral("2"), QStringLiteral("--db"), site.db,
                 QStringLiteral("--json")});
    ASSERT_TRUE(undone.finish()) << undone.story();
    EXPECT_EQ(undone.exitCode(), 0) << undone.story();
    // The two runs are joined into one list: positions 0 and 1 are the processing of keys 1 and 2,
    // and position 2 is the undoing of key 2. That is where the `i == 0 ? 1 : 2` below and the
    // states R, R, C come from.
    reports = processed.reports() + undone.reports();
    ASSERT_EQ(reports.size(), 3);
    const char* states[] = {"R", "R", "C"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reports[i][QStringLiteral("key")].toInteger(), i == 0 ? 1 : 2);
        EXPECT_EQ(reports[i][QStringLiteral("state")], QJsonValue(QString::fromLatin1(states[i])));
        EXPECT_EQ(reports[i][QStringLiteral("ok")], QJsonValue(true));
        EXPECT_EQ(reports[i][QStringLiteral("errors")], QJsonValue(QJsonArray()));
    }
    // Undoing takes away the 14 requisitions of import 2 but keeps its header and its 14 lines.
    // Import 1 holds the same supplies and keeps all of its own requisitions.
    EXPECT_EQ(site.importRows(), (QStringList{QStringLiteral("1|R|14|14"), QStringLiteral("2|C|14|0")}));
}

TEST(HostReports, EveryFileOfARunEchoesEachLineOfItsLogOnce) {
    Site site;
    const QString file = site.sample("abast_demo.txt");
    Host host({QStringLiteral("import"), file, file, file, file, QStringLiteral("--db"), site.db,
               QStringLiteral("--json")});
    ASSERT_TRUE(host.finish()) << host.story();
    EXPECT_EQ(host.exitCode(), 0) << host.story();
    ASSERT_EQ(host.reports().size(), 4);
    // Four files in one run show whether an earlier file's log is written again with a later one.
    // If each file repeated all that came before it, the text would appear 1 + 2 + 3 + 4 = 10
    // times instead of 4.
    EXPECT_EQ(host.log().count(QStringLiteral("Arquivo Importado Com Sucesso!")), 4) << host.story();
    EXPECT_EQ(host.log().count(QStringLiteral("----------- Importando Identificação - ")), 4 * 14);
}

TEST(HostReports, ANewlineInAFileNameCannotStartALineOfTheLog) {
    Site site;
    // This has the form of the summary the host writes for an import. Printed raw, the newline in
    // the name would put it at the start of a line, where it could pass for a real result.
    const QString forged = QStringLiteral("Importação 7: situação R, linhas 14, com erro 0, processadas 14");
    const QString name = QStringLiteral("abast\n") + forged + QStringLiteral(".txt");
    const QString missing = site.dir.path(QStringLiteral("nada\n== falso.txt"));
    site.drop("abast_demo.txt", name);
    // Run without --json, so standard output carries the text meant for people, and that is where
    // the refused name has to show up escaped.
    Host import({QStringLiteral("import"), missing, QStringLiteral("--db"), site.db});
    ASSERT_TRUE(import.finish()) << import.story();
    Host watch(watchArguments(site));
    ASSERT_TRUE(watch.waitFor([&] { return watch.out().count('\n') >= 1; })) << watch.story();
    EXPECT_TRUE(watch.stop()) << watch.story();
    // Only the printed form is changed. The file keeps its real name, newline included, when it is
    // moved.
    EXPECT_EQ(site.in(QStringLiteral("importados")), QStringList{name});
    const QString watched = watch.log();
    EXPECT_TRUE(watched.contains(QStringLiteral("== abast\\x0a") + forged)) << watch.story();
    EXPECT_TRUE(watched.contains(QStringLiteral("importados/abast\\x0a") + forged)) << watch.story();
    const QString imported = QString::fromUtf8(import.out());
    EXPECT_TRUE(imported.contains(QStringLiteral("nada\\x0a== falso.txt"))) << import.story();
    // Having the escaped text somewhere is not enough, since the raw name could have been printed
    // as well. Each line of both outputs is therefore checked for a start that only a raw newline
    // could produce.
    for (const QString& line : (watched + imported).split(QLatin1Char('\n'))) {
        EXPECT_FALSE(line.startsWith(forged)) << watch.story();
        EXPECT_FALSE(line.startsWith(QStringLiteral("== falso"))) << import.story();
    }
}

TEST(FolderWatch, AStopThatComesWhileTheLogWaitsToBeWrittenLosesNoLineOfIt) {
    Site site;
    {
        QFile big(QDir(site.folder).filePath(QStringLiteral("grande.txt")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(erpdb::generateSupplyFile(1500, 1, 11));
    }
    Host host(watchArguments(site));
    ASSERT_TRUE(host.waitFor([&] { return host.log().contains(QStringLiteral("Importando Identificação")); }))
        << host.story();
    // The log is no longer read: once its pipe is full the watcher waits to write, and stores no more lines.
    const auto stored = [&] {
        return site.scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\""))
            .toInt();
    };
    // No count is ever -1, so the first look cannot be taken for a standstill.
    int before = -1;
    for (int still = 0; still < 3;) {
        QThread::msleep(300);
        const int now = stored();
        // Three equal looks in a row are needed, and any growth starts the count again. Counts of
        // 400, 610, 610, 610, 610 give 0, 0, 1, 2, 3, and the loop ends after about 900 ms without
        // a new line.
        still = now == before ? still + 1 : 0;
        before = now;
    }
    // If all 1500 lines were already stored, the watcher was never held up by the pipe and the
    // stop below would not test what it is meant to.
    ASSERT_LT(before, 1500) << "the load ended before its log filled the pipe";
    // The signal arrives while the watcher is blocked on its log. stop() then waits for the end
    // and so empties the pipe, which lets the load go on; both the lines held back and those still
    // to come must reach the log.
    EXPECT_TRUE(host.stop()) << host.story();
    EXPECT_EQ(host.log().count(QStringLiteral("----------- Importando Identificação - ")), 1500)
        << host.story();
    EXPECT_TRUE(host.log().contains(QStringLiteral("Encerrado por sinal, entre um arquivo e outro.")));
    EXPECT_EQ(host.reports().size(), 1);
}

TEST(FolderWatch, InProgressFilesAreClaimedOnceAndTheirNotesOutliveARestart) {
    testsupport::TempDir dir;
    const QString folder = dir.path(QStringLiteral("entrada"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/em-andamento")));
    // Two objects stand for the same folder, and the test uses one for its path and the other for
    // its work. What has been claimed and noted is on disk, so a fresh object sees the same as an
    // old one.
    const InProgressFolder inProgress(folder);
    InProgressFolder claims(folder);
    const QString dropped = QDir(folder).filePath(QStringLiteral("abast.txt"));
    // The unnamed QFile creates an empty file and closes it at the end of the statement. The
    // content plays no part here, only the name.
    QFile(dropped).open(QIODevice::WriteOnly);
    QString claimed;
    QString error;
    ASSERT_EQ(claims.claim(dropped, &claimed, &error), InProgressFolder::Claim::Claimed)
        << error.toStdString();
    EXPECT_EQ(claimed, QDir(inProgress.path()).filePath(QStringLiteral("abast.txt")));
    EXPECT_FALSE(QFileInfo::exists(dropped));
    // A second reader finds it gone.
    QString other;
    EXPECT_EQ(claims.claim(dropped, &other, &error), InProgressFolder::Claim::Gone);
    // One of the same name dropped meanwhile waits: the claimed one is never written over.
    QFile(dropped).open(QIODevice::WriteOnly);
    // Refused and Gone are different answers: here the dropped file is still there and has to wait
    // for its name to become free, while Gone means there is nothing left to claim.
    EXPECT_EQ(claims.claim(dropped, &other, &error), InProgressFolder::Claim::Refused);
    EXPECT_TRUE(error.contains(QStringLiteral("já há um arquivo de mesmo nome"))) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dropped));
    EXPECT_EQ(claims.claimedFiles(), QStringList{claimed});

    EXPECT_EQ(claims.notedImport(claimed), 0);
    // The answer is the text of an error, so an empty one means the note was written. Before this,
    // notedImport() gave 0, which stands for "no note" and is no valid key.
    EXPECT_EQ(claims.noteImport(claimed, 42), QString());
    EXPECT_EQ(InProgressFolder(folder).notedImport(claimed), 42) << "a later run reads the note";
    EXPECT_EQ(claims.claimedFiles(), QStringList{claimed}) << "a note is not a claimed file";
    // A note whose file went away is an orphan; one beside its file stays.
    const QString gone = QDir(inProgress.path()).filePath(QStringLiteral("antigo.txt"));
    QFile(gone).open(QIODevice::WriteOnly);
    EXPECT_EQ(claims.noteImport(gone, 7), QString());
    // The note was written while its file existed and the file is taken away afterwards, which
    // leaves just the orphan that forgetOrphanNotes() has to clear.
    QFile::remove(gone);
    claims.forgetOrphanNotes();
    EXPECT_EQ(claims.notedImport(claimed), 42);
    EXPECT_FALSE(QFileInfo::exists(gone + QStringLiteral(".importacao")));
    // forget() removes the note that belongs to a claimed file. It answers whether none is left,
    // not whether it removed one, so it can be repeated without harm.
    EXPECT_TRUE(claims.forget(claimed));
    EXPECT_EQ(claims.notedImport(claimed), 0);
    EXPECT_TRUE(claims.forget(claimed)) << "no note left is what it answers";
}

TEST(FolderWatch, AFolderIsHeldByOneLockAtATimeAndTheSecondNamesTheFirst) {
    testsupport::TempDir dir;
    const QString folder = dir.path(QStringLiteral("entrada"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QString error;
    {
        FolderLock first;
        ASSERT_TRUE(first.acquire(folder, &error)) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        // Both locks belong to this one process, so a second holder is refused even there, and the
        // process number in the message is the test's own.
        FolderLock second;
        EXPECT_FALSE(second.acquire(folder, &error));
        EXPECT_EQ(error,
                  QStringLiteral("A pasta %1 já é vigiada pelo processo %2; este não é iniciado. (trava: %3)")
                      .arg(folder)
                      .arg(QCoreApplication::applicationPid())
                      .arg(QDir(folder).filePath(FolderLock::fileName())));
    }
    // Freed with its holder; the file left behind stops no one.
    FolderLock again;
    EXPECT_TRUE(again.acquire(folder, &error)) << error.toStdString();
    // A file that still names a process that ended (its holder has not written its own yet) names no one.
    QProcess ended;
    ended.start(QStringLiteral("sleep"), {QStringLiteral("0.1")});
    ASSERT_TRUE(ended.waitForStarted());
    // Read before the wait, because QProcess gives 0 once the process has ended. A process that
    // really ran supplies a number that was in use and then became free.
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    QFile lockFile(QDir(folder).filePath(FolderLock::fileName()));
    // The file is rewritten in place while `again` still holds the lock. `late` is refused all the
    // same, so it is the lock that decides; the number in the file only serves the message, which
    // here falls back to "outro processo".
    ASSERT_TRUE(lockFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lockFile.write(QByteArray::number(endedPid) + '\n');
    lockFile.close();
    FolderLock late;
    EXPECT_FALSE(late.acquire(folder, &error));
    EXPECT_TRUE(error.startsWith(
        QStringLiteral("A pasta %1 já é vigiada por outro processo; este não é iniciado.").arg(folder)))
        << error.toStdString();
}

TEST(FolderWatch, TwoWatchersOnOneFolderProcessEverySupplyOnce) {
    Site site;
    site.drop("abast_demo.txt", QStringLiteral("a.txt"));
    site.drop("abast_demo.txt", QStringLiteral("b.txt"));
    QStringList arguments = watchArguments(site);
    arguments << QStringLiteral("--process");
    Host first(arguments);
    Host second(arguments);
    // One of them refuses to start; the other takes both files.
    QElapsedTimer clock;
    clock.start();
    while (first.running() && second.running() && clock.elapsed() < kWaitMs) {
        // The condition is never true, so each call just waits a moment and reads. These calls are
        // needed: without an event loop, QProcess notices that a child has ended only while it is
        // being waited on.
        first.waitFor([] { return false; }, 50);
        second.waitFor([] { return false; }, 50);
    }
    ASSERT_FALSE(first.running() && second.running()) << first.story() << second.story();
    // Either of the two may win the race for the folder, so the roles are given out by which one
    // is still running.
    Host& refused = first.running() ? second : first;
    Host& watcher = first.running() ? first : second;
    // This process has already been seen to end, so finish() would answer false and its answer is
    // not asked. The call is there to collect the rest of the log that the checks below read.
    refused.finish();
    // A watcher that never started ends with 1, unlike the 4 of a run in which a file failed.
    EXPECT_EQ(refused.exitCode(), 1) << refused.story();
    EXPECT_TRUE(refused.log().contains(
        QStringLiteral("já é vigiada pelo processo %1; este não é iniciado.").arg(watcher.pid())))
        << refused.story();
    EXPECT_TRUE(refused.reports().isEmpty());
    ASSERT_TRUE(watcher.waitFor([&] { return watcher.out().count('\n') >= 2; })) << watcher.story();
    EXPECT_TRUE(watcher.stop()) << watcher.story();
    EXPECT_EQ(site.importRows(), (QStringList{QStringLiteral("1|R|14|14"), QStringLiteral("2|R|14|14")}));
    // Two files of 14 supplies make 28. A file taken by both watchers would have given a third
    // import or further requisitions.
    EXPECT_EQ(site.requisitions(), 28);
    EXPECT_EQ(site.in(QStringLiteral("importados")),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    EXPECT_TRUE(site.in(QStringLiteral("em-andamento")).isEmpty());
}

TEST(FolderWatch, AnImportLeftImportedIsProcessedWhenTheWatcherProcesses) {
    Site site;
    // Loaded without processing, once under its own name and once under another: the second import's
    // supplies are all the first one's too.
    const QString taken = site.drop("abast_demo.txt", QStringLiteral("abast.txt"));
    const QString copy = site.dir.path(QStringLiteral("outro.txt"));
    ASSERT_TRUE(QFile::copy(site.sample("abast_demo.txt"), copy));
    {
        // The copy comes first and becomes import 1, and the file in the watched folder becomes
        // import 2. The watcher has to find key 2 by the file, although import 1 holds the same
        // supplies.
        Host earlier({QStringLiteral("import"), copy, taken, QStringLiteral("--db"), site.db});
        ASSERT_TRUE(earlier.finish()) << earlier.story();
        ASSERT_EQ(earlier.exitCode(), 0) << earlier.story();
    }
    ASSERT_EQ(site.importRows(), (QStringList{QStringLiteral("1|I|14|0"), QStringLiteral("2|I|14|0")}));
    QStringList arguments = watchArguments(site);
    arguments << QStringLiteral("--process");
    Host host(arguments);
    ASSERT_TRUE(host.waitFor([&] { return host.out().count('\n') >= 1; })) << host.story();
    EXPECT_TRUE(host.stop()) << host.story();
    const QJsonObject report = host.reports().value(0);
    EXPECT_EQ(report[QStringLiteral("key")].toInteger(), 2);
    EXPECT_EQ(report[QStringLiteral("state")], QJsonValue(QStringLiteral("R")));
    EXPECT_EQ(report[QStringLiteral("ok")], QJsonValue(true));
    EXPECT_TRUE(report[QStringLiteral("alreadyImported")].toBool());
    EXPECT_EQ(report[QStringLiteral("counts")][QStringLiteral("processed")].toInt(), 14);
    EXPECT_EQ(site.importRows(), (QStringList{QStringLiteral("1|I|14|0"), QStringLiteral("2|R|14|14")}));
    EXPECT_EQ(site.in(QStringLiteral("importados")), QStringList{QStringLiteral("abast.txt")});
    const QString log = host.log();
    EXPECT_TRUE(log.contains(QStringLiteral("Há 14 abastecimentos já importados em outras importações.")))
        << host.story();
    EXPECT_TRUE(log.contains(QStringLiteral("Registros Processados com Sucesso!"))) << host.story();
}

TEST(FolderWatch, AProcessingTheServerRefusesLeavesTheFileWithErrors) {
    Site site;
    const QString taken = site.drop("abast_demo.txt", QStringLiteral("abast.txt"));
    {
        Host earlier({QStringLiteral("import"), taken, QStringLiteral("--db"), site.db});
        ASSERT_TRUE(earlier.finish()) << earlier.story();
    }
    // The setting is cleared after the load, so the import itself is complete and only the
    // processing has a reason to fail.
    site.scalar(
        QStringLiteral("UPDATE \"VELDA_FRO.PARAMETRO_EPTA\" SET CODIGO_TIPO_MOVIMENTACAO_REQ = NULL"));
    QStringList arguments = watchArguments(site);
    arguments << QStringLiteral("--process");
    Host host(arguments);
    ASSERT_TRUE(host.waitFor([&] { return host.out().count('\n') >= 1; })) << host.story();
    EXPECT_TRUE(host.stop()) << host.story();
    const QJsonObject report = host.reports().value(0);
    EXPECT_EQ(report[QStringLiteral("state")], QJsonValue(QStringLiteral("I")));
    EXPECT_EQ(report[QStringLiteral("ok")], QJsonValue(false));
    EXPECT_EQ(
        strings(report[QStringLiteral("errors")]),
        QStringList{QStringLiteral("Falha no Processamento, Erro: Tipo de movimentação das requisições não "
                                   "informado nos parâmetros da integração EPTA.")});
    // The file goes to "com-erros" even though its load had no errors: what counts is the outcome
    // of everything the watcher was asked to do with it. The import stays in state I.
    EXPECT_EQ(site.in(QStringLiteral("com-erros")), QStringList{QStringLiteral("abast.txt")});
    EXPECT_EQ(site.importRows(), QStringList{QStringLiteral("1|I|14|0")});
}

TEST(FolderWatch, AKillOnceTheHeaderReadsImportedIsSettledOnRestartWithoutASecondImport) {
    Site site;
    {
        // Storing the file's copy takes a while here, which leaves room to stop the watcher right after the
        // header reads 'I'.
        erpdb::Connection c = erpdb::openDatabase(site.db);
        c.exec(QStringLiteral("CREATE TABLE LENTO (X INTEGER)"));
        c.exec(QStringLiteral("WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < 250) "
                              "INSERT INTO LENTO SELECT X FROM N"));
        // For each insert the trigger counts the combinations of 250 rows taken three times, 250 x
        // 250 x 250 = 15,625,000. That work is the delay, and it falls between the header's change
        // to 'I' and the storing of the copy.
        c.exec(QStringLiteral(
            "CREATE TRIGGER COPIA_LENTA BEFORE INSERT ON ERPDB_IMPORTACAO_DADOS_EPTA_ARQUIVO "
            "BEGIN SELECT COUNT(*) FROM LENTO A, LENTO B, LENTO C WHERE A.X + B.X <> C.X; END"));
    }
    const QString moved = QDir(site.folder).filePath(QStringLiteral("importados"));
    {
        Host host(watchArguments(site));
        ASSERT_TRUE(host.waitFor([&] { return host.log().contains(QStringLiteral("Vigiando a pasta")); }))
            << host.story();
        // Nothing can be moved out: what the kill finds stays where the run left it, whenever it comes.
        ASSERT_TRUE(QDir(moved).removeRecursively());
        // A plain file under the folder's name makes any move into it fail. This is done only
        // after the watcher says it watches, so that its start-up is already over.
        QFile(moved).open(QIODevice::WriteOnly);
        site.drop("abast_demo.txt", QStringLiteral("abast.txt"));
        QElapsedTimer clock;
        clock.start();
        // The text is empty until the header exists and then passes through earlier states. A look
        // every 5 ms is short beside the delay, and the loop also ends if the host dies or the
        // time runs out.
        while (site.scalar(QStringLiteral("SELECT SITUACAO FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")) !=
                   QLatin1String("I") &&
               clock.elapsed() < kWaitMs && host.running())
            QThread::msleep(5);
        host.kill();
        // Asked again after the kill: the state has to be one the database kept, or the restart
        // below would begin from a different situation.
        ASSERT_EQ(site.scalar(QStringLiteral("SELECT SITUACAO FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")),
                  QStringLiteral("I"))
            << host.story();
    }
    // The obstacle and the slow trigger are both removed before the restart, so that the second
    // run can move the file and is not slowed down.
    ASSERT_TRUE(QFile::remove(moved));
    site.exec(QStringLiteral("DROP TRIGGER COPIA_LENTA"));
    QStringList arguments = watchArguments(site);
    arguments << QStringLiteral("--process");
    Host host(arguments);
    ASSERT_TRUE(host.waitFor([&] { return host.out().count('\n') >= 1; })) << host.story();
    EXPECT_TRUE(host.stop()) << host.story();
    // One row means there was no second import, and "R|14|14" means that the interrupted one was
    // carried through to its requisitions.
    EXPECT_EQ(site.importRows(), QStringList{QStringLiteral("1|R|14|14")}) << host.story();
    const QJsonObject report = host.reports().value(0);
    EXPECT_TRUE(report[QStringLiteral("alreadyImported")].toBool()) << host.story();
    EXPECT_EQ(report[QStringLiteral("ok")], QJsonValue(true)) << host.story();
    // The report names the path where the file was dropped, although the restarted watcher found
    // it in the "em-andamento" folder.
    EXPECT_EQ(report[QStringLiteral("file")].toString(),
              QDir(site.folder).filePath(QStringLiteral("abast.txt")));
    EXPECT_EQ(site.in(QStringLiteral("importados")), QStringList{QStringLiteral("abast.txt")});
    EXPECT_TRUE(site.in(QStringLiteral("em-andamento")).isEmpty()) << "the note goes with its file";
    EXPECT_TRUE(QDir(site.folder).entryList({QStringLiteral("*.txt")}, QDir::Files).isEmpty());
}

TEST(FolderWatch, AFileWhoseLoadWasCutShortIsNotLoadedAgain) {
    Site site;
    {
        QFile big(QDir(site.folder).filePath(QStringLiteral("grande.txt")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(erpdb::generateSupplyFile(1500, 1, 11));
    }
    {
        Host host(watchArguments(site));
        // Waiting for twenty lines of the log makes it likely that some supplies are already
        // stored, while most of the 1500 are still to come.
        ASSERT_TRUE(host.waitFor([&] {
            return host.log().count(QStringLiteral("Importando Identificação")) >= 20;
        })) << host.story();
        host.kill();
    }
    const int stored =
        site.scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\"")).toInt();
    // The two checks make sure that the kill fell inside the load. With nothing stored or
    // everything stored, the restart would be a different case.
    ASSERT_GT(stored, 0);
    ASSERT_LT(stored, 1500) << "the load ended before the kill";
    Host host(watchArguments(site));
    ASSERT_TRUE(host.waitFor([&] { return host.out().count('\n') >= 1; })) << host.story();
    EXPECT_TRUE(host.stop()) << host.story();
    EXPECT_EQ(site.imports(), 1);
    // The same number as before the restart: the watcher neither goes on from where the load
    // stopped nor loads the file again from the beginning.
    EXPECT_EQ(
        site.scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\"")).toInt(),
        stored);
    const QJsonObject report = host.reports().value(0);
    EXPECT_EQ(report[QStringLiteral("ok")], QJsonValue(false));
    EXPECT_EQ(report[QStringLiteral("key")].toInteger(), 1);
    EXPECT_TRUE(host.log().contains(QStringLiteral("A carga deste arquivo na importação 1 foi interrompida")))
        << host.story();
    EXPECT_EQ(site.in(QStringLiteral("com-erros")), QStringList{QStringLiteral("grande.txt")});
}

TEST(FolderWatch, ADatabaseThatDoesNotAnswerLeavesTheFileForTheNextLook) {
    Site site;
    // The header's view loses its copy for a while, so the question of whether a file was taken fails.
    const QString header = QStringLiteral("\"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"");
    // Dropping a view also drops its triggers, so the text of all of them is saved to restore it
    // later. The descending order puts 'view' ahead of 'trigger', as a trigger can be created only
    // once its view exists.
    const QString view = site.scalar(QStringLiteral(
        "SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master WHERE tbl_name = "
        "'VELDA_FRO.IMPORTACAO_DADOS_EPTA' AND type IN ('view', 'trigger') ORDER BY type DESC)"));
    ASSERT_FALSE(view.isEmpty());
    Host host(watchArguments(site));
    ASSERT_TRUE(host.waitFor([&] { return host.log().contains(QStringLiteral("Vigiando a pasta")); }))
        << host.story();
    site.exec(QStringLiteral("DROP VIEW %1; CREATE VIEW %1 AS SELECT C.* FROM ERPDB_IMPORTACAO_DADOS_EPTA C")
                  .arg(header));
    site.drop("abast_demo.txt", QStringLiteral("abast.txt"));
    ASSERT_TRUE(host.waitFor([&] { return host.out().count('\n') >= 1; })) << host.story();
    const QJsonObject refused = host.reports().value(0);
    EXPECT_EQ(refused[QStringLiteral("ok")], QJsonValue(false));
    const QStringList errors = strings(refused[QStringLiteral("errors")]);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(
        errors[0].startsWith(QStringLiteral("O banco de dados não informou se o arquivo já foi importado")));
    EXPECT_TRUE(errors[0].contains(QStringLiteral("ARQUIVO_IMPORTADO"))) << "the database's own text";
    EXPECT_EQ(site.imports(), 0);
    // Both values are given to one arg() call, which fills them in a single pass. With two calls,
    // a "%1" or "%2" inside the saved SQL would be replaced as well.
    site.exec(QStringLiteral("DROP VIEW %1; %2").arg(header, view));
    // How many looks fail before the view is back is not fixed, so the test waits for a last
    // report that succeeded and not for an exact number.
    ASSERT_TRUE(host.waitFor([&] {
        return host.reports().size() >= 2 && host.reports().last()[QStringLiteral("ok")].toBool();
    })) << host.story();
    EXPECT_TRUE(host.stop()) << host.story();
    // The failed looks left no import behind, and the file stayed in reach of the watcher, so the
    // look that succeeded makes the first and only one.
    EXPECT_EQ(site.imports(), 1);
    EXPECT_EQ(site.in(QStringLiteral("importados")), QStringList{QStringLiteral("abast.txt")});
}

} // namespace
