/*
 * Sorts copies of the figures, so the callers' lists keep their order, and picks middles or
 * extremes from them; a run enters the three lists together or not at all.
 */
#include "BenchFigures.h"

#include <algorithm>
#include <cmath>

namespace bench {

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    // The values 1, 2, 4, 10 give (2 + 4) / 2 = 3.
    return n == 0 ? qQNaN() : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::pair<double, double> range(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? std::pair{qQNaN(), qQNaN()} : std::pair{values.first(), values.last()};
}

void BenchFigures::add(const Time& time) {
    if (std::isnan(time.wall))
        return;
    wall << time.wall;
    cpu << time.cpu;
    server << time.server;
}

Time BenchFigures::median() const {
    return {bench::median(wall), bench::median(cpu), bench::median(server)};
}

} // namespace bench
