#pragma once

#include "Stopwatch.h"

#include <QList>
#include <utility>

namespace bench {

// The middle value (the mean of the two middle ones for an even count); NaN for none.
double median(QList<double> values);
// The smallest and the largest; NaN for none.
std::pair<double, double> range(QList<double> values);

// One column of a benchmark's figures over its runs: the times each run gave, a run that gave none (left
// out, or failed) not counted.
class BenchFigures {
public:
    void add(const Time& time);
    // The medians of the wall, processor and server times.
    Time median() const;

    QList<double> wall, cpu, server;
};

} // namespace bench
