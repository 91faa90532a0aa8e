// epta-host on the ERP's server (MariaDB in its Oracle mode) as the clerks of a fleet run it: several real
// processes at once, each with a connection of its own, racing one another on the same imports; and the host
// when its server stops or is killed in the middle of a load or of processing, or refuses the connection.
//
// The races run on the server the test command starts (EPTA_ODBC, EPTA_ODBC_PASSWORD_FILE), with the ERP's
// demo database installed afresh for each test. The faults stop and kill a server, so they start one of their
// own (scripts/server-db in the test's folder, on a free port; EPTA_FAULT_SERVER_PORT names the port
// instead).

#include "erpdb/ErpDb.h"
#include "erpdb/ServerDb.h"
#include "erpdb/SupplyFile.h"
#include "platform/db/DbError.h"
#include "platform/db/OdbcConnection.h"
#include "platform/db/OdbcPassword.h"
#include "support/QtPrinters.h"
#include "support/ServerDatabase.h"
#include "support/TempDir.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::db::Connection;

// How long anything here may take before the test calls it a hang: far beyond what it needs.
constexpr int kHangMs = 240000;

struct HostRun {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;

    // The last JSON report of standard output (--json).
    QJsonObject report() const {
        const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(lines.last().toUtf8()).object();
    }
    std::string shown() const {
        return QStringLiteral("exit %1\n--- stdout\n%2\n--- stderr\n%3")
            .arg(exitCode)
            .arg(out, err)
            .toStdString();
    }
};

// One epta-host process, as a clerk starts it; without any display, so a window would end it.
class Host {
public:
    Host(const QStringList& arguments, const QProcessEnvironment& environment) : m_arguments(arguments) {
        QProcessEnvironment withoutDisplay = environment;
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            withoutDisplay.remove(QString::fromLatin1(name));
        m_process.setProcessEnvironment(withoutDisplay);
    }
    ~Host() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    void start() { m_process.start(QStringLiteral(EPTA_HOST_PATH), m_arguments); }
    bool running() { return !m_process.waitForFinished(1) && m_process.state() != QProcess::NotRunning; }
    HostRun finish() {
        HostRun run;
        run.finished = m_process.waitForFinished(kHangMs);
        if (!run.finished) {
            m_process.kill();
            m_process.waitForFinished();
        }
        run.exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        run.out = QString::fromUtf8(m_process.readAllStandardOutput());
        run.err = QString::fromUtf8(m_process.readAllStandardError());
        return run;
    }

private:
    QStringList m_arguments;
    QProcess m_process;
};

// One value of the first row.
QVariant value(Connection& connection, const QString& sql) {
    const platform::db::ResultSet result = connection.select(sql);
    return result.rows.empty() ? QVariant() : result.rows.front().value(0);
}
qlonglong number(Connection& connection, const QString& sql) {
    return qlonglong(value(connection, sql).toDouble());
}

// Waits until `condition` holds; false when it never did (a hang of the product or of the test).
bool waitFor(const std::function<bool()>& condition) {
    const QDeadlineTimer deadline(kHangMs);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        QThread::msleep(20);
    }
    return false;
}

// A generated file of supplies that all pass on the demo data.
QString writeSupplyFile(const testsupport::TempDir& folder, const QString& name, int lines,
                        std::uint32_t seed) {
    const QString path = folder.path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(erpdb::generateSupplyFile(lines, 1, seed)) < 0)
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// Each line of a supply file as "plate|receipt", the two columns that tell one supply from the next.
QStringList linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        lines << QStringLiteral("%1|%2")
                     .arg(QString::fromLatin1(line.mid(4, 7)).remove(QLatin1Char(' ')))
                     .arg(line.mid(172, 10).toLongLong());
    }
    return lines;
}

// What the server holds of one import: its header and lines, and the requisitions made of them.
struct ImportFacts {
    QString state;
    qlonglong lines = 0;
    qlonglong linesWithMessages = 0;
    qlonglong linesWithRequisition = 0;
    qlonglong requisitions = 0;           // requisitions that name a line of the import
    qlonglong requisitionItems = 0;       // items of those requisitions
    qlonglong linesPointingAtAnother = 0; // lines whose requisition is not the one made of them
    QStringList stored;                   // "plate|receipt" of each line, in the order they were stored

    static ImportFacts of(Connection& connection, qlonglong key) {
        ImportFacts facts;
        const QString k = QString::number(key);
        facts.state = value(connection, QStringLiteral("SELECT SITUACAO FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA "
                                                       "WHERE ID_IMPORTACAO_DADOS_EPTA = %1")
                                            .arg(k))
                          .toString();
        const QString items = QStringLiteral(" FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM I"
                                             " WHERE I.ID_IMPORTACAO_DADOS_EPTA = %1")
                                  .arg(k);
        facts.lines = number(connection, QStringLiteral("SELECT COUNT(*)") + items);
        facts.linesWithMessages =
            number(connection, QStringLiteral("SELECT COUNT(*)") + items +
                                   QStringLiteral(" AND LENGTH(TRIM(I.MENSAGEM_ERRO)) > 0"));
        facts.linesWithRequisition =
            number(connection,
                   QStringLiteral("SELECT COUNT(*)") + items +
                       QStringLiteral(" AND I.NUMERO_REQUISICAO IS NOT NULL AND I.NUMERO_REQUISICAO <> 0"));
        facts.requisitions =
            number(connection, QStringLiteral("SELECT COUNT(*) FROM VELDA_MAT.REQUISICAO R WHERE "
                                              "R.ID_IMPORTACAO_DADOS_EPTA_ITEM IN (SELECT "
                                              "I.ID_IMPORTACAO_DADOS_EPTA_ITEM") +
                                   items + QLatin1Char(')'));
        facts.requisitionItems = number(
            connection,
            QStringLiteral("SELECT COUNT(*) FROM VELDA_MAT.REQUISICAO_ITEM RI JOIN VELDA_MAT.REQUISICAO R"
                           " ON R.ANO_REQUISICAO = RI.ANO_REQUISICAO AND R.NUMERO_REQUISICAO = "
                           "RI.NUMERO_REQUISICAO WHERE R.ID_IMPORTACAO_DADOS_EPTA_ITEM IN (SELECT "
                           "I.ID_IMPORTACAO_DADOS_EPTA_ITEM") +
                items + QLatin1Char(')'));
        facts.linesPointingAtAnother =
            number(connection,
                   QStringLiteral("SELECT COUNT(*)") + items +
                       QStringLiteral(" AND I.NUMERO_REQUISICAO IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
                                      "VELDA_MAT.REQUISICAO R WHERE R.ANO_REQUISICAO = I.ANO_REQUISICAO AND "
                                      "R.NUMERO_REQUISICAO = I.NUMERO_REQUISICAO AND "
                                      "R.ID_IMPORTACAO_DADOS_EPTA_ITEM = I.ID_IMPORTACAO_DADOS_EPTA_ITEM)"));
        for (const QVector<QVariant>& row :
             connection
                 .select(QStringLiteral(
                             "SELECT REPLACE(I.IDENTIFICACAO_VEICULO, ' ', ''), NVL(I.NUMERO_CUPOM, 0)") +
                         items + QStringLiteral(" ORDER BY I.ID_IMPORTACAO_DADOS_EPTA_ITEM"))
                 .rows)
            facts.stored << QStringLiteral("%1|%2")
                                .arg(row.value(0).toString())
                                .arg(qlonglong(row.value(1).toDouble()));
        return facts;
    }

    // Processed whole ('R', a requisition with its item for every line) or not at all (no requisition, no
    // line pointing at one): never half.
    bool whole() const {
        if (state == QLatin1String("R"))
            return lines > 0 && linesWithRequisition == lines && requisitions == lines &&
                   requisitionItems == lines && linesPointingAtAnother == 0;
        return linesWithRequisition == 0 && requisitions == 0 && requisitionItems == 0;
    }
    std::string shown() const {
        return QStringLiteral("state %1, lines %2, with messages %3, with requisition %4, requisitions %5, "
                              "requisition items %6, lines pointing elsewhere %7")
            .arg(state)
            .arg(lines)
            .arg(linesWithMessages)
            .arg(linesWithRequisition)
            .arg(requisitions)
            .arg(requisitionItems)
            .arg(linesPointingAtAnother)
            .toStdString();
    }
};

// The environment of the host and the connection string for it, for one server.
struct ServerAccess {
    QString connectionString;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    QStringList odbc() const { return {QStringLiteral("--odbc"), connectionString}; }
    QStringList command(const QString& name, const QStringList& operands) const {
        return QStringList{name} + operands + odbc() + QStringList{QStringLiteral("--json")};
    }
    // Loads `file` into a new import and answers its key (0 when the load failed).
    qlonglong importFile(const QString& file) const {
        Host host(command(QStringLiteral("import"), {file}), environment);
        host.start();
        const HostRun run = host.finish();
        EXPECT_EQ(run.exitCode, 0) << run.shown();
        return qlonglong(run.report().value(QStringLiteral("key")).toDouble());
    }
};

// The sessions of the same login that are running a statement matching `pattern` (the processlist shows a
// login its own sessions without any further right).
qlonglong sessionsRunning(Connection& connection, const QString& pattern) {
    return number(connection,
                  QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.PROCESSLIST WHERE ID <> "
                                 "CONNECTION_ID() AND INFO LIKE '%1'")
                      .arg(pattern));
}

// ---------------------------------------------------------------------------------------------------------
// Several clerks at once on the test command's server.

class ServerHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        EPTA_REQUIRE_SERVER(server);
        access.connectionString = server->connectionString();
        const QString withPassword =
            OdbcPassword::addTo(access.connectionString, OdbcPassword::fromEnvironment(access.environment));
        erpdb::createServerDatabase(withPassword, erpdb::DataSet::Demo, folder.path(QString()), true);
        observer = server->connect();
    }

    QString sample(const char* name) const {
        return folder.path(QStringLiteral("epta/") + QLatin1String(name));
    }

    std::optional<testsupport::ServerDatabase> server;
    testsupport::TempDir folder;
    ServerAccess access;
    std::unique_ptr<platform::db::OdbcConnection> observer;
};

constexpr int kRounds = 4;

TEST_F(ServerHostTest, TwoClerksProcessingTheSameImportGetOneSetOfRequisitionsAndOneRefusal) {
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const qlonglong key = access.importFile(sample("abast_demo.txt"));
        ASSERT_GT(key, 0);
        // In the first round another session holds the import's header, so both clerks are inside the
        // procedure, waiting on its lock, when the first one gets it: the second then meets the procedure's
        // own refusal. The other rounds are left to the race.
        std::unique_ptr<platform::db::OdbcConnection> holder;
        if (round == 0) {
            holder = server->connect();
            holder->begin();
            holder->select(QStringLiteral("SELECT SITUACAO FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA WHERE "
                                          "ID_IMPORTACAO_DADOS_EPTA = %1 FOR UPDATE")
                               .arg(key));
        }
        Host first(access.command(QStringLiteral("process"), {QString::number(key)}), access.environment);
        Host second(access.command(QStringLiteral("process"), {QString::number(key)}), access.environment);
        first.start();
        second.start();
        if (holder) {
            ASSERT_TRUE(waitFor([&] {
                return sessionsRunning(*observer, QStringLiteral("%FOR UPDATE%")) == 2;
            })) << "the two clerks never both waited on the import's lock";
            holder->rollback();
        }
        const HostRun a = first.finish();
        const HostRun b = second.finish();
        ASSERT_TRUE(a.finished && b.finished) << a.shown() << b.shown();
        ASSERT_EQ((a.exitCode == 0) + (b.exitCode == 0), 1) << a.shown() << b.shown();
        const HostRun& refused = a.exitCode == 0 ? b : a;
        EXPECT_EQ(refused.exitCode, 4) << refused.shown();
        EXPECT_EQ(refused.report().value(QStringLiteral("state")).toString(), QStringLiteral("R"));
        const QString procedureRefusal =
            QStringLiteral("Falha no Processamento, Erro: A importação EPTA %1 já foi processada: a linha ")
                .arg(key);
        const QString hostRefusal =
            QStringLiteral("A importação %1 não pode ser processada: ela está na situação "
                           "Processado (R).")
                .arg(key);
        if (round == 0)
            EXPECT_TRUE(refused.err.contains(procedureRefusal)) << refused.shown();
        else
            EXPECT_TRUE(refused.err.contains(procedureRefusal) || refused.err.contains(hostRefusal))
                << refused.shown();
        const ImportFacts facts = ImportFacts::of(*observer, key);
        EXPECT_EQ(facts.state, QStringLiteral("R"));
        EXPECT_EQ(facts.lines, 14);
        EXPECT_TRUE(facts.whole()) << facts.shown();
    }
    // No requisition of the demo's imports but those made above, one per line.
    EXPECT_EQ(number(*observer, QStringLiteral("SELECT COUNT(*) FROM VELDA_MAT.REQUISICAO")), 14 * kRounds);
}

TEST_F(ServerHostTest, FourLoadsAtOnceKeepEveryLineWithNoKeyTwice) {
    constexpr int kLines = 250;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<QString> files;
        std::vector<std::unique_ptr<Host>> hosts;
        for (int i = 0; i < 4; ++i) {
            files.push_back(writeSupplyFile(folder, QStringLiteral("carga%1_%2.txt").arg(round).arg(i),
                                            kLines, std::uint32_t(100 + 10 * round + i)));
            hosts.push_back(std::make_unique<Host>(access.command(QStringLiteral("import"), {files.back()}),
                                                   access.environment));
        }
        for (auto& host : hosts)
            host->start();
        QSet<qlonglong> keys;
        for (std::size_t i = 0; i < hosts.size(); ++i) {
            const HostRun run = hosts[i]->finish();
            ASSERT_EQ(run.exitCode, 0) << run.shown();
            const QJsonObject report = run.report();
            EXPECT_EQ(report.value(QStringLiteral("state")).toString(), QStringLiteral("I"));
            const qlonglong key = qlonglong(report.value(QStringLiteral("key")).toDouble());
            keys.insert(key);
            const ImportFacts facts = ImportFacts::of(*observer, key);
            EXPECT_EQ(facts.state, QStringLiteral("I"));
            EXPECT_EQ(facts.linesWithMessages, 0);
            // Every line of its own file, in the file's order, and no other.
            EXPECT_EQ(facts.stored, linesOf(files[i])) << "file " << i;
        }
        EXPECT_EQ(keys.size(), 4);
    }
    EXPECT_EQ(number(*observer, QStringLiteral("SELECT COUNT(*) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM")),
              number(*observer, QStringLiteral("SELECT COUNT(DISTINCT ID_IMPORTACAO_DADOS_EPTA_ITEM) FROM "
                                               "VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM")));
}

TEST_F(ServerHostTest, AnUndoRacingAProcessingEndsInOneOfTheTwoStatesNeverHalf) {
    QSet<QString> outcomes;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const qlonglong key = access.importFile(sample("abast_demo.txt"));
        ASSERT_GT(key, 0);
        Host processing(access.command(QStringLiteral("process"), {QString::number(key)}),
                        access.environment);
        Host undoing(access.command(QStringLiteral("undo"), {QString::number(key)}), access.environment);
        // Each starts first in turn.
        if (round % 2 == 0) {
            undoing.start();
            processing.start();
        } else {
            processing.start();
            undoing.start();
        }
        const HostRun processed = processing.finish();
        const HostRun undone = undoing.finish();
        // Nothing can stop the processing of an import that is 'I': the undo is refused in 'I' or runs after
        // it, under the import's lock (then the processing clerk may already read it undone).
        EXPECT_TRUE(processed.exitCode == 0 ||
                    processed.report().value(QStringLiteral("state")).toString() == QLatin1String("C"))
            << processed.shown();
        const ImportFacts facts = ImportFacts::of(*observer, key);
        ASSERT_TRUE(facts.state == QLatin1String("R") || facts.state == QLatin1String("C")) << facts.shown();
        EXPECT_TRUE(facts.whole()) << facts.shown();
        EXPECT_EQ(facts.lines, 14);
        // What the undo says agrees with what the server holds.
        EXPECT_EQ(undone.exitCode == 0, facts.state == QLatin1String("C")) << undone.shown() << facts.shown();
        outcomes.insert(facts.state);
    }
    std::cout << "undo racing processing ended in: " << QStringList(outcomes.values()).join(',').toStdString()
              << std::endl;
}

// A host's log (standard error, with --json) through a named pipe of one page that the test reads: when the
// test stops reading and fills the pipe, the host's next line waits there, at a point of its work the log
// tells.
class LogPipe {
public:
    explicit LogPipe(const QString& path) : m_path(path.toLocal8Bit()) {
        if (::mkfifo(m_path.constData(), 0600) != 0)
            ADD_FAILURE() << "mkfifo " << m_path.constData();
        m_read = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK);
        m_write = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
        ::fcntl(m_read, F_SETPIPE_SZ, 4096);
    }
    ~LogPipe() {
        ::close(m_read);
        ::close(m_write);
    }
    LogPipe(const LogPipe&) = delete;
    LogPipe& operator=(const LogPipe&) = delete;

    QString path() const { return QString::fromLocal8Bit(m_path); }
    // Reads what the host wrote so far, leaving the filling out.
    const QString& read() {
        char buffer[4096];
        for (ssize_t n; (n = ::read(m_read, buffer, sizeof buffer)) > 0;)
            m_bytes.append(buffer, n);
        m_text = QString::fromUtf8(QByteArray(m_bytes).replace('#', QByteArray()));
        return m_text;
    }
    // Fills the pipe: the host's next write waits until the test reads again.
    void fill() {
        const QByteArray block(512, '#');
        while (::write(m_write, block.constData(), size_t(block.size())) > 0) {
        }
        while (::write(m_write, "#", 1) > 0) {
        }
    }

private:
    QByteArray m_path;
    int m_read = -1;
    int m_write = -1;
    QByteArray m_bytes;
    QString m_text;
};

// The clerk who processes writes nothing after the processing's own commit that another clerk's undo, landing
// right then, would be overwritten by: the import ends as the undo left it, whole.
TEST_F(ServerHostTest, AnUndoLandingRightAfterAProcessingCommitsIsNotOverwrittenByThatProcessing) {
    const qlonglong key = access.importFile(sample("abast_demo.txt"));
    ASSERT_GT(key, 0);
    // The import's last line held by another session: the procedure cannot commit before the test says so.
    auto holder = server->connect();
    holder->begin();
    holder->select(
        QStringLiteral("SELECT ID_IMPORTACAO_DADOS_EPTA_ITEM FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM "
                       "WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM = (SELECT MAX(ID_IMPORTACAO_DADOS_EPTA_ITEM) "
                       "FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM WHERE ID_IMPORTACAO_DADOS_EPTA = %1) "
                       "FOR UPDATE")
            .arg(key));
    LogPipe log(folder.path(QStringLiteral("processamento.log")));
    QProcessEnvironment environment = access.environment;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    QProcess processing;
    processing.setProcessEnvironment(environment);
    processing.setStandardErrorFile(log.path());
    processing.start(QStringLiteral(EPTA_HOST_PATH),
                     access.command(QStringLiteral("process"), {QString::number(key)}));
    // The procedure is called right after this line is written: the host's next line comes once it committed.
    ASSERT_TRUE(waitFor([&] {
        processing.waitForFinished(1);
        return log.read().contains(QStringLiteral("Iniciando Processo dos Registros Importados")) ||
               processing.state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(processing.state(), QProcess::Running) << log.read().toStdString();
    log.fill();
    holder->rollback();
    const QString state = QStringLiteral("SELECT SITUACAO FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA WHERE "
                                         "ID_IMPORTACAO_DADOS_EPTA = %1")
                              .arg(key);
    ASSERT_TRUE(waitFor([&] { return value(*observer, state).toString() == QLatin1String("R"); }));

    // Another clerk undoes it now.
    Host undoing(access.command(QStringLiteral("undo"), {QString::number(key)}), access.environment);
    undoing.start();
    const HostRun undone = undoing.finish();
    EXPECT_EQ(undone.exitCode, 0) << undone.shown();

    ASSERT_TRUE(waitFor([&] {
        log.read();
        return processing.waitForFinished(10) || processing.state() == QProcess::NotRunning;
    }));
    log.read();
    const ImportFacts facts = ImportFacts::of(*observer, key);
    EXPECT_EQ(facts.state, QStringLiteral("C")) << facts.shown() << "\n" << log.read().toStdString();
    EXPECT_TRUE(facts.whole()) << facts.shown();
    // The processing clerk is told where the import ended.
    const QStringList reports =
        QString::fromUtf8(processing.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(
        QJsonDocument::fromJson(reports.last().toUtf8()).object().value(QStringLiteral("state")).toString(),
        facts.state);
}

// While the load runs another clerk edits the plate parameters: each edit takes every plate's parameter
// away and puts it back in one transaction, waiting in between. Consistent means every line stored once, in
// the file's order, each checked against the parameters as one committed edit left them (here always the
// same), so no line meets the half-done edit's missing plate, and the header 'I' as its lines say.
TEST_F(ServerHostTest, ALoadWhileAnotherClerkEditsTheParametersCompletesConsistently) {
    constexpr int kLines = 600;
    const QString file = writeSupplyFile(folder, QStringLiteral("parametros.txt"), kLines, 7);
    auto editor = server->connect();
    testsupport::ServerScratchSchema scratch(*editor);
    editor->execute(QStringLiteral("CREATE TABLE %1 AS SELECT * FROM VELDA_FRO.PARAMETRO_PLACA_EPTA")
                        .arg(scratch(QStringLiteral("PARAMETRO_PLACA_EPTA"))));
    const qlonglong parameters =
        number(*editor, QStringLiteral("SELECT COUNT(*) FROM VELDA_FRO.PARAMETRO_PLACA_EPTA"));
    ASSERT_GT(parameters, 0);

    Host load(access.command(QStringLiteral("import"), {file}), access.environment);
    load.start();
    int edits = 0;
    while (load.running()) {
        editor->begin();
        editor->execute(QStringLiteral("DELETE FROM VELDA_FRO.PARAMETRO_PLACA_EPTA"));
        QThread::msleep(30);
        editor->execute(QStringLiteral("INSERT INTO VELDA_FRO.PARAMETRO_PLACA_EPTA SELECT * FROM %1")
                            .arg(scratch(QStringLiteral("PARAMETRO_PLACA_EPTA"))));
        editor->commit();
        ++edits;
    }
    const HostRun run = load.finish();
    EXPECT_GT(edits, 0);
    ASSERT_EQ(run.exitCode, 0) << run.shown();
    const qlonglong key = qlonglong(run.report().value(QStringLiteral("key")).toDouble());
    const ImportFacts facts = ImportFacts::of(*observer, key);
    EXPECT_EQ(facts.state, QStringLiteral("I")) << facts.shown();
    EXPECT_EQ(facts.linesWithMessages, 0) << facts.shown();
    EXPECT_EQ(facts.stored, linesOf(file));
    EXPECT_EQ(number(*observer, QStringLiteral("SELECT COUNT(*) FROM VELDA_FRO.PARAMETRO_PLACA_EPTA")),
              parameters);
    std::cout << "parameter edits during the load: " << edits << std::endl;
}

// ---------------------------------------------------------------------------------------------------------
// Faults of a server: a server of the test's own.

int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// A MariaDB server started by scripts/server-db in a folder of its own, stopped when it goes.
class PrivateServer {
public:
    PrivateServer(QString folder, int port) : m_folder(std::move(folder)), m_port(port) {}
    ~PrivateServer() { script(QStringLiteral("stop")); }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Starts it (or finds it running); the script's log in `log` when it cannot.
    bool start(QString* log) {
        const auto [exitCode, out, err] = script(QStringLiteral("start"));
        *log = err;
        static const QRegularExpression odbcLine(QStringLiteral("^EPTA_ODBC='([^']*)'$"),
                                                 QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = odbcLine.match(out);
        if (exitCode != 0 || !match.hasMatch())
            return false;
        access.connectionString = match.captured(1);
        access.environment.remove(QStringLiteral("EPTA_ODBC_PASSWORD"));
        access.environment.insert(QStringLiteral("EPTA_ODBC_PASSWORD_FILE"), passwordFile());
        return true;
    }
    // A clean shutdown, as an administrator stops the server.
    void stop() { script(QStringLiteral("stop")); }
    // The server killed outright, as a crash or the out-of-memory killer ends it.
    void kill() {
        const pid_t pid = pid_t(readAll(QStringLiteral("mariadbd.pid")).trimmed().toLongLong());
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        // Gone, or a zombie its parent has not reaped yet: either way it serves nothing.
        ASSERT_TRUE(waitFor([&] {
            const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
            return stat.isEmpty() || stat.contains(") Z ");
        }));
    }

    QString passwordFile() const { return m_folder + QStringLiteral("/velda.password"); }
    QString password() const {
        return QString::fromUtf8(readAll(QStringLiteral("velda.password")).trimmed());
    }
    testsupport::ServerDatabase database() const { return {access.connectionString, password()}; }

    ServerAccess access;

private:
    struct Run {
        int exitCode;
        QString out;
        QString err;
    };
    Run script(const QString& command) const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("EPTA_SERVER_DIR"), m_folder);
        env.insert(QStringLiteral("EPTA_SERVER_PORT"), QString::number(m_port));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(SERVER_DB_SCRIPT), {command});
        if (!process.waitForFinished(kHangMs)) {
            process.kill();
            process.waitForFinished();
            return {-1, {}, QStringLiteral("scripts/server-db did not finish")};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray readAll(const QString& name) const { return readFile(m_folder + QLatin1Char('/') + name); }

    QString m_folder;
    int m_port;
};

class ServerFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(QStringLiteral("/usr/sbin/mariadbd"))) {
            if (testsupport::ServerDatabase::required())
                GTEST_FAIL() << "mariadbd is not installed (scripts/install-deps installs mariadb-server)";
            GTEST_SKIP() << "mariadbd is not installed";
        }
        const int port = qEnvironmentVariableIsSet("EPTA_FAULT_SERVER_PORT")
                             ? qEnvironmentVariableIntValue("EPTA_FAULT_SERVER_PORT")
                             : freePort();
        ASSERT_GT(port, 0);
        server = std::make_unique<PrivateServer>(folder.path(QStringLiteral("server")), port);
        startServer();
    }

    void installDemo() {
        erpdb::createServerDatabase(OdbcPassword::addTo(server->access.connectionString, server->password()),
                                    erpdb::DataSet::Demo, folder.path(QString()), true);
    }

    void startServer() {
        QString log;
        ASSERT_TRUE(server->start(&log)) << log.toStdString();
    }

    testsupport::TempDir folder;
    std::unique_ptr<PrivateServer> server;
};

enum class Fault { Stopped, Killed };
enum class During { Load, Processing };

struct FaultCase {
    Fault fault;
    During during;
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c) {
    return out << (c.fault == Fault::Stopped ? "stopped" : "killed") << " during "
               << (c.during == During::Load ? "a load" : "processing");
}

class ServerFaultDuringWork : public ServerFaultTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    void SetUp() override {
        ServerFaultTest::SetUp();
        if (!IsSkipped() && !HasFailure())
            installDemo();
    }

    void fail() {
        if (GetParam().fault == Fault::Stopped)
            server->stop();
        else
            server->kill();
    }
};

const char* const kConnectionLost =
    "A conexão com o servidor do banco de dados foi perdida: o servidor parou ou "
    "a rede falhou.";

// What the clerk reads: the Portuguese sentence of the lost connection, and no line of the server's English
// alone (each technical text comes after a Portuguese one).
void expectToldInPortuguese(const HostRun& run) {
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(kConnectionLost))) << run.shown();
    // A line that gives the server's English without a Portuguese sentence before it.
    static const QRegularExpression english(
        QStringLiteral("Connection not open|Server has gone away|Lost connection"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& line : run.err.split(QLatin1Char('\n'))) {
        const bool technical = line.startsWith(QStringLiteral("[Erro técnico]")) ||
                               line.contains(QStringLiteral("Mensagem técnica: "));
        EXPECT_FALSE(english.match(line).hasMatch() && !technical)
            << "the server's text alone: " << line.toStdString();
    }
}

TEST_P(ServerFaultDuringWork, TellsTheClerkLeavesNothingHalfDoneAndTheNextRunCompletes) {
    if (GetParam().during == During::Load) {
        constexpr int kLines = 300;
        const QString file = writeSupplyFile(folder, QStringLiteral("grande.txt"), kLines, 21);
        auto observer = server->database().connect();
        const qlonglong before =
            number(*observer, QStringLiteral("SELECT NVL(MAX(ID_IMPORTACAO_DADOS_EPTA), 0) FROM "
                                             "VELDA_FRO.IMPORTACAO_DADOS_EPTA"));
        const QString linesOfNewImports =
            QStringLiteral("SELECT COUNT(*) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM WHERE "
                           "ID_IMPORTACAO_DADOS_EPTA > %1")
                .arg(before);
        Host load(server->access.command(QStringLiteral("import"), {file}), server->access.environment);
        load.start();
        // In the middle: some lines stored. Then another session holds the import's header, which every line
        // stored needs to read (its foreign key), so the load waits there with most of the file still to
        // come.
        ASSERT_TRUE(waitFor([&] { return number(*observer, linesOfNewImports) >= 20; }));
        auto holder = server->database().connect();
        holder->begin();
        holder->select(QStringLiteral("SELECT SITUACAO FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA WHERE "
                                      "ID_IMPORTACAO_DADOS_EPTA > %1 FOR UPDATE")
                           .arg(before));
        ASSERT_TRUE(waitFor([&] {
            return sessionsRunning(*observer,
                                   QStringLiteral("INSERT INTO VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM%")) == 1;
        })) << "the load never waited on the header";
        fail();
        const HostRun run = load.finish();
        holder.reset();
        ASSERT_TRUE(run.finished) << "the host hung on a server that is gone";
        EXPECT_EQ(run.exitCode, 4) << run.shown();
        expectToldInPortuguese(run);

        startServer();
        observer = server->database().connect();
        const qlonglong key = number(*observer, QStringLiteral("SELECT MAX(ID_IMPORTACAO_DADOS_EPTA) FROM "
                                                               "VELDA_FRO.IMPORTACAO_DADOS_EPTA"));
        ASSERT_GT(key, before);
        const ImportFacts cut = ImportFacts::of(*observer, key);
        // Pending, with whole lines: the first ones of the file, each as the file has it.
        EXPECT_EQ(cut.state, QStringLiteral("P")) << cut.shown();
        EXPECT_GE(cut.lines, 20);
        EXPECT_LT(cut.lines, kLines);
        EXPECT_EQ(cut.linesWithMessages, 0) << cut.shown();
        EXPECT_EQ(cut.stored, linesOf(file).mid(0, int(cut.lines)));

        const qlonglong again = server->access.importFile(file);
        const ImportFacts loaded = ImportFacts::of(*observer, again);
        EXPECT_EQ(loaded.state, QStringLiteral("I")) << loaded.shown();
        EXPECT_EQ(loaded.stored, linesOf(file));
        return;
    }

    constexpr int kLines = 200;
    const qlonglong key =
        server->access.importFile(writeSupplyFile(folder, QStringLiteral("processar.txt"), kLines, 22));
    ASSERT_GT(key, 0);
    // Another session holds the import's last line: processing writes the requisitions of all the others and
    // then waits for it, in the middle of its transaction.
    auto holder = server->database().connect();
    holder->begin();
    holder->select(
        QStringLiteral("SELECT ID_IMPORTACAO_DADOS_EPTA_ITEM FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM "
                       "WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM = (SELECT MAX(ID_IMPORTACAO_DADOS_EPTA_ITEM) "
                       "FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM WHERE ID_IMPORTACAO_DADOS_EPTA = %1) "
                       "FOR UPDATE")
            .arg(key));
    // What processing has written so far, read before it is committed.
    auto watcher = server->database().connect();
    watcher->execute(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"));
    Host processing(server->access.command(QStringLiteral("process"), {QString::number(key)}),
                    server->access.environment);
    processing.start();
    ASSERT_TRUE(waitFor([&] {
        return number(*watcher,
                      QStringLiteral("SELECT COUNT(*) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM WHERE "
                                     "ID_IMPORTACAO_DADOS_EPTA = %1 AND NUMERO_REQUISICAO IS NOT NULL")
                          .arg(key)) == kLines - 1;
    }));
    fail();
    const HostRun run = processing.finish();
    ASSERT_TRUE(run.finished) << "the host hung on a server that is gone";
    EXPECT_EQ(run.exitCode, 4) << run.shown();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Falha no Processamento, Erro: ") +
                                 QString::fromUtf8(kConnectionLost)))
        << run.shown();
    expectToldInPortuguese(run);
    holder.reset();
    watcher.reset();

    startServer();
    auto observer = server->database().connect();
    const ImportFacts cut = ImportFacts::of(*observer, key);
    EXPECT_EQ(cut.state, QStringLiteral("I")) << cut.shown();
    EXPECT_TRUE(cut.whole()) << cut.shown();
    EXPECT_EQ(number(*observer, QStringLiteral("SELECT COUNT(*) FROM VELDA_MAT.REQUISICAO")), 0);

    Host again(server->access.command(QStringLiteral("process"), {QString::number(key)}),
               server->access.environment);
    again.start();
    const HostRun rerun = again.finish();
    EXPECT_EQ(rerun.exitCode, 0) << rerun.shown();
    const ImportFacts processed = ImportFacts::of(*observer, key);
    EXPECT_EQ(processed.state, QStringLiteral("R")) << processed.shown();
    EXPECT_EQ(processed.lines, kLines);
    EXPECT_TRUE(processed.whole()) << processed.shown();
}

INSTANTIATE_TEST_SUITE_P(
    StoppedOrKilled, ServerFaultDuringWork,
    ::testing::Values(FaultCase{Fault::Stopped, During::Load}, FaultCase{Fault::Killed, During::Load},
                      FaultCase{Fault::Stopped, During::Processing},
                      FaultCase{Fault::Killed, During::Processing}),
    [](const ::testing::TestParamInfo<FaultCase>& faultCase) {
        return std::string(faultCase.param.fault == Fault::Stopped ? "Stopped" : "Killed") +
               (faultCase.param.during == During::Load ? "DuringALoad" : "DuringProcessing");
    });

// A connection the server refuses, for each reason its own sentence, the driver's text after it.
TEST_F(ServerFaultTest, ARefusedConnectionSaysWhyInItsOwnWords) {
    struct Case {
        const char* name;
        QString connectionString;
        QString password;
        QString sentence;
    };
    const QString good = server->access.connectionString;
    QString nowhere = good;
    nowhere.replace(QRegularExpression(QStringLiteral("Port=\\d+")),
                    QStringLiteral("Port=%1").arg(freePort()));
    const std::vector<Case> cases = {
        {"a wrong password", good, QStringLiteral("senha-errada"),
         QStringLiteral("O servidor recusou o usuário ou a senha da conexão.")},
        {"an unknown database", good + QStringLiteral(";Database=EPTA_NAO_EXISTE"), server->password(),
         QStringLiteral(
             "O banco de dados EPTA_NAO_EXISTE não existe no servidor ou o usuário da conexão não tem "
             "acesso a ele.")},
        {"the server not running", nowhere, server->password(),
         QStringLiteral("O servidor do banco de dados não respondeu em 127.0.0.1")},
    };
    QSet<QString> firstLines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("EPTA_ODBC_PASSWORD_FILE"));
        environment.insert(QStringLiteral("EPTA_ODBC_PASSWORD"), c.password);
        Host host(
            {QStringLiteral("process"), QStringLiteral("1"), QStringLiteral("--odbc"), c.connectionString},
            environment);
        host.start();
        const HostRun run = host.finish();
        EXPECT_EQ(run.exitCode, 1) << run.shown();
        const QString first = run.err.section(QLatin1Char('\n'), 0, 0);
        // The server writes a database's name in lower case.
        EXPECT_TRUE(first.startsWith(
            QStringLiteral("Não foi possível conectar ao banco de dados pela conexão ODBC: ") + c.sentence,
            Qt::CaseInsensitive))
            << run.shown();
        // The driver's own text stays, after the sentence.
        EXPECT_TRUE(run.err.contains(QStringLiteral("\nMensagem técnica: "))) << run.shown();
        EXPECT_FALSE(run.err.contains(c.password)) << "the password was printed";
        firstLines.insert(first);
    }
    EXPECT_EQ(firstLines.size(), int(cases.size()));
}

} // namespace
