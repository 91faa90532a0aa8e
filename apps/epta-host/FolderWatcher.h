#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <csignal>
#include <functional>

class BatchSession;
namespace platform::db {
class Connection;
}

// Imports the supply files that appear in a folder, as an operator would drop them there: a `.txt` file is
// taken once its size and modification time stayed the same from one look at the folder to the next (so a
// file still being copied is left alone), loaded through the batch session, and moved to
// `importados/` when it went through or to `com-erros/` when it did not.
//
// A file is never imported twice, also across restarts: before loading one, the database is asked whether
// an import of the company already holds a file of that name with that very text (the name, extension and
// stored copy every load keeps in the import's header). Such a file was taken by an earlier run that
// stopped before moving it; it is moved by that import's outcome and not loaded again. A copy under
// another name is a new file: it is loaded, and its lines carry the "already imported" warning.
class FolderWatcher {
public:
    FolderWatcher(platform::db::Connection& db, BatchSession& session, const QString& folder, int company,
                  int intervalSeconds);

    // Looks at the folder every interval and takes the files that are ready, until `stop` is set (checked
    // between files and while waiting). `onFile` receives each file's report. Answers false when the
    // folder cannot be used.
    bool run(const volatile std::sig_atomic_t& stop, const std::function<void(const QJsonObject&)>& onFile);

    static QString importedFolder() { return QStringLiteral("importados"); }
    static QString failedFolder() { return QStringLiteral("com-erros"); }

private:
    struct Seen {
        qint64 size = -1;
        QDateTime modified;
    };
    // The files that kept their size and time since the last look, in name order; notes the others.
    QStringList readyFiles();
    // Imports or moves one ready file; answers its report.
    QJsonObject take(const QString& path);
    // The import that already took this file (same name, extension and text), if any: its key and
    // whether it went through. Key 0 when none did.
    struct Taken {
        qlonglong key = 0;
        bool ok = false;
        QString state;
    };
    Taken takenBefore(const QString& path) const;
    // Moves `path` into `subfolder`, under a free name; answers where it went (empty when it could not).
    QString moveTo(const QString& path, const QString& subfolder);

    platform::db::Connection& m_db;
    BatchSession& m_session;
    QString m_folder;
    int m_company;
    int m_intervalMs;
    QHash<QString, Seen> m_seen;
    // Files this run could not move: left where they are, not taken again until they change.
    QHash<QString, Seen> m_stuck;
};
