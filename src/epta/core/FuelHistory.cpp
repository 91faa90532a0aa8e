#include "FuelHistory.h"

#include <algorithm>
#include <cmath>

namespace epta {

namespace {

bool earlier(const FuelSupply& a, const FuelSupply& b) {
    return *a.msecs < *b.msecs;
}

} // namespace

FuelHistory::StationKey FuelHistory::stationKey(const FuelSupply& supply) {
    return {supply.company, supply.station, supply.product};
}

void FuelHistory::add(const FuelSupply& given) {
    if (!given.key.isEmpty()) {
        const auto kept = m_byKey.find(given.key);
        if (kept != m_byKey.end()) {
            if (kept->source <= given.source)
                return;
            // The newer import's copy goes when its plate and station are next put in order. Its station is
            // this one's but for the product: a key names the company and the station.
            m_replaced.insert(kept->plate);
            if (const auto station = m_stations.find({given.company, given.station, kept->product});
                station != m_stations.end())
                station->replaced = true;
            *kept = {given.source, given.plate, given.product};
        } else {
            m_byKey.insert(given.key, {given.source, given.plate, given.product});
        }
    }
    FuelSupply supply = given;
    if (!supply.msecs)
        supply.msecs = m_clock.msecs(supply.moment);

    // Appended; the order given decides between equal moments when the plate is next put in order.
    std::vector<FuelSupply>& plate = m_byPlate[supply.plate];
    if (!plate.empty() && *supply.msecs < *plate.back().msecs && !m_inOrder.contains(supply.plate))
        m_inOrder.insert(supply.plate, plate.size());
    plate.push_back(supply);

    if (!supply.station || supply.unitPrice <= 0 || !std::isfinite(supply.unitPrice) ||
        !supply.moment.isValid())
        return;
    Station& station = m_stations[stationKey(supply)];
    if (station.sorted == station.prices.size() &&
        (station.prices.empty() || station.prices.back().when <= *supply.msecs))
        ++station.sorted;
    station.prices.push_back({*supply.msecs, supply.unitPrice, supply.key, supply.source});
    ++station.version;
}

bool FuelHistory::replaced(const QString& key, double source) const {
    if (key.isEmpty())
        return false;
    const auto kept = m_byKey.constFind(key);
    return kept != m_byKey.constEnd() && kept->source != source;
}

void FuelHistory::putInOrder(const QString& plate) const {
    const auto unsorted = m_inOrder.find(plate);
    if (unsorted != m_inOrder.end()) {
        std::vector<FuelSupply>& supplies = m_byPlate[plate];
        const auto middle = supplies.begin() + std::ptrdiff_t(*unsorted);
        // Both sorts keep equals in the order given, and the merge puts the earlier given ones first.
        std::stable_sort(middle, supplies.end(), earlier);
        std::inplace_merge(supplies.begin(), middle, supplies.end(), earlier);
        m_inOrder.erase(unsorted);
    }
    if (m_replaced.remove(plate))
        std::erase_if(m_byPlate[plate], [this](const FuelSupply& s) { return replaced(s.key, s.source); });
}

void FuelHistory::putInOrder(Station& station) const {
    if (station.replaced) {
        // Letting go keeps the others' order: as many of the first ones as were in order still are.
        std::size_t sorted = 0;
        for (std::size_t i = 0; i < station.sorted; ++i)
            sorted += !replaced(station.prices[i].key, station.prices[i].source);
        std::erase_if(station.prices, [this](const Price& p) { return replaced(p.key, p.source); });
        station.sorted = sorted;
        station.replaced = false;
        ++station.version;
    }
    if (station.sorted == station.prices.size())
        return;
    const auto byWhen = [](const Price& a, const Price& b) { return a.when < b.when; };
    const auto middle = station.prices.begin() + std::ptrdiff_t(station.sorted);
    std::stable_sort(middle, station.prices.end(), byWhen);
    std::inplace_merge(station.prices.begin(), middle, station.prices.end(), byWhen);
    station.sorted = station.prices.size();
}

const QHash<QString, std::vector<FuelSupply>>& FuelHistory::byPlate() const {
    // Each plate copied out first: putting it in order takes it out of the table it is found in.
    while (!m_inOrder.isEmpty())
        putInOrder(QString(m_inOrder.begin().key()));
    while (!m_replaced.isEmpty())
        putInOrder(QString(*m_replaced.begin()));
    return m_byPlate;
}

std::span<const FuelSupply> FuelHistory::plateBefore(const QString& plate, qint64 moment) const {
    const auto found = m_byPlate.constFind(plate);
    if (found == m_byPlate.constEnd())
        return {};
    putInOrder(plate);
    const std::vector<FuelSupply>& supplies = *found;
    const auto end = std::lower_bound(supplies.begin(), supplies.end(), moment,
                                      [](const FuelSupply& s, qint64 m) { return *s.msecs < m; });
    return {supplies.data(), std::size_t(end - supplies.begin())};
}

const FuelHistory::Station* FuelHistory::station(const FuelSupply& supply) const {
    const auto found = m_stations.find(stationKey(supply));
    if (found == m_stations.end())
        return nullptr;
    putInOrder(*found);
    return &*found;
}

std::vector<double> FuelHistory::stationPrices(const FuelSupply& supply, const QDateTime& from,
                                               const QDateTime& to) const {
    std::vector<double> result;
    const Station* found = station(supply);
    if (!found)
        return result;
    const qint64 first = from.toMSecsSinceEpoch();
    const qint64 last = to.toMSecsSinceEpoch();
    auto it = std::lower_bound(found->prices.begin(), found->prices.end(), first,
                               [](const Price& p, qint64 when) { return p.when < when; });
    for (; it != found->prices.end() && it->when < last; ++it)
        result.push_back(it->unitPrice);
    return result;
}

FuelHistory::PriceMedian FuelHistory::stationPriceMedian(const FuelSupply& supply, qint64 from,
                                                         qint64 to) const {
    const auto found = m_stations.find(stationKey(supply));
    if (found == m_stations.end())
        return {};
    Station& s = *found;
    putInOrder(s);
    const auto byWhen = [](const Price& p, qint64 when) { return p.when < when; };
    const std::size_t first =
        std::size_t(std::lower_bound(s.prices.begin(), s.prices.end(), from, byWhen) - s.prices.begin());
    const std::size_t last =
        std::max(first, std::size_t(std::lower_bound(s.prices.begin(), s.prices.end(), to, byWhen) -
                                    s.prices.begin()));
    if (first == last)
        return {};
    // The index pays once the prices settle: asked twice with no price given in between. A load that
    // gives a supply, then asks about it, then gives the next, takes the median of the few it needs.
    if (s.indexedAt != s.version && s.askedAt == s.version) {
        std::vector<double> values;
        values.reserve(s.prices.size());
        for (const Price& p : s.prices)
            values.push_back(p.unitPrice);
        s.index = RangeMedian(values);
        s.indexedAt = s.version;
    }
    s.askedAt = s.version;
    if (s.indexedAt == s.version)
        return {last - first, s.index.median(first, last)};
    std::vector<double> values;
    values.reserve(last - first);
    for (std::size_t i = first; i < last; ++i)
        values.push_back(s.prices[i].unitPrice);
    return {last - first, RangeMedian::of(std::move(values))};
}

} // namespace epta
