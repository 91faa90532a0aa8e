/*
 * Reads wall, processor and server clocks as seconds and subtracts an earlier reading from a later
 * one. A Stopwatch takes its first readings when built; elapsed() leaves them unchanged, so it can
 * be asked repeatedly. A server time that cannot be read is NaN, which survives the subtraction.
 */
#include "Stopwatch.h"

#include <QFile>
#include <QList>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace bench {

namespace {

double seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

} // namespace

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double cpuSeconds(const rusage& usage) {
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double processSeconds(const QByteArray& pid) {
    if (pid.isEmpty())
        return qQNaN();
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (!stat.open(QIODevice::ReadOnly))
        return qQNaN();
    // The fields after the command's name, which ends with the last ')': utime and stime are the 12th and
    // 13th of them.
    const QByteArray text = stat.readAll();
    // Cutting at the last ')' keeps spaces or parentheses in the command's name from shifting the
    // fields.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return qQNaN();
    // Clock ticks to seconds: 250 + 50 ticks at 100 a second give 3.0.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// m_serverPid must stay declared before m_server, whose first reading uses it.
Stopwatch::Stopwatch(QByteArray serverPid)
    : m_serverPid(std::move(serverPid)), m_start(Clock::now()), m_cpu(cpuSeconds()),
      m_server(processSeconds(m_serverPid)) {}

Time Stopwatch::elapsed() const {
    return {std::chrono::duration<double>(Clock::now() - m_start).count(), cpuSeconds() - m_cpu,
            processSeconds(m_serverPid) - m_server};
}

} // namespace bench
