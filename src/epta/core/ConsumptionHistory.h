#pragma once

#include "EarlierSupplies.h"
#include "FuelHistory.h"
#include "FuelWarnings.h"
#include "ProductMaterials.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace epta {

// What the consumption report of a company's period weighs, read in a few statements whatever the number of
// plates: every supply of the imports that are not cancelled from a month before the period to its end (the
// stations' prices, and the plates' supplies up to the period), and, for each plate the company supplied in
// the period, its latest supplies before that month, as far back as the warnings of its supplies in the
// period look (at most kPlateHistory).
class ConsumptionHistory {
public:
    static ConsumptionHistory read(int company, const QDateTime& from, const QDateTime& to);

    const FuelHistory& history() const { return m_history; }
    // The name of an ERP material some EPTA product maps to (empty when unknown).
    QString materialName(qint64 material) const { return m_products.nameOf(material); }

    // The most of a plate's supplies before the month ahead of the period kept, where its warnings would look
    // further (WarningsReach): as many as the load keeps of a plate's history.
    static constexpr int kPlateHistory = EarlierSupplies::kPlateHistory;
    // When no more plates than this still lack their history, each is read on its own.
    static constexpr int kFewPlates = EarlierSupplies::kFewPlates;

private:
    ConsumptionHistory() = default;

    ProductMaterials m_products;
    FuelHistory m_history;
};

} // namespace epta
