// epta-host: the ERP's host program for the EPTA integration. It opens the ERP database, sets the
// connection's company and user, writes the connection parameters, loads the plug-in and calls its three
// routines in their documented order.

#include "BatchSession.h"
#include "FolderWatcher.h"
#include "HostOptions.h"
#include "PluginLibrary.h"
#include "TerminalText.h"
#include "erpdb/ErpDb.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <sqlite3.h>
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
void writeParameters(sqlite3* db, const QList<QPair<QString, QString>>& parameters) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO \"VELDA.VELDA_SESSION\" (NAME, C_VALUE, N_VALUE) VALUES (?1, ?2, ?3)",
                           -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    int position = 0;
    for (const auto& [name, value] : parameters) {
        const QByteArray n = ("*BDE*" + name).toUtf8();
        const QByteArray v = value.toUtf8();
        sqlite3_bind_text(stmt, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 3, ++position);
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            const std::string why = sqlite3_errmsg(db);
            sqlite3_finalize(stmt);
            throw std::runtime_error(why);
        }
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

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

    QApplication app(argc, argv);
    const QString plugin =
        options.plugin.isEmpty()
            ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libepta.so"))
            : options.plugin;
    try {
        erpdb::Connection connection = erpdb::openDatabase(QFileInfo(options.database).absoluteFilePath());
        connection.setCompany(options.company);
        connection.setUser(options.user);
        writeParameters(connection.handle(),
                        {{QStringLiteral("LANGUAGE"), options.language},
                         {QStringLiteral("DEFAULT COMPANY"), QString::number(options.company)},
                         {QStringLiteral("SERVER NAME"), QFileInfo(options.database).absoluteFilePath()},
                         {QStringLiteral("USER NAME"), options.user}});
        PluginLibrary library(plugin);
        const EptaDbHandle handle{"sqlite3", connection.handle()};
        library.DBSync(nullptr, &handle, nullptr);
        if (options.batch) {
            library.Ex_F_IntegracaoEPTA(nullptr, 0);
            QCoreApplication::processEvents();
            BatchSession session(connection.handle(), options.process, options.timeoutSeconds,
                                 options.json ? stderr : stdout);
            const auto report = [&](const QJsonObject& r) {
                if (options.json)
                    printReport(r);
            };
            int status = 0;
            if (options.watch) {
                FolderWatcher watcher(connection.handle(), session, options.watchFolder, options.company,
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
    } catch (const std::exception& e) {
        printError(QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}
