#pragma once

#include "ConsumptionReport.h"

#include <QDate>
#include <QPointF>
#include <vector>

namespace epta {

// What the chart of one plate and material draws: each supply's consumption at its moment (ms since the
// epoch), the flagged ones apart, the median across the period, and the litres of each day.
struct ConsumptionSeries {
    std::vector<QPointF> consumption; // the supplies that have one, in time order
    std::vector<QPointF> flagged;     // those of them, and the flagged supplies without one, at their place
    std::vector<QPointF> median;      // two points: the period's first and last moment
    std::vector<std::pair<QDate, double>> litresPerDay; // days with supplies, in order
    double top = 0;                                     // the highest consumption or median drawn

    static ConsumptionSeries of(const ConsumptionRow& row);
};

} // namespace epta
