#include "ConsumptionWarnings.h"

#include "DateBounds.h"
#include "EarlierSupplies.h"
#include "EptaStatements.h"
#include "FuelWarnings.h"
#include "platform/db/Query.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace epta {

using platform::db::Query;

namespace {

// A stored line of another import, for the rules: what tells it apart when it has no identity.
QString itemKey(qint64 item) {
    return QStringLiteral("item %1").arg(item);
}

} // namespace

ConsumptionWarnings::ConsumptionWarnings(double importId)
    : m_importId(importId), m_products(ProductMaterials::read()) {}

QString ConsumptionWarnings::materialName(qint64 material) const {
    return m_products.nameOf(material);
}

void ConsumptionWarnings::addRows(const Query& rows) {
    const SupplyFactsReader facts(rows);
    const int import = rows.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).index();
    for (int row = 0; row < rows.recordCount(); ++row) {
        const SupplyFacts supply = facts.at(row);
        addKeyed(
            supply, [&supply] { return itemKey(supply.item); }, rows.valueAt(row, import).toDouble());
    }
}

void ConsumptionWarnings::Periods::add(qint64 from, qint64 to) {
    // Merged with every interval it touches.
    auto it = m_intervals.upper_bound(from);
    if (it != m_intervals.begin() && std::prev(it)->second >= from)
        --it;
    while (it != m_intervals.end() && it->first <= to) {
        from = std::min(from, it->first);
        to = std::max(to, it->second);
        it = m_intervals.erase(it);
    }
    m_intervals.emplace(from, to);
}

std::optional<std::pair<qint64, qint64>> ConsumptionWarnings::Periods::holding(qint64 when) const {
    auto it = m_intervals.upper_bound(when);
    if (it == m_intervals.begin())
        return std::nullopt;
    --it;
    if (it->second < when)
        return std::nullopt;
    return *it;
}

bool ConsumptionWarnings::ready(const FuelSupply& supply) const {
    const auto period = m_periods.holding(supply.when());
    const auto read = m_plates.constFind(supply.plate);
    if (!period || read == m_plates.constEnd() || read->before < period->first)
        return false;
    if (!read->reach)
        return true;
    WarningsReach needs;
    needs.weigh(supply);
    return read->reach->covers(needs);
}

void ConsumptionWarnings::prepare(const QDateTime& from, const QDateTime& to, const QSet<QString>& plates,
                                  const std::function<void(const Query&)>& alsoRead) {
    prepare(from, to, plates, alsoRead, nullptr);
}

void ConsumptionWarnings::prepare(const QDateTime& from, const QDateTime& to, const QSet<QString>& plates,
                                  const std::function<void(const Query&)>& alsoRead, const FuelSupply* also) {
    if (!from.isValid() || !to.isValid())
        return;
    // The month before the period too: the stations' prices, and the plates' supplies up to the period.
    const QDateTime first = from.addDays(-FuelWarnings::kPriceDays);
    const auto known = m_periods.holding(first.toMSecsSinceEpoch());
    if (!known || known->second < to.toMSecsSinceEpoch()) {
        Query period;
        period.setName(QStringLiteral("qryAbastecimentosParaConsumo"));
        period.sql().setLines(EptaStatements::abastecimentosParaConsumo());
        period.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(m_importId);
        period.paramByName(QStringLiteral("DATA_DE")).setAsDateTime(DateBounds::sameMomentFrom(first));
        period.paramByName(QStringLiteral("DATA_ATE")).setAsDateTime(DateBounds::sameMomentTo(to));
        period.open();
        addRows(period);
        if (alsoRead)
            alsoRead(period);
        m_periods.add(first.toMSecsSinceEpoch(), to.toMSecsSinceEpoch());
    }

    // Each plate's latest supplies before the period read, all plates together, where they were not read up
    // to its start for what its lines weigh. What was read from there on is all of the plate's.
    const qint64 start = m_periods.holding(first.toMSecsSinceEpoch())->first;
    const qint64 weighedFrom = from.toMSecsSinceEpoch();
    const qint64 weighedTo = to.toMSecsSinceEpoch();
    EarlierSupplies reader(m_products, m_importId, m_clock);
    QHash<QString, WarningsReach> wanted;
    for (const QString& plate : plates) {
        if (plate.isEmpty())
            continue;
        WarningsReach needs;
        for (const FuelSupply& s : m_history.plateBefore(plate, std::numeric_limits<qint64>::max()))
            if (s.source == m_importId && *s.msecs >= weighedFrom && *s.msecs <= weighedTo)
                needs.weigh(s);
        if (also && also->plate == plate)
            needs.weigh(*also);
        // Read before a moment from which on everything was read (the period holds it): what was read holds
        // on up to the period, unless these lines weigh more than it was read for.
        const auto read = m_plates.constFind(plate);
        const bool upToThePeriod = read != m_plates.constEnd() && read->before >= start;
        if (upToThePeriod && (!read->reach || read->reach->covers(needs)))
            continue;
        if (upToThePeriod)
            needs.include(*read->reach); // what it was read for stays weighed
        // From the start on, the plate's supplies read, the latest first.
        std::vector<const FuelSupply*> recent;
        const std::span<const FuelSupply> before = m_history.plateBefore(plate, weighedFrom);
        for (auto it = before.rbegin(); it != before.rend() && *it->msecs >= start; ++it)
            recent.push_back(&*it);
        reader.want(plate, needs, std::move(recent));
        wanted.insert(plate, needs);
    }
    if (wanted.isEmpty())
        return;
    // Everyone's supplies a day over the month before the period, the other imports' as read.
    const qint64 monthFrom = first.toMSecsSinceEpoch();
    std::size_t month = 0;
    for (const std::vector<FuelSupply>& supplies : m_history.byPlate()) {
        const auto byWhen = [](const FuelSupply& s, qint64 when) { return *s.msecs < when; };
        for (auto it = std::lower_bound(supplies.begin(), supplies.end(), monthFrom, byWhen);
             it != supplies.end() && *it->msecs < weighedFrom; ++it)
            month += it->source != m_importId;
    }
    reader.knowPace(double(month) / FuelWarnings::kPriceDays);
    const QDateTime boundary = DateBounds::sameMomentFrom(QDateTime::fromMSecsSinceEpoch(start));
    const QHash<QString, std::vector<FuelSupply>> earlier = reader.before(boundary);
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const std::vector<FuelSupply>& supplies = earlier.value(it.key());
        for (const FuelSupply& supply : supplies)
            m_history.add(supply);
        // Read as far as is ever read, or only as far as these warnings look.
        const bool whole = int(supplies.size()) >= EarlierSupplies::kPlateHistory;
        m_plates.insert(it.key(), {start, whole ? std::nullopt : std::optional<WarningsReach>(it.value())});
    }
}

void ConsumptionWarnings::add(const SupplyFacts& line, const QString& place) {
    add(line, place, m_importId);
}

void ConsumptionWarnings::addLine(const SupplyFacts& line, int number) {
    addKeyed(
        line, [number] { return QStringLiteral("line %1").arg(number); }, m_importId);
}

void ConsumptionWarnings::add(const SupplyFacts& line, const QString& place, double import) {
    addKeyed(
        line, [&place] { return place; }, import);
}

template <typename Place>
void ConsumptionWarnings::addKeyed(const SupplyFacts& line, const Place& place, double import) {
    if (line.plate.isEmpty() || !line.moment.isValid())
        return;
    const QString identity = line.identity();
    m_history.add(m_products.supplyOf(line, identity.isEmpty() ? place() : identity, import));
}

QStringList ConsumptionWarnings::check(const SupplyFacts& line) {
    if (line.plate.isEmpty() || !line.moment.isValid())
        return {};
    FuelSupply supply = m_products.supplyOf(line, {}, m_importId);
    // Once, for both the reading and the rules, by the history's clock: it knows the days of the lines noted.
    supply.msecs = m_history.msecsOf(supply.moment);
    if (!ready(supply))
        prepare(line.moment, line.moment, {line.plate}, {}, &supply);
    return FuelWarnings::check(supply, m_history, m_products.nameOf(supply.material));
}

} // namespace epta
