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
    // Keeps `supply`. Of two supplies with one key only one is kept: the one of the oldest import (the lower
    // source), or the first given.
    void add(const FuelSupply& supply);

    // Every plate's supplies, oldest first.
    const QHash<QString, std::vector<FuelSupply>>& byPlate() const { return m_byPlate; }
    // The plate's supplies strictly before `moment`, oldest first.
    std::span<const FuelSupply> plateBefore(const QString& plate, const QDateTime& moment) const;
    // The unit prices of `product` at the company's station from `from` (inclusive) to `to` (exclusive).
    std::vector<double> stationPrices(const FuelSupply& supply, const QDateTime& from,
                                      const QDateTime& to) const;

private:
    struct Price {
        qint64 when = 0; // ms since the epoch
        double unitPrice = 0;
        QString key;
    };
    static QString stationKey(const FuelSupply& supply);
    void remove(const FuelSupply& supply);

    QHash<QString, FuelSupply> m_byKey; // the supply kept for each key
    QHash<QString, std::vector<FuelSupply>> m_byPlate;
    QHash<QString, std::vector<Price>> m_byStation;
};

} // namespace epta
