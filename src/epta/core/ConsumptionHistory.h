#pragma once

#include "FuelHistory.h"
#include "FuelWarnings.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace epta {

// What the consumption report of a company's period weighs, read in a few statements whatever the number of
// plates: every supply of the imports that are not cancelled from a month before the period to its end (the
// stations' prices, and the plates' supplies up to the period), and, for each plate the company supplied in
// the period, its latest supplies before that month.
class ConsumptionHistory {
public:
    static ConsumptionHistory read(int company, const QDateTime& from, const QDateTime& to);

    const FuelHistory& history() const { return m_history; }
    // The name of an ERP material some EPTA product maps to (empty when unknown).
    QString materialName(qint64 material) const { return m_materialNames.value(material); }
    // The ERP material an EPTA product maps to, 0 for none.
    qint64 materialOf(const QString& product) const { return m_materials.value(product.trimmed()); }

    // How many of a plate's supplies before the month ahead of the period are read: enough for each rule's
    // history when a plate takes two materials in turn.
    static constexpr int kPlateHistory = 2 * FuelWarnings::kQuantitySupplies;
    // When no more plates than this still lack their history, each is read on its own rather than going
    // further back for all of them: a vehicle supplied once a season must not make every report read years.
    static constexpr int kFewPlates = 8;

private:
    ConsumptionHistory() = default;
    void readMapping();

    QHash<QString, qint64> m_materials; // EPTA product code -> ERP material
    QHash<qint64, QString> m_materialNames;
    FuelHistory m_history;
};

} // namespace epta
