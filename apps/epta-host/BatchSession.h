#pragma once

#include <QElapsedTimer>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>

class QWidget;
class QFileDialog;
class QMessageBox;
class QJsonArray;
namespace platform::db {
class Connection;
}

// Drives the integration's screens without a display, as a clerk would: for each supply file it adds an
// import on the main screen, loads the file in the detail screen (answering its file dialog), processes the
// import when asked and every line passed, prints the progress log line by line as it is written and the
// import's key, state and line counts, and leaves the screen. The answers are given to the very windows the
// plug-in shows; every modal window is answered, the error dialog included, and its text printed. A file
// that makes no progress for `timeoutSeconds` is ended as failed and the run goes on with the next one.
//
// Besides the printed log, each file leaves a report for monitoring tools: the file, the import's key and
// state, its line counts, and the messages and warnings of every line that carries any.
class BatchSession {
public:
    // `db` is the host's connection as the database layer reaches it (the embedded engine or ODBC). The
    // printed log goes to `log` (standard output, or standard error when the reports go out there).
    BatchSession(platform::db::Connection& db, bool process, int timeoutSeconds, std::FILE* log = stdout);

    // Called once the new import exists and before its file is handed to the screen, with the import's key;
    // answers an error text to keep the file from being loaded (empty: go on).
    using BeforeLoad = std::function<QString(qlonglong importKey)>;

    // Runs one file; answers whether it went through: the import ended in 'I' (or in 'R' when processing
    // was asked) and no error was shown on the way.
    bool importFile(const QString& path, const BeforeLoad& beforeLoad = {});
    // Runs `open` (the export that opens the main screen) answering whatever it shows; answers whether the
    // screen opened without an error.
    bool openScreen(const std::function<void()>& open);
    // The report of the file run last.
    const QJsonObject& lastReport() const { return m_report; }
    // Prints a line of the log.
    void print(const QString& text);
    // Whether the run processes each import.
    bool processes() const { return m_process; }

private:
    // Runs `work` with the responder and the watchdog on.
    void watched(const std::function<void()>& work);
    void respond();
    void answerFileDialog(QFileDialog* files);
    void answerMessageBox(QMessageBox* box);
    void answerErrorDialog(QWidget* dialog);
    void answerDetail(QWidget* detail);
    void closeUnknown(QWidget* modal);
    void runDetail(QWidget* detail);
    void report(QWidget* detail);
    void watch();
    // Ends the file as timed out, once, with the watchdog's message.
    void timeOut();
    // The connection's busy handler while a file runs: waits for another connection's lock as the busy
    // timeout would, but no longer than the watchdog allows without progress (a statement waiting for a lock
    // keeps the screens from taking events, so the watchdog's timer cannot end it).
    static int waitForLock(void* session, int attempt);
    void fail(const QString& message);
    // A text of the screens, with the file's path and name as the log writes them (see TerminalText::inLine).
    QString withNamesInLine(QString text) const;
    // Ends the report of a file: its outcome and the errors met.
    bool finishReport(bool ok);
    // The host printed or answered something: the file is moving.
    void progressed() { m_lastProgress.restart(); }
    // The import's lines with a message or a warning, for the report; `detail` holds the warnings.
    QJsonArray linesWithFindings(qlonglong importId, QWidget* detail) const;

    platform::db::Connection& m_db;
    std::FILE* m_log;
    QJsonObject m_report;
    QStringList m_errors;
    bool m_process;
    int m_timeoutMs;
    QString m_path;
    BeforeLoad m_beforeLoad;
    // The detail screen of the file being run.
    QPointer<QWidget> m_detail;
    bool m_detailHandled = false;
    bool m_detailRunning = false;
    int m_leaveAttempts = 0;
    bool m_ok = false;
    bool m_failed = false;
    bool m_timedOut = false;
    // The modal window an answer is queued for, so the responder does not answer it twice.
    QPointer<QWidget> m_answering;
    QPointer<QFileDialog> m_answeredFileDialog;
    QElapsedTimer m_lastProgress;
    QElapsedTimer m_lastTick;
    QElapsedTimer m_lockWait;
};
