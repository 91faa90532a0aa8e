#include "ConsumptionSeries.h"

#include <algorithm>
#include <map>

namespace epta {

ConsumptionSeries ConsumptionSeries::of(const ConsumptionRow& row) {
    ConsumptionSeries s;
    std::map<QDate, double> perDay;
    for (const ConsumptionPoint& p : row.points) {
        const double x = double(p.moment.toMSecsSinceEpoch());
        perDay[p.moment.date()] += p.litres;
        if (p.consumption) {
            s.consumption.emplace_back(x, *p.consumption);
            s.top = std::max(s.top, *p.consumption);
        }
        // A flagged supply without a consumption (a tank overfilled at the first supply of the period) is
        // still shown, on the median, so that no warning goes unseen.
        if (p.flagged)
            s.flagged.emplace_back(x, p.consumption.value_or(row.median.value_or(0)));
    }
    if (row.median && !row.points.empty()) {
        s.median = {QPointF(double(row.points.front().moment.toMSecsSinceEpoch()), *row.median),
                    QPointF(double(row.points.back().moment.toMSecsSinceEpoch()), *row.median)};
        s.top = std::max(s.top, *row.median);
    }
    s.litresPerDay.assign(perDay.begin(), perDay.end());
    return s;
}

} // namespace epta
