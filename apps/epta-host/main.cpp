// epta-host: the ERP's host program for the EPTA integration. It opens the ERP database (its file, or a data
// source through unixODBC), sets the connection's company and user and writes the connection parameters.
// Without a command it loads the plug-in and calls its three routines in their documented order, for the
// screens. A command (import, watch, process, undo, consumption) runs on the import service itself, without
// the plug-in and without a display: the host hands its connection over to the library's connection as the
// plug-in would, once, and no window can open.

#include "BatchSession.h"
#include "ConsumptionText.h"
#include "FolderLock.h"
#include "FolderWatcher.h"
#include "HostDatabase.h"
#include "HostLog.h"
#include "HostOptions.h"
#include "PluginLibrary.h"
#include "ProcessingRun.h"
#include "TerminalText.h"
#include "epta/core/ConsumptionReport.h"
#include "epta/core/DateBounds.h"
#include "erpdb/ErpDb.h"
#include "platform/db/DbError.h"
#include "platform/db/LocalZone.h"
#include "shared/HandOver.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <functional>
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

// One report as one line of JSON on standard output.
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

void describeWindows() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            print(QStringLiteral("Janela aberta: \"%1\" (%2 x %3)")
                      .arg(w->windowTitle())
                      .arg(w->width())
                      .arg(w->height()));
}

// Runs `work`, telling why the database or the host could not start as the exit status 1.
int guarded(const std::function<int()>& work) {
    try {
        return work();
    } catch (const erpdb::Error& e) {
        printError(e.message());
    } catch (const platform::db::DatabaseError& e) {
        // No error dialog runs (nor may the database have the routines that word errors): the host words the
        // engine's text itself, as the database would, and keeps it.
        const QString worded = erpdb::wordEngineError(e.message());
        printError(worded == e.message() ? worded
                                         : worded + QStringLiteral("\nMensagem técnica: ") + e.message());
    } catch (const std::exception& e) {
        printError(QString::fromUtf8(e.what()));
    }
    return 1;
}

// A command on the import service: no plug-in, no widget, no window.
int runCommand(const HostOptions& options, int argc, char** argv) {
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
    QCoreApplication app(argc, argv);
    return guarded([&] {
        HostDatabase database(options);
        // What the plug-in's DBSync does for the screens, done here once: the library's connection on the
        // host's handle, the connection parameters, the workstation's code page and decimal separator.
        shared::HandedOverConnection library(database.handle());
        platform::db::Connection& connection = library.database().connection();
        HostLog log(options.json ? stderr : stdout);
        const auto report = [&](const QJsonObject& r) {
            if (options.json)
                printReport(r);
        };
        using Command = HostOptions::Command;
        if (options.command == Command::Consumption) {
            const auto rows =
                epta::ConsumptionReport::read(options.company, QDateTime(options.from, QTime(0, 0)),
                                              epta::DateBounds::endOfDay(options.to));
            if (options.json)
                printReport(ConsumptionText::json(options.company, options.from, options.to, rows));
            else
                for (const QString& line :
                     ConsumptionText::lines(options.company, options.from, options.to, rows))
                    print(line);
            return 0;
        }
        ProcessingRun processing(connection, options.company, options.timeoutSeconds, log);
        if (options.command == Command::Process || options.command == Command::Undo) {
            const auto direction = options.command == Command::Process ? ProcessingRun::Direction::Process
                                                                       : ProcessingRun::Direction::Undo;
            bool allOk = true;
            for (const qlonglong key : options.importKeys) {
                allOk = processing.run(key, direction) && allOk;
                report(processing.lastReport());
            }
            return allOk ? 0 : 4;
        }
        BatchSession session(connection, options.company, options.process, options.timeoutSeconds, log);
        if (options.watch) {
            FolderWatcher watcher(connection, session, processing, options.watchFolder, options.company,
                                  options.intervalSeconds);
            return watcher.run(g_stopRequested, report) ? 0 : 1;
        }
        bool allOk = true;
        for (const QString& file : options.importFiles) {
            allOk = session.importFile(file) && allOk;
            report(session.lastReport());
        }
        return allOk ? 0 : 4;
    });
}

// The plug-in's screens, as the ERP's own host shows them.
int runScreens(const HostOptions& options, int argc, char** argv) {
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
    return guarded([&] {
        HostDatabase database(options);
        const EptaDbHandle handle{database.clientApi(), database.nativeHandle()};
        PluginLibrary library(plugin);
        library.DBSync(nullptr, &handle, nullptr);
        if (options.headless) {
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
        return 0;
    });
}

} // namespace

int main(int argc, char** argv) {
    platform::db::LocalZone::pin();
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
    if (parsed->watch)
        stopOnSignals();
    return parsed->batch ? runCommand(*parsed, argc, argv) : runScreens(*parsed, argc, argv);
}
