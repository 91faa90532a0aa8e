#pragma once

#include <QElapsedTimer>
#include <functional>

class HostLog;
struct sqlite3;
namespace platform::db {
class Connection;
}

// Ends the work on a file or an import that makes no progress for a given time. Without a window to wait
// on, what can keep it still is a wait for another connection's lock: while the watchdog lives, such a
// wait on the embedded engine waits as the connection's busy timeout would, but no longer than the time
// allowed without a line of the log (`log`); then `timedOut` runs, once, and the statement fails with the
// engine's "database is locked". A long statement of its own is work, not a hang, and is left alone. The
// ODBC driver keeps its own timeout, set in the connection string.
class ProgressWatchdog {
public:
    ProgressWatchdog(platform::db::Connection& db, const HostLog& log, int timeoutMs,
                     std::function<void()> timedOut);
    // Gives the connection its busy timeout back.
    ~ProgressWatchdog();
    ProgressWatchdog(const ProgressWatchdog&) = delete;
    ProgressWatchdog& operator=(const ProgressWatchdog&) = delete;

    bool hasTimedOut() const { return m_timedOut; }

    // The busy timeout the host's database is opened with, and the step of the wait that replaces it.
    static constexpr int kBusyTimeoutMs = 5000;
    static constexpr int kLockPollMs = 20;

private:
    static int waitForLock(void* watchdog, int attempt);

    sqlite3* m_native = nullptr; // the embedded engine's handle; null on another driver
    const HostLog& m_log;
    int m_timeoutMs;
    std::function<void()> m_timedOutHandler;
    bool m_timedOut = false;
    QElapsedTimer m_lockWait;
};
