#pragma once

#include <QString>

// One watcher per folder: a lock file in the watched folder, locked with flock(2) for as long as the watcher
// runs and holding its process id. The system frees the lock when the process ends, however it ends (a
// kill -9 included), so a lock file left behind stops no one; it is never removed, as removing it would let
// a second watcher lock a new file while the first still holds the old one.
class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock of `folder`. Answers false with the reason in `error` when another process holds it
    // (naming that process) or the lock file cannot be made or locked; answers true with a warning in `error`
    // when the lock is held but the process id could not be written in it.
    bool acquire(const QString& folder, QString* error);
    bool held() const { return m_fd >= 0; }

    static QString fileName() { return QStringLiteral(".epta-watch.lock"); }

private:
    int m_fd = -1;
};
