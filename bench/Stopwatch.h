#pragma once

#include <QByteArray>
#include <QtNumeric>
#include <chrono>

struct rusage;

namespace bench {

using Clock = std::chrono::steady_clock;

// Seconds of processor time this process has used: on a machine shared with other work it moves less
// than the clock on the wall.
double cpuSeconds();
// The processor seconds (user + system) of a finished child, as wait4 reports them.
double cpuSeconds(const rusage& usage);
// Processor seconds the process `pid` has used (a server's, when its pid is given); NaN without one.
double processSeconds(const QByteArray& pid);
// Milliseconds on the wall since `start`.
double msSince(Clock::time_point start);

// What a piece of work took; NaN for what was not measured (a run left out, no server).
struct Time {
    double wall = qQNaN();
    double cpu = qQNaN();
    double server = qQNaN(); // a server's processor seconds meanwhile
};

// Times a piece of work from its making: the wall clock, this process's processor time and, given its pid,
// a server's.
class Stopwatch {
public:
    explicit Stopwatch(QByteArray serverPid = {});
    Time elapsed() const;

private:
    QByteArray m_serverPid;
    Clock::time_point m_start;
    double m_cpu;
    double m_server;
};

} // namespace bench
