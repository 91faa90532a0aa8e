#include "ConsumptionWarnings.h"

#include "DateBounds.h"
#include "EptaStatements.h"
#include "FuelWarnings.h"
#include "platform/db/JulianDay.h"
#include "platform/db/Query.h"

#include <algorithm>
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

bool ConsumptionWarnings::ready(const QString& plate, const QDateTime& moment) const {
    const auto period = m_periods.holding(moment.toMSecsSinceEpoch());
    const auto readBefore = m_plateReadBefore.constFind(plate);
    return period && readBefore != m_plateReadBefore.constEnd() && *readBefore >= period->first;
}

void ConsumptionWarnings::prepare(const QDateTime& from, const QDateTime& to, const QSet<QString>& plates,
                                  const std::function<void(const Query&)>& alsoRead) {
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
    // Each plate's latest supplies before the period read, where they were not read up to its start.
    const qint64 start = m_periods.holding(first.toMSecsSinceEpoch())->first;
    for (const QString& plate : plates) {
        const auto readBefore = m_plateReadBefore.constFind(plate);
        if (!plate.isEmpty() && (readBefore == m_plateReadBefore.constEnd() || *readBefore < start))
            readPlate(plate, start);
    }
}

void ConsumptionWarnings::readPlate(const QString& plate, qint64 before) {
    // The plate's supplies are read backwards in stretches of time, each one wider than the one before, until
    // they hold enough or nothing older is stored: however long the plate's history, about as many are read
    // as the rules weigh. Of what was read only the latest are kept, so what the rules see does not depend on
    // how wide the stretches came out.
    struct Read {
        SupplyFacts supply;
        double import = 0;
    };
    std::vector<Read> read;
    Query stretch;
    stretch.setName(QStringLiteral("qryAbastecimentosAnterioresDaPlaca"));
    stretch.sql().setLines(EptaStatements::abastecimentosAnterioresDaPlaca());
    QDateTime end = DateBounds::sameMomentFrom(QDateTime::fromMSecsSinceEpoch(before));
    std::optional<QDateTime> first; // the plate's first stored supply, read once a stretch falls short
    qint64 days = kFirstStretchDays;
    while (true) {
        const QDateTime start = end.addDays(-days);
        stretch.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(m_importId);
        stretch.paramByName(QStringLiteral("PLACA")).setAsString(plate);
        stretch.paramByName(QStringLiteral("DATA_DESDE")).setAsDateTime(start);
        stretch.paramByName(QStringLiteral("DATA_ABASTECIMENTO_DE")).setAsDateTime(end);
        stretch.open();
        const SupplyFactsReader facts(stretch);
        const int import = stretch.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).index();
        for (int row = 0; row < stretch.recordCount(); ++row)
            read.push_back({facts.at(row), stretch.valueAt(row, import).toDouble()});
        stretch.close();
        if (read.size() >= std::size_t(kPlateHistory))
            break;
        if (!first)
            first = firstSupplyOf(plate);
        if (!first->isValid() || *first >= start)
            break;
        end = start;
        days *= kStretchGrowth;
    }
    // The latest first; of supplies of one moment the order read decides, as the engine would.
    const auto latest = [](const Read& a, const Read& b) { return a.supply.moment > b.supply.moment; };
    std::stable_sort(read.begin(), read.end(), latest);
    if (read.size() > std::size_t(kPlateHistory))
        read.resize(std::size_t(kPlateHistory));
    for (const Read& r : read)
        addKeyed(
            r.supply, [&r] { return itemKey(r.supply.item); }, r.import);
    m_plateReadBefore.insert(plate, before);
}

QDateTime ConsumptionWarnings::firstSupplyOf(const QString& plate) const {
    Query first;
    first.setName(QStringLiteral("qryPrimeiroAbastecimentoDaPlaca"));
    first.sql().setLines(EptaStatements::primeiroAbastecimentoDaPlaca());
    first.paramByName(QStringLiteral("PLACA")).setAsString(plate);
    first.open();
    const platform::db::Field& moment = first.fieldByName(QStringLiteral("DATA_ABASTECIMENTO"));
    if (first.isEmpty() || moment.isNull())
        return {};
    // An aggregate of a date comes back as the stored day number where the driver cannot tell its type.
    const QVariant value = moment.value();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    bool isNumber = false;
    const double day = value.toDouble(&isNumber);
    return isNumber ? platform::db::fromJulianDay(day) : moment.asDateTime();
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
    if (!ready(line.plate, line.moment))
        prepare(line.moment, line.moment, {line.plate});
    const FuelSupply supply = m_products.supplyOf(line, {}, m_importId);
    return FuelWarnings::check(supply, m_history, m_products.nameOf(supply.material));
}

} // namespace epta
