#pragma once

#include "ImportLookup.h"
#include "InProgressFolder.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <csignal>
#include <functional>

class BatchSession;
class FolderLock;
class ProcessingRun;
namespace platform::db {
class Connection;
}

// Imports the supply files that appear in a folder, as an operator would drop them there: a `.txt` file is
// taken once its size and modification time stayed the same from one look at the folder to the next (so a
// file still being copied is left alone), claimed by moving it into `em-andamento/` (see InProgressFolder),
// loaded through the batch session, and moved to `importados/` when it went through or to `com-erros/` when
// it did not. One watcher holds the folder at a time (see FolderLock).
//
// A file is never imported twice, also across restarts. A file claimed by a run that stopped is found in
// `em-andamento/` and settled against the import its note names before anything new is looked at: an import
// that finished loading it (it holds the file's copy) decides by its state; one whose load stopped half way
// is not loaded again, and the file goes to `com-erros/` naming it; only a file no import holds is loaded. A
// file dropped again is asked of the database the same way: an import of the company that holds a file of
// that name with that very text (the name, extension and copy every finished load keeps) took it already.
// With processing asked, such an import still in 'I' is processed now. A copy under another name is a new
// file: it is loaded, and its lines carry the "already imported" warning.
class FolderWatcher {
public:
    // The files are loaded through `session`; a taken import left in 'I' is processed through `processing`.
    FolderWatcher(platform::db::Connection& db, BatchSession& session, ProcessingRun& processing,
                  const QString& folder, int company, int intervalSeconds);

    // Checks that `folder` can be watched and takes its lock; answers false with the reason in `problem`
    // (another watcher holds it, among others), and true with a warning in `problem` when there is one. The
    // host holds the folder before it opens anything else, so a second watcher refuses at once.
    static bool hold(const QString& folder, FolderLock& lock, QString* problem);

    // Looks at the folder every interval and takes the files that are ready, until `stop` is set (checked
    // between files and while waiting). `onFile` receives each file's report. Answers false when the
    // folder cannot be used. The caller holds the folder (see hold()) for as long as this runs.
    bool run(const volatile std::sig_atomic_t& stop, const std::function<void(const QJsonObject&)>& onFile);

    static QString importedFolder() { return QStringLiteral("importados"); }
    static QString failedFolder() { return QStringLiteral("com-erros"); }

private:
    struct Seen {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Seen&) const = default;
    };
    static Seen seen(const QString& path);
    // The files that kept their size and time since the last look, in name order; notes the others.
    QStringList readyFiles();
    // Claims a ready file and settles it; answers whether there is a report (a file another reader took
    // away gives none).
    bool take(const QString& path, QJsonObject* report);
    // Decides what a claimed file needs, and does it: moved by the import that holds it, or loaded; answers
    // its report. `fresh`: claimed just now, so no note beside it describes it.
    QJsonObject settle(const QString& claimed, bool fresh);
    QJsonObject settleTaken(const QString& claimed, const ImportLookup::Import& import);
    QJsonObject settleInterrupted(const QString& claimed, const ImportLookup::Import& import);
    QJsonObject load(const QString& claimed);
    // Moves a claimed file out by its outcome and adds where it went to its report.
    void finish(const QString& claimed, bool ok, QJsonObject& report);
    // Moves `path` into `subfolder`, under a free name; answers where it went (empty when it could not).
    QString moveTo(const QString& path, const QString& subfolder);
    // A report of a file that was not taken: `error` says why.
    QJsonObject notTaken(const QString& path, const QString& error);
    // Where a claimed file was dropped: the report names the file as the operator knows it.
    QString droppedPath(const QString& claimed) const;
    bool isStuck(const QString& path) const;

    BatchSession& m_session;
    ProcessingRun& m_processing;
    QString m_folder;
    int m_company;
    int m_intervalMs;
    InProgressFolder m_inProgress;
    ImportLookup m_imports;
    QHash<QString, Seen> m_seen;
    // Files this run could not move: left where they are, not taken again until they change.
    QHash<QString, Seen> m_stuck;
};
