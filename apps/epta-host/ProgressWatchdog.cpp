/*
 * Replaces SQLite's wait for a lock with one that also watches the age of the last log line; on
 * another driver nothing is installed and the callback never runs.
 */
#include "ProgressWatchdog.h"

#include "HostLog.h"
#include "platform/db/SqliteConnection.h"

#include <sqlite3.h>

ProgressWatchdog::ProgressWatchdog(platform::db::Connection& db, const HostLog& log, int timeoutMs,
                                   std::function<void()> timedOut)
    : m_log(log), m_timeoutMs(timeoutMs), m_timedOutHandler(std::move(timedOut)) {
    if (auto* native = dynamic_cast<platform::db::SqliteConnection*>(&db)) {
        m_native = native->handle();
        sqlite3_busy_handler(m_native, &ProgressWatchdog::waitForLock, this);
    }
}

ProgressWatchdog::~ProgressWatchdog() {
    // Setting a timeout replaces the busy handler, so SQLite keeps no pointer to this object.
    if (m_native)
        sqlite3_busy_timeout(m_native, kBusyTimeoutMs);
}

int ProgressWatchdog::waitForLock(void* watchdog, int attempt) {
    auto* self = static_cast<ProgressWatchdog*>(watchdog);
    // SQLite counts attempts from 0 for each lock wait, so the clock restarts with each.
    if (attempt == 0)
        self->m_lockWait.start();
    if (self->m_lockWait.elapsed() >= kBusyTimeoutMs)
        return 0; // the statement fails with the engine's "database is locked", as without a watchdog
    if (self->m_log.msSinceProgress() >= self->m_timeoutMs) {
        if (!self->m_timedOut) {
            self->m_timedOut = true;
            if (self->m_timedOutHandler)
                self->m_timedOutHandler();
        }
        return 0;
    }
    sqlite3_sleep(kLockPollMs);
    return 1;
}
