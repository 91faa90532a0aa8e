#pragma once

#include "FuelSupply.h"
#include "LocalMoments.h"
#include "RangeMedian.h"

#include <QHash>
#include <QSet>
#include <span>
#include <vector>

namespace epta {

// The supplies the consumption rules weigh a supply against: each plate's, in time order, whatever order
// they were given in; and the unit prices each station charged for each product.
//
// Supplies are taken in as given and put in time order when next asked for, so that reading a long history
// costs one sort rather than one insertion each; the medians of a station's prices come from an index built
// once its prices stop changing between two questions. The asking methods are const but may do that
// deferred work: one history is not asked from two threads at once.
class FuelHistory {
public:
    // Keeps `supply`, its `msecs` filled from its moment unless given (and then taken as its moment's). Of
    // two supplies with one key only one is kept: the one of the oldest import (the lower source), or the
    // first given. Of supplies at the same moment, the one given first comes first.
    void add(const FuelSupply& supply);

    // Every plate's supplies, oldest first.
    const QHash<QString, std::vector<FuelSupply>>& byPlate() const;
    // The plate's supplies strictly before `moment` (ms since the epoch, as FuelSupply::msecsOf), oldest
    // first.
    std::span<const FuelSupply> plateBefore(const QString& plate, qint64 moment) const;
    std::span<const FuelSupply> plateBefore(const QString& plate, const QDateTime& moment) const {
        return plateBefore(plate, FuelSupply::msecsOf(moment));
    }
    // The unit prices of `supply`'s product at its company's station from `from` (inclusive) to `to`
    // (exclusive), in time order.
    std::vector<double> stationPrices(const FuelSupply& supply, const QDateTime& from,
                                      const QDateTime& to) const;
    // How many of those prices there are (ms since the epoch), and their median (FuelWarnings::median's) when
    // there is any.
    struct PriceMedian {
        std::size_t count = 0;
        double median = 0;
    };
    PriceMedian stationPriceMedian(const FuelSupply& supply, qint64 from, qint64 to) const;

    // A moment in ms since the epoch as the history keeps them (FuelSupply::msecsOf's value), and the same
    // clock time `days` days earlier.
    qint64 msecsOf(const QDateTime& moment) const { return m_clock.msecs(moment); }
    qint64 daysBefore(const QDateTime& moment, int days) const { return m_clock.daysBefore(moment, days); }

private:
    struct StationKey {
        std::optional<double> company, station;
        QString product;
        bool operator==(const StationKey&) const = default;
        friend size_t qHash(const StationKey& key, size_t seed) {
            return qHashMulti(seed, key.company.has_value(), key.company.value_or(0), key.station.has_value(),
                              key.station.value_or(0), key.product);
        }
    };
    static StationKey stationKey(const FuelSupply& supply);
    struct Price {
        qint64 when = 0; // ms since the epoch
        double unitPrice = 0;
        QString key;
        double source = 0;
    };
    struct Station {
        std::vector<Price> prices;
        std::size_t sorted = 0;
        bool replaced = false; // holds a price whose supply an older import's copy replaced
        // Every change counts; the index answers for the version it was built at.
        std::size_t version = 0;
        std::size_t askedAt = std::size_t(-1);
        std::size_t indexedAt = std::size_t(-1);
        RangeMedian index;
    };
    // The supply kept for a key, and where to find it when an older import's copy replaces it.
    struct Kept {
        double source = 0;
        QString plate;
        QString product;
    };
    // Whether a supply or price of `source` given under `key` was replaced by an older import's copy.
    bool replaced(const QString& key, double source) const;
    // Puts the plate's supplies given since it was last in order into their places, and lets go of those an
    // older import's copy replaced since.
    void putInOrder(const QString& plate) const;
    void putInOrder(Station& station) const;
    const Station* station(const FuelSupply& supply) const;

    QHash<QString, Kept> m_byKey;
    mutable QHash<QString, std::vector<FuelSupply>> m_byPlate;
    // The plates whose latest supplies are not in time order yet: how many of the first ones are.
    mutable QHash<QString, std::size_t> m_inOrder;
    // The plates holding a supply an older import's copy replaced: it goes when the plate is next put in
    // order, one pass for all, rather than each being looked for as it is replaced.
    mutable QSet<QString> m_replaced;
    mutable QHash<StationKey, Station> m_stations;
    mutable LocalMoments m_clock;
};

} // namespace epta
