#include "FuelHistory.h"

#include <algorithm>

namespace epta {

namespace {

QString number(const std::optional<double>& value) {
    return value ? QString::number(*value, 'g', 17) : QString();
}

} // namespace

QString FuelHistory::stationKey(const FuelSupply& supply) {
    return number(supply.company) + QLatin1Char('|') + number(supply.station) + QLatin1Char('|') +
           supply.product;
}

void FuelHistory::add(const FuelSupply& supply) {
    if (!supply.key.isEmpty()) {
        const auto kept = m_byKey.constFind(supply.key);
        if (kept != m_byKey.constEnd()) {
            if (kept->source <= supply.source)
                return;
            remove(*kept);
        }
        m_byKey.insert(supply.key, supply);
    }
    // A supply at the same moment as others goes after them: the order given decides between equals.
    std::vector<FuelSupply>& plate = m_byPlate[supply.plate];
    const auto at =
        std::upper_bound(plate.begin(), plate.end(), supply.moment,
                         [](const QDateTime& moment, const FuelSupply& s) { return moment < s.moment; });
    plate.insert(at, supply);

    if (!supply.station || supply.unitPrice <= 0 || !supply.moment.isValid())
        return;
    std::vector<Price>& prices = m_byStation[stationKey(supply)];
    const Price price{supply.moment.toMSecsSinceEpoch(), supply.unitPrice, supply.key};
    const auto priceAt = std::upper_bound(prices.begin(), prices.end(), price.when,
                                          [](qint64 when, const Price& p) { return when < p.when; });
    prices.insert(priceAt, price);
}

void FuelHistory::remove(const FuelSupply& supply) {
    std::vector<FuelSupply>& plate = m_byPlate[supply.plate];
    const auto sameMoment =
        std::equal_range(plate.begin(), plate.end(), supply,
                         [](const FuelSupply& a, const FuelSupply& b) { return a.moment < b.moment; });
    const auto found = std::find_if(sameMoment.first, sameMoment.second,
                                    [&](const FuelSupply& s) { return s.key == supply.key; });
    if (found != sameMoment.second)
        plate.erase(found);
    const auto station = m_byStation.find(stationKey(supply));
    if (station == m_byStation.end())
        return;
    const qint64 when = supply.moment.toMSecsSinceEpoch();
    std::vector<Price>& prices = *station;
    const auto price = std::find_if(prices.begin(), prices.end(),
                                    [&](const Price& p) { return p.when == when && p.key == supply.key; });
    if (price != prices.end())
        prices.erase(price);
}

std::span<const FuelSupply> FuelHistory::plateBefore(const QString& plate, const QDateTime& moment) const {
    const auto found = m_byPlate.constFind(plate);
    if (found == m_byPlate.constEnd())
        return {};
    const std::vector<FuelSupply>& supplies = *found;
    const auto end = std::lower_bound(supplies.begin(), supplies.end(), moment,
                                      [](const FuelSupply& s, const QDateTime& m) { return s.moment < m; });
    return {supplies.data(), std::size_t(end - supplies.begin())};
}

std::vector<double> FuelHistory::stationPrices(const FuelSupply& supply, const QDateTime& from,
                                               const QDateTime& to) const {
    std::vector<double> result;
    const auto found = m_byStation.constFind(stationKey(supply));
    if (found == m_byStation.constEnd())
        return result;
    const std::vector<Price>& prices = *found;
    const qint64 first = from.toMSecsSinceEpoch();
    const qint64 last = to.toMSecsSinceEpoch();
    auto it = std::lower_bound(prices.begin(), prices.end(), first,
                               [](const Price& p, qint64 when) { return p.when < when; });
    for (; it != prices.end() && it->when < last; ++it)
        result.push_back(it->unitPrice);
    return result;
}

} // namespace epta
