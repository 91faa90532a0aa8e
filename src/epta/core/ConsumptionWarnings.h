#pragma once

#include "FuelHistory.h"
#include "FuelWarnings.h"
#include "ProductMaterials.h"
#include "SupplyFacts.h"
#include "WarningsReach.h"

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

    // Reads what the lines from `from` to `to` of `plates` need of the other imports: every supply from a
    // month before `from` to `to` (the stations' prices, and the plates' supplies up to the period), and each
    // plate's latest supplies before that month, as far back as the warnings of this import's lines of the
    // plate noted in the period look (so the lines are noted first).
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
    // Whether what `supply` needs was read: the period up to it, and its plate's latest supplies before that
    // period as far back as its warnings look.
    bool ready(const FuelSupply& supply) const;
    // prepare(), `also` weighed with the lines noted.
    void prepare(const QDateTime& from, const QDateTime& to, const QSet<QString>& plates,
                 const std::function<void(const platform::db::Query&)>& alsoRead, const FuelSupply* also);

    double m_importId;
    ProductMaterials m_products;
    Periods m_periods;
    // What was read of each plate's supplies before a period: up to when, and for which warnings (none: as
    // far back as is ever read).
    struct PlateRead {
        qint64 before = 0;
        std::optional<WarningsReach> reach;
    };
    QHash<QString, PlateRead> m_plates;
    FuelHistory m_history;
    LocalMoments m_clock;
};

} // namespace epta
