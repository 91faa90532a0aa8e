#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class HostLog;
namespace epta {
class ImportState;
}
namespace platform::db {
class Connection;
}

// Processes imports, or undoes their processing, by key, as the detail screen's "&Processar" and
// "&Desfazer" do: the import service's processing or undo, confirmed by the command itself, with the
// session's lines in the log. Only what the screen offers is done: an import is processed only while it
// reads imported ('I'), and undone only while processed ('R'); any other import, and a key the company does
// not have, is refused with a line saying why, and nothing is run. One that makes no progress for
// `timeoutSeconds` (see ProgressWatchdog) is ended as failed.
class ProcessingRun {
public:
    enum class Direction { Process, Undo };

    ProcessingRun(platform::db::Connection& db, int company, int timeoutSeconds, HostLog& log);

    // The whole command for one key: a heading, the refusal or the session's work, and the import's state and
    // line counts. Answers whether the import ended where asked ('R' processing, 'C' undoing) without an
    // error.
    bool run(qlonglong key, Direction direction);
    // The report of the key run last: its key, state, outcome and errors.
    const QJsonObject& lastReport() const { return m_report; }

    // Only the work on import `key`: refused, or done by the session, everything printed in the log as it
    // comes. Answers why it was not done (the refusal, the session's failure line, the database's error, the
    // watchdog's), empty when it was.
    QStringList change(qlonglong key, Direction direction);

private:
    // The line that refuses `direction` on import `key` in `state` (stored as `storedCode`); empty when the
    // state allows it.
    static QString refusal(qlonglong key, const epta::ImportState& state, const QString& storedCode,
                           Direction direction);

    platform::db::Connection& m_db;
    int m_company;
    int m_timeoutMs;
    HostLog& m_log;
    QJsonObject m_report;
};
