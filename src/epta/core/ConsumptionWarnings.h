#pragma once

#include "FuelHistory.h"
#include "FuelWarnings.h"
#include "ProductMaterials.h"
#include "SupplyFacts.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

namespace epta {

// The consumption rules (FuelWarnings) on an import's lines: each line becomes a supply of its plate's
// ERP material (through the product mapping), weighed against the import's other lines and the supplies of
// the imports that are not cancelled, whatever the order of the lines.
class ConsumptionWarnings {
public:
    explicit ConsumptionWarnings(double importId);

    // Reads what the lines from `from` to `to` of `plates` need of the other imports: each plate's latest
    // supplies before `from`, and every supply from a month before `from` to `to` (the stations' prices).
    // When that month and period are read (they may have been before), `alsoRead` is handed their rows
    // (abastecimentosParaConsumo), so that a caller needing the period's supplies does not read them again.
    void prepare(const QDateTime& from, const QDateTime& to, const QSet<QString>& plates,
                 const std::function<void(const platform::db::Query&)>& alsoRead = {});
    // Takes note of a line of this import (`place` tells it apart when it has no identity: its line).
    void add(const SupplyFacts& line, const QString& place);
    // Takes note of line `number` (from 1) of this import.
    void addLine(const SupplyFacts& line, int number);
    // The line's warnings against everything noted before its moment. A line outside what was prepared
    // reads what it needs on its own.
    QStringList check(const SupplyFacts& line);

    // What was noted, and the name of a material (empty when unknown).
    const FuelHistory& history() const { return m_history; }
    QString materialName(qint64 material) const;

    // How many of a plate's supplies before a period are read: enough for each rule's history when a plate
    // takes two materials in turn.
    static constexpr int kPlateHistory = 2 * FuelWarnings::kQuantitySupplies;

private:
    // Takes note of a supply of `import`. A supply imported twice (the same identity) counts once, as it
    // stands in the oldest import.
    void add(const SupplyFacts& line, const QString& place, double import);
    // The same, with what tells the supply apart: its identity, or `place()` when it has none (made only
    // then: every line of a load is noted).
    template <typename Place> void addKeyed(const SupplyFacts& line, const Place& place, double import);
    void addRows(const platform::db::Query& rows);

    // The periods whose supplies were read, as disjoint intervals of ms since the epoch (start -> end).
    class Periods {
    public:
        void add(qint64 from, qint64 to);
        // The interval holding `when`, if any.
        std::optional<std::pair<qint64, qint64>> holding(qint64 when) const;

    private:
        std::map<qint64, qint64> m_intervals;
    };
    // Whether what a line of `plate` at `moment` needs was read: the period up to it, and the plate's latest
    // supplies before that period.
    bool ready(const QString& plate, const QDateTime& moment) const;
    // Reads the plate's latest supplies (kPlateHistory) in the other imports before `before`.
    void readPlate(const QString& plate, qint64 before);
    // The moment of the plate's first supply in any import; invalid when it has none.
    QDateTime firstSupplyOf(const QString& plate) const;
    // The first stretch of time a plate's supplies are read in, in days, and how many times wider each next
    // one is: a vehicle supplied every day or two holds its latest supplies in one or two stretches.
    static constexpr qint64 kFirstStretchDays = 90;
    static constexpr qint64 kStretchGrowth = 4;

    double m_importId;
    ProductMaterials m_products;
    Periods m_periods;
    QHash<QString, qint64> m_plateReadBefore; // plate -> the moment its latest supplies were read before
    FuelHistory m_history;
};

} // namespace epta
