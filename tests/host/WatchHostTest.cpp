// The batch host's reports and its folder watcher, run as an operator runs them: `epta-host import --json`
// and `epta-host watch` as child processes on real database files and folders.

#include "HostOptions.h"
#include "ResultText.h"
#include "erpdb/ErpDb.h"
#include "erpdb/SupplyFile.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Far above what any case needs; a host that hangs never reaches it.
constexpr int kWaitMs = 120000;

QString alreadyImported(qlonglong key) {
    return QStringLiteral("- Aviso: abastecimento já importado na importação %1 (situação Importado).")
        .arg(key);
}

QStringList strings(const QJsonValue& array) {
    return array.toVariant().toStringList();
}

// A demo database with its sample files, and a folder for the watcher.
struct Site {
    testsupport::TempDir dir;
    QString db = dir.path(QStringLiteral("demo.db"));
    QString folder = dir.path(QStringLiteral("entrada"));
    Site() {
        erpdb::createDatabase(db, erpdb::DataSet::Demo);
        QDir().mkpath(folder);
    }
    QString sample(const char* name) const {
        return dir.path(QStringLiteral("epta/") + QString::fromLatin1(name));
    }
    QString drop(const char* sampleName, const QString& as) const {
        const QString path = QDir(folder).filePath(as);
        QFile::copy(sample(sampleName), path);
        return path;
    }
    QString scalar(const QString& sql) const {
        erpdb::Connection c = erpdb::openDatabase(db);
        return c.scalar(sql);
    }
    int imports() const {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")).toInt();
    }
    QStringList in(const QString& subfolder) const {
        return QDir(QDir(folder).filePath(subfolder)).entryList(QDir::Files, QDir::Name);
    }
};

// epta-host running in the background, its two outputs collected as they come.
class Host {
public:
    explicit Host(const QStringList& arguments) {
        m_process.start(QStringLiteral(EPTA_HOST_PATH), arguments);
    }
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
        while (!done() && clock.elapsed() < ms) {
            m_process.waitForReadyRead(100);
            collect();
            if (m_process.state() == QProcess::NotRunning) {
                collect();
                return done();
            }
        }
        return done();
    }
    // Sends SIGTERM and waits for the end; answers whether it ended by itself with status 0.
    bool stop() {
        m_process.terminate();
        const bool ended = m_process.waitForFinished(kWaitMs);
        collect();
        return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    bool finish() {
        const bool ended = m_process.waitForFinished(kWaitMs);
        collect();
        return ended;
    }
    int exitCode() const { return m_process.exitCode(); }
    QString log() const { return QString::fromUtf8(m_err); }
    // Each line of standard output parsed as one JSON object.
    QList<QJsonObject> reports() const {
        QList<QJsonObject> out;
        for (const QByteArray& line : m_out.split('\n')) {
            if (line.isEmpty())
                continue;
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
            EXPECT_TRUE(doc.isObject()) << line.toStdString();
            out << doc.object();
        }
        return out;
    }
    QByteArray out() const { return m_out; }

private:
    void collect() {
        m_out += m_process.readAllStandardOutput();
        m_err += m_process.readAllStandardError();
    }
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
};

QStringList watchArguments(const Site& site) {
    return {QStringLiteral("watch"),      site.folder,         QStringLiteral("--db"),  site.db,
            QStringLiteral("--interval"), QStringLiteral("1"), QStringLiteral("--json")};
}

TEST(HostReports, TheCommandLineOfWatchAndJson) {
    struct Case {
        QStringList arguments;
        const char* error; // null: understood
    };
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        QString error;
        const auto options = HostOptions::parse(c.arguments, &error);
        EXPECT_EQ(options.has_value(), c.error == nullptr);
        EXPECT_EQ(error, c.error ? QString::fromUtf8(c.error) : QString());
    }
    const auto watch = HostOptions::parse(cases[0].arguments, nullptr);
    ASSERT_TRUE(watch);
    EXPECT_TRUE(watch->watch && watch->json && watch->process && watch->batch);
    EXPECT_EQ(watch->watchFolder, QStringLiteral("/srv/entrada"));
    EXPECT_EQ(watch->intervalSeconds, 10);
}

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
    EXPECT_EQ(ResultText::of(QVariant(200000.0)).toLongLong(), 200000);
}

TEST(HostReports, ImportJsonWritesOneObjectPerFileAndTheLogGoesToStandardError) {
    Site site;
    const QString copy = site.dir.path(QStringLiteral("copia.txt"));
    ASSERT_TRUE(QFile::copy(site.sample("abast_demo.txt"), copy));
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
    EXPECT_EQ(first[QStringLiteral("counts")].toObject(),
              (QJsonObject{{QStringLiteral("lines"), 14},
                           {QStringLiteral("linesWithMessages"), 0},
                           {QStringLiteral("linesWithWarnings"), 0},
                           {QStringLiteral("processed"), 0}}));
    EXPECT_TRUE(first[QStringLiteral("lines")].toArray().isEmpty());
    const qlonglong firstKey = first[QStringLiteral("key")].toInteger();
    EXPECT_GT(firstKey, 0);

    // The copy: every line already imported, and still imported.
    const QJsonObject second = reports[1];
    EXPECT_TRUE(second[QStringLiteral("ok")].toBool());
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
    Host host(watchArguments(site));
    ASSERT_TRUE(host.waitFor([&] { return host.out().count('\n') >= 3; })) << host.log().toStdString();
    const QList<QJsonObject> reports = host.reports();
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(site.in(QStringLiteral("importados")),
              (QStringList{QStringLiteral("a-limpo.txt"), QStringLiteral("c-copia.txt")}));
    EXPECT_EQ(site.in(QStringLiteral("com-erros")), QStringList{QStringLiteral("b-erros.txt")});
    EXPECT_TRUE(QDir(site.folder).entryList({QStringLiteral("*.txt")}, QDir::Files).isEmpty());

    QJsonObject clean, copy;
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
    EXPECT_TRUE(host.stop()) << host.log().toStdString();
    EXPECT_TRUE(host.log().contains(QStringLiteral("Encerrado por sinal, entre um arquivo e outro.")));
}

TEST(FolderWatch, AFileStillBeingWrittenIsNotTakenEarly) {
    Site site;
    QFile source(site.sample("abast_demo.txt"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = source.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 14);
    Host host(watchArguments(site));
    ASSERT_TRUE(host.waitFor([&] { return host.log().contains(QStringLiteral("Vigiando a pasta")); }));
    // A slow copy: a line every 400 ms, well inside the watcher's one-second look.
    QFile growing(QDir(site.folder).filePath(QStringLiteral("lento.txt")));
    ASSERT_TRUE(growing.open(QIODevice::WriteOnly));
    for (const QByteArray& line : lines) {
        growing.write(line.trimmed() + "\r\n");
        growing.flush();
        QThread::msleep(400);
        ASSERT_TRUE(growing.exists()) << "taken while still being written";
    }
    growing.close();
    EXPECT_EQ(site.imports(), 0);
    ASSERT_TRUE(host.waitFor([&] { return host.out().count('\n') >= 1; })) << host.log().toStdString();
    EXPECT_EQ(host.reports().value(0)[QStringLiteral("counts")][QStringLiteral("lines")].toInt(), 14);
    EXPECT_EQ(site.imports(), 1);
    EXPECT_EQ(site.in(QStringLiteral("importados")), QStringList{QStringLiteral("lento.txt")});
    EXPECT_TRUE(host.stop());
}

TEST(FolderWatch, AFileTakenBeforeARestartIsNeverImportedAgain) {
    Site site;
    // A run that imported the file and stopped before moving it: the database knows it, the folder does not.
    const QString dropped = site.drop("abast_demo.txt", QStringLiteral("abast.txt"));
    {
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
        EXPECT_TRUE(host.stop());
    }
    // The same file dropped again after a restart: moved, not imported; another name is another file.
    site.drop("abast_demo.txt", QStringLiteral("abast.txt"));
    {
        Host host(watchArguments(site));
        ASSERT_TRUE(host.waitFor([&] { return host.out().count('\n') >= 1; })) << host.log().toStdString();
        EXPECT_EQ(site.imports(), 1);
        EXPECT_EQ(site.in(QStringLiteral("importados")),
                  (QStringList{QStringLiteral("abast-2.txt"), QStringLiteral("abast.txt")}));
        site.drop("abast_demo.txt", QStringLiteral("abast-nova.txt"));
        ASSERT_TRUE(host.waitFor([&] { return host.out().count('\n') >= 2; })) << host.log().toStdString();
        EXPECT_EQ(site.imports(), 2);
        EXPECT_TRUE(host.stop());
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
    ASSERT_TRUE(host.waitFor([&] { return host.log().contains(QStringLiteral("Importando Identificação")); }))
        << host.log().toStdString();
    EXPECT_TRUE(host.stop()) << host.log().toStdString();
    EXPECT_TRUE(host.log().contains(QStringLiteral("Encerrado por sinal")));
    EXPECT_EQ(site.scalar(QStringLiteral(
                  "SELECT SITUACAO || ' ' || (SELECT COUNT(*) FROM "
                  "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\") FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")),
              QStringLiteral("I 1500"));
    EXPECT_EQ(site.in(QStringLiteral("importados")), QStringList{QStringLiteral("grande.txt")});
    EXPECT_EQ(host.reports().size(), 1);
}

} // namespace
