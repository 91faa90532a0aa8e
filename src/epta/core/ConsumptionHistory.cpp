#include "ConsumptionHistory.h"

#include "DateBounds.h"
#include "EarlierSupplies.h"

#include <algorithm>

namespace epta {

ConsumptionHistory ConsumptionHistory::read(int company, const QDateTime& from, const QDateTime& to) {
    ConsumptionHistory result;
    if (!from.isValid() || !to.isValid())
        return result;
    result.m_products = ProductMaterials::read();
    LocalMoments clock;
    EarlierSupplies reader(result.m_products, EarlierSupplies::kNoImport, clock);
    // The month before the period: the stations' prices, and the plates' supplies up to the period.
    const QDateTime boundary = DateBounds::sameMomentFrom(from.addDays(-FuelWarnings::kPriceDays));
    const std::vector<FuelSupply> window = reader.period(boundary, DateBounds::sameMomentTo(to));

    // The plates whose supplies make rows, with how far back their warnings look, and each one's supplies
    // of the month before the period, the latest first.
    const qint64 first = from.toMSecsSinceEpoch();
    const qint64 last = to.toMSecsSinceEpoch();
    QHash<QString, WarningsReach> reaches;
    for (const FuelSupply& s : window)
        if (*s.msecs >= first && *s.msecs <= last && s.company.value_or(-1) == company && s.material != 0)
            reaches[s.plate].weigh(s);
    QHash<QString, std::vector<const FuelSupply*>> recent;
    std::size_t month = 0;
    for (const FuelSupply& s : window)
        if (*s.msecs < first) {
            ++month;
            if (reaches.contains(s.plate))
                recent[s.plate].push_back(&s);
        }
    reader.knowPace(double(month) / FuelWarnings::kPriceDays);
    for (auto it = reaches.cbegin(); it != reaches.cend(); ++it) {
        std::vector<const FuelSupply*> latestFirst = recent.value(it.key());
        std::stable_sort(latestFirst.begin(), latestFirst.end(),
                         [](const FuelSupply* a, const FuelSupply* b) { return *a->msecs > *b->msecs; });
        reader.want(it.key(), it.value(), std::move(latestFirst));
    }
    const QHash<QString, std::vector<FuelSupply>> earlier = reader.before(boundary);

    for (const FuelSupply& supply : window)
        result.m_history.add(supply);
    for (const std::vector<FuelSupply>& supplies : earlier)
        for (const FuelSupply& supply : supplies)
            result.m_history.add(supply);
    return result;
}

} // namespace epta
