// epta-host: the ERP's host program for the EPTA integration. It opens the ERP database (its file, or a data
// source through unixODBC), sets the connection's company and user, writes the connection parameters, loads
// the plug-in and calls its three routines in their documented order.

#include "BatchSession.h"
#include "FolderLock.h"
#include "FolderWatcher.h"
#include "HostOptions.h"
#include "OdbcPassword.h"
#include "PluginLibrary.h"
#include "TerminalText.h"
#include "erpdb/ErpDb.h"
#include "platform/db/DbError.h"
#include "platform/db/OdbcDriver.h"
#include "platform/db/SqliteDriver.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// Set by SIGTERM or SIGINT; the folder watcher stops at the next point between files.
volatile std::sig_atomic_t g_stopRequested = 0;

extern "C" void requestStop(int) {
    g_stopRequested = 1;
}

void stopOnSignals() {
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    // A stop is only noted: a system call it lands in (a write of the log to a full pipe, above all) goes on
    // instead of failing, so no line of the log or report is cut short by it.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// One file's report as one line of JSON on standard output.
void printReport(const QJsonObject& report) {
    const QByteArray line = QJsonDocument(report).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

void print(const QString& text) {
    TerminalText::printLine(stdout, text);
}
void printError(const QString& text) {
    TerminalText::printLine(stderr, text);
}

bool displayAvailable() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// One row per parameter, as the host's database layer hands them to the plug-in.
void writeParameters(platform::db::Connection& db, const QList<QPair<QString, QString>>& parameters) {
    int position = 0;
    for (const auto& [name, value] : parameters) {
        platform::db::ParamList params;
        params.add(QStringLiteral("NOME"), QStringLiteral("*BDE*") + name, platform::db::ParamKind::Text);
        params.add(QStringLiteral("VALOR"), value, platform::db::ParamKind::Text);
        params.add(QStringLiteral("POSICAO"), ++position, platform::db::ParamKind::Number);
        db.execute(QStringLiteral("INSERT INTO VELDA.VELDA_SESSION (NAME, C_VALUE, N_VALUE) "
                                  "VALUES (:NOME, :VALOR, :POSICAO)"),
                   params);
    }
}

// The host's ODBC connection: connected through the driver manager here, disconnected when the host ends
// (after LibExit, which leaves it connected).
class OdbcSession {
public:
    explicit OdbcSession(const QString& connectionString) {
        try {
            m_handles = platform::db::OdbcDriver::connect(connectionString);
        } catch (const platform::db::DatabaseError& e) {
            throw std::runtime_error(
                QStringLiteral("Não foi possível conectar ao banco de dados pela conexão ODBC: %1")
                    .arg(e.message())
                    .toStdString());
        }
    }
    ~OdbcSession() { platform::db::OdbcDriver::disconnect(m_handles); }
    OdbcSession(const OdbcSession&) = delete;
    OdbcSession& operator=(const OdbcSession&) = delete;
    void* handle() const { return m_handles.dbc; }

private:
    platform::db::OdbcDriver::Handles m_handles;
};

void describeWindows() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            print(QStringLiteral("Janela aberta: \"%1\" (%2 x %3)")
                      .arg(w->windowTitle())
                      .arg(w->width())
                      .arg(w->height()));
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QString error;
    const auto parsed = HostOptions::parse(arguments, &error);
    if (!parsed) {
        printError(error);
        printError(HostOptions::usage());
        return 2;
    }
    const HostOptions options = *parsed;
    if (options.watch)
        stopOnSignals();
    if (options.headless)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else if (!displayAvailable()) {
        printError(QStringLiteral(
            "Nenhuma tela disponível (DISPLAY não definido); use a opção --headless para rodar sem tela."));
        return 3;
    }

    // A folder another watcher holds is refused before anything is opened.
    FolderLock folderLock;
    if (options.watch) {
        QString problem;
        const bool held = FolderWatcher::hold(options.watchFolder, folderLock, &problem);
        if (!problem.isEmpty())
            TerminalText::printLine(options.json ? stderr : stdout, problem);
        if (!held)
            return 1;
    }

    QApplication app(argc, argv);
    const QString plugin =
        options.plugin.isEmpty()
            ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libepta.so"))
            : options.plugin;
    try {
        std::optional<erpdb::Connection> fileDb;
        std::unique_ptr<OdbcSession> odbc;
        std::unique_ptr<platform::db::Connection> connection;
        EptaDbHandle handle{};
        QString serverName;
        if (options.odbc.isEmpty()) {
            fileDb.emplace(erpdb::openDatabase(QFileInfo(options.database).absoluteFilePath()));
            fileDb->setCompany(options.company);
            fileDb->setUser(options.user);
            connection = platform::db::SqliteDriver::instance().attach(fileDb->handle());
            handle = {"sqlite3", fileDb->handle()};
            serverName = QFileInfo(options.database).absoluteFilePath();
        } else {
            // The session's user is the data source's login; the company is set through the ERP's package.
            odbc = std::make_unique<OdbcSession>(OdbcPassword::addTo(
                options.odbc, OdbcPassword::fromEnvironment(QProcessEnvironment::systemEnvironment())));
            connection = platform::db::OdbcDriver::instance().attach(odbc->handle());
            platform::db::ParamList company;
            company.add(QStringLiteral("EMPRESA"), options.company, platform::db::ParamKind::Number);
            connection->execute(QStringLiteral("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:EMPRESA); END;"), company);
            handle = {"odbc", odbc->handle()};
            serverName = options.odbc;
        }
        writeParameters(*connection, {{QStringLiteral("LANGUAGE"), options.language},
                                      {QStringLiteral("DEFAULT COMPANY"), QString::number(options.company)},
                                      {QStringLiteral("SERVER NAME"), serverName},
                                      {QStringLiteral("USER NAME"), options.user}});
        PluginLibrary library(plugin);
        library.DBSync(nullptr, &handle, nullptr);
        if (options.batch) {
            BatchSession session(*connection, options.process, options.timeoutSeconds,
                                 options.json ? stderr : stdout);
            if (!session.openScreen([&library] {
                    library.Ex_F_IntegracaoEPTA(nullptr, 0);
                    QCoreApplication::processEvents();
                })) {
                library.LibExit();
                return 4;
            }
            const auto report = [&](const QJsonObject& r) {
                if (options.json)
                    printReport(r);
            };
            int status = 0;
            if (options.watch) {
                FolderWatcher watcher(*connection, session, options.watchFolder, options.company,
                                      options.intervalSeconds);
                status = watcher.run(g_stopRequested, report) ? 0 : 1;
            } else {
                bool allOk = true;
                for (const QString& file : options.importFiles) {
                    allOk = session.importFile(file) && allOk;
                    report(session.lastReport());
                }
                status = allOk ? 0 : 4;
            }
            library.LibExit();
            return status;
        } else if (options.headless) {
            library.Ex_F_IntegracaoEPTA(nullptr, 0);
            QCoreApplication::processEvents();
            describeWindows();
        } else if (options.modeless) {
            library.Ex_F_IntegracaoEPTA(nullptr, 0);
            app.exec();
        } else {
            library.Ex_F_IntegracaoEPTA(nullptr, 1);
        }
        library.LibExit();
    } catch (const erpdb::Error& e) {
        printError(e.message());
        return 1;
    } catch (const platform::db::DatabaseError& e) {
        // No error dialog runs yet (nor may the database have the routines that word errors): the host words
        // the engine's text itself, as the database would, and keeps it.
        const QString worded = erpdb::wordEngineError(e.message());
        printError(worded == e.message() ? worded
                                         : worded + QStringLiteral("\nMensagem técnica: ") + e.message());
        return 1;
    } catch (const std::exception& e) {
        printError(QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}
