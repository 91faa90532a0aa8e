#pragma once

#include "FuelSupply.h"

#include <QHash>
#include <span>
#include <vector>

namespace epta {

// The supplies the consumption rules weigh a supply against: each plate's, in time order, whatever order
// they were given in; and the unit prices each station charged for each product.
class FuelHistory {
public:
    void add(const FuelSupply& supply);

    // The plate's supplies strictly before `moment`, oldest first.
    std::span<const FuelSupply> plateBefore(const QString& plate, const QDateTime& moment) const;
    // The unit prices of `product` at the company's station from `from` (inclusive) to `to` (exclusive).
    std::vector<double> stationPrices(const FuelSupply& supply, const QDateTime& from,
                                      const QDateTime& to) const;

private:
    struct Price {
        qint64 when = 0; // ms since the epoch
        double unitPrice = 0;
    };
    static QString stationKey(const FuelSupply& supply);

    QHash<QString, std::vector<FuelSupply>> m_byPlate;
    QHash<QString, std::vector<Price>> m_byStation;
};

} // namespace epta
