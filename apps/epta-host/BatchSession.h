#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>

class ConsoleDialogue;
class HostLog;
namespace epta {
class ImportSession;
}
namespace platform::db {
class Connection;
}

// Imports supply files without a screen, on the import service: for each file a new import of the company,
// the file loaded into it by an ImportSession (its log printed line by line as it is written), the import
// processed when asked and every line passed, then the import's key, state and line counts. Nothing is
// shown and nothing waits for an answer: the session's questions are answered by the command line. A file
// that fails is reported and the run goes on with the next one; one that makes no progress for
// `timeoutSeconds` (see ProgressWatchdog) is ended as failed.
//
// Besides the printed log, each file leaves a report for monitoring tools: the file, the import's key and
// state, its line counts, and the messages and warnings of every line that carries any.
class BatchSession {
public:
    // `db` is the library's connection as the database layer reaches it (the embedded engine or ODBC); the
    // imports are made for `company`. The log goes to `log`.
    BatchSession(platform::db::Connection& db, int company, bool process, int timeoutSeconds, HostLog& log);

    // Called once the new import exists and before its file is read, with the import's key; answers an
    // error text to keep the file from being loaded (empty: go on).
    using BeforeLoad = std::function<QString(qlonglong importKey)>;

    // Runs one file; answers whether it went through: the import ended in 'I' (or in 'R' when processing
    // was asked) with no line refused, and no error was met on the way.
    bool importFile(const QString& path, const BeforeLoad& beforeLoad = {});
    // The report of the file run last.
    const QJsonObject& lastReport() const { return m_report; }
    // Prints a line of the log.
    void print(const QString& text);
    // Whether the run processes each import.
    bool processes() const { return m_process; }

private:
    // Loads the file into the new import `key` and processes it when asked.
    void load(qlonglong key, epta::ImportSession& session, ConsoleDialogue& dialogue,
              const BeforeLoad& beforeLoad);
    void fail(const QString& message);
    void failWith(const std::exception& error);
    void timeOut();
    // Ends the report of a file: its outcome and the errors met.
    bool finishReport(bool ok);
    // Reads the import back, prints its line and fills the report; answers whether it ended where asked.
    bool report(qlonglong key, const epta::ImportSession& session);
    // The import's lines with a message or a warning, for the report.
    QJsonArray linesWithFindings(qlonglong key, const epta::ImportSession& session) const;

    platform::db::Connection& m_db;
    int m_company;
    bool m_process;
    int m_timeoutMs;
    HostLog& m_log;
    QString m_path;
    QJsonObject m_report;
    QStringList m_errors;
    bool m_failed = false;
    bool m_timedOut = false;
};
