#include "ConsumptionHistory.h"

#include "DateBounds.h"
#include "EptaStatements.h"
#include "SupplyFacts.h"
#include "WarningsReach.h"
#include "platform/db/Query.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace epta {

using platform::db::Query;

namespace {

// No import is left out: the report weighs every import that is not cancelled.
constexpr double kNoImport = -1;
constexpr double kMsPerDay = 24.0 * 3600 * 1000;

struct Row {
    SupplyFacts facts;
    double import = 0;
    qint64 msecs = 0; // the moment's
};

std::vector<Row> rowsOf(Query& query, LocalMoments& clock) {
    query.open();
    const SupplyFactsReader facts(query);
    const int import = query.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).index();
    std::vector<Row> rows;
    rows.reserve(std::size_t(query.recordCount()));
    for (int row = 0; row < query.recordCount(); ++row)
        rows.push_back({facts.at(row), query.valueAt(row, import).toDouble(), 0});
    for (Row& row : rows)
        row.msecs = clock.msecs(row.facts.moment);
    query.close();
    return rows;
}

// Every supply from `from` to `to`, both half a second off a whole second (DateBounds::sameMomentFrom): no
// stored moment falls on either, and stretches that share a bound read no moment twice.
std::vector<Row> readStretch(const QDateTime& from, const QDateTime& to, LocalMoments& clock) {
    Query stretch;
    stretch.setName(QStringLiteral("qryAbastecimentosDoConsumo"));
    stretch.sql().setLines(EptaStatements::abastecimentosDoConsumo());
    stretch.paramByName(QStringLiteral("DATA_DE")).setAsDateTime(from);
    stretch.paramByName(QStringLiteral("DATA_ATE")).setAsDateTime(to);
    return rowsOf(stretch, clock);
}

// The plate's latest `count` supplies from `since` to `before`. A plate read this way is one of the few
// rarely supplied ones, so its whole stretch is read and only the latest are kept.
std::vector<Row> readPlate(const QString& plate, const QDateTime& since, const QDateTime& before, int count,
                           LocalMoments& clock) {
    Query latest;
    latest.setName(QStringLiteral("qryAbastecimentosAnterioresDaPlaca"));
    latest.sql().setLines(EptaStatements::abastecimentosAnterioresDaPlaca());
    latest.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(kNoImport);
    latest.paramByName(QStringLiteral("PLACA")).setAsString(plate);
    latest.paramByName(QStringLiteral("DATA_DESDE")).setAsDateTime(since);
    latest.paramByName(QStringLiteral("DATA_ABASTECIMENTO_DE")).setAsDateTime(before);
    std::vector<Row> rows = rowsOf(latest, clock);
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.msecs > b.msecs; });
    if (rows.size() > std::size_t(count))
        rows.resize(std::size_t(count));
    return rows;
}

// A stored line as a supply; none without a plate or a moment, which no rule weighs.
std::optional<FuelSupply> supplyOf(const Row& row, const ProductMaterials& products) {
    const SupplyFacts& line = row.facts;
    if (line.plate.isEmpty() || !line.moment.isValid())
        return std::nullopt;
    const QString identity = line.identity();
    FuelSupply supply = products.supplyOf(
        line, identity.isEmpty() ? QStringLiteral("item %1").arg(line.item) : identity, row.import);
    supply.msecs = row.msecs;
    return supply;
}

std::vector<FuelSupply> suppliesOf(const std::vector<Row>& rows, const ProductMaterials& products) {
    std::vector<FuelSupply> supplies;
    supplies.reserve(rows.size());
    for (const Row& row : rows)
        if (auto supply = supplyOf(row, products))
            supplies.push_back(std::move(*supply));
    return supplies;
}

// A plate the report weighs supplies of: how far back their warnings look, and its supplies before the
// period, the latest first: those of the month before it (all of them are kept), then the earlier ones read
// so far.
struct Plate {
    WarningsReach reach;
    std::vector<const FuelSupply*> recent;
    std::vector<FuelSupply> earlier;
    bool settled = false;
    std::size_t keep = 0; // how many of `earlier` the warnings look at, once settled
    double missing = 0;   // when not: about how many earlier supplies more they would

    // Whether what was read holds all the warnings look at, or as many earlier supplies as are ever kept.
    // A supply given twice (in two imports) is walked past once.
    bool settle() {
        if (settled)
            return true;
        std::vector<const FuelSupply*> walk;
        std::vector<std::size_t> at; // the place in `earlier` of each earlier supply walked
        QSet<QString> seen;
        const auto first = [&seen](const QString& key) {
            const qsizetype before = seen.size();
            seen.insert(key);
            return seen.size() != before;
        };
        for (const FuelSupply* s : recent)
            if (first(s->key))
                walk.push_back(s);
        const std::size_t fromRecent = walk.size();
        for (std::size_t i = 0; i < earlier.size(); ++i)
            if (first(earlier[i].key)) {
                walk.push_back(&earlier[i]);
                at.push_back(i);
            }
        const WarningsReach::Reach r = reach.of(walk);
        if (r.supplies) {
            keep = *r.supplies <= fromRecent ? 0 : at[*r.supplies - fromRecent - 1] + 1;
            // The supplies of the last one's moment with it, whatever order they were read in.
            while (keep > 0 && keep < earlier.size() && *earlier[keep].msecs == *earlier[keep - 1].msecs)
                ++keep;
        } else {
            keep = earlier.size();
        }
        keep = std::min(keep, std::size_t(ConsumptionHistory::kPlateHistory));
        settled = r.supplies || earlier.size() >= std::size_t(ConsumptionHistory::kPlateHistory);
        missing = std::min(r.missing, double(ConsumptionHistory::kPlateHistory - int(earlier.size())));
        return settled;
    }
};

// The earliest supply of the imports that are not cancelled; invalid when there is none.
QDateTime earliestSupply() {
    Query first;
    first.setName(QStringLiteral("qryPrimeiroAbastecimentoDasImportacoes"));
    first.sql().setLines(EptaStatements::primeiroAbastecimentoDasImportacoes());
    first.open();
    const platform::db::Field& moment = first.fieldByName(QStringLiteral("DATA_ABASTECIMENTO"));
    QDateTime earliest;
    for (first.first(); !first.eof(); first.next())
        if (!moment.isNull() && (!earliest.isValid() || moment.asDateTime() < earliest))
            earliest = moment.asDateTime();
    return earliest;
}

} // namespace

ConsumptionHistory ConsumptionHistory::read(int company, const QDateTime& from, const QDateTime& to) {
    ConsumptionHistory result;
    if (!from.isValid() || !to.isValid())
        return result;
    result.m_products = ProductMaterials::read();
    const ProductMaterials& products = result.m_products;
    // The month before the period: the stations' prices, and the plates' supplies up to the period.
    const QDateTime boundary = DateBounds::sameMomentFrom(from.addDays(-FuelWarnings::kPriceDays));
    const QDateTime end = DateBounds::sameMomentTo(to);
    LocalMoments clock;
    const std::vector<FuelSupply> window = suppliesOf(readStretch(boundary, end, clock), products);

    // The plates whose supplies make rows, with how far back their warnings look, and each one's supplies
    // of the month before the period, the latest first.
    const qint64 first = from.toMSecsSinceEpoch();
    const qint64 last = to.toMSecsSinceEpoch();
    QHash<QString, Plate> plates;
    for (const FuelSupply& s : window)
        if (*s.msecs >= first && *s.msecs <= last && s.company.value_or(-1) == company && s.material != 0)
            plates[s.plate].reach.weigh(s);
    for (const FuelSupply& s : window)
        if (*s.msecs < first)
            if (const auto plate = plates.find(s.plate); plate != plates.end())
                plate->recent.push_back(&s);
    for (Plate& plate : plates)
        std::stable_sort(plate.recent.begin(), plate.recent.end(),
                         [](const FuelSupply* a, const FuelSupply* b) { return *a->msecs > *b->msecs; });

    // Their latest supplies before the month, going back through everyone's supplies far enough for all but
    // a few, whose own go on one statement each.
    const auto lacking = [&] {
        QStringList lack;
        for (auto it = plates.begin(); it != plates.end(); ++it)
            if (!it->settle())
                lack << it.key();
        return lack;
    };
    QDateTime reached = boundary;
    QStringList shortOf = lacking();
    const QDateTime earliest = shortOf.isEmpty() ? QDateTime() : earliestSupply();
    while (!shortOf.isEmpty() && earliest.isValid() && earliest < reached) {
        if (shortOf.size() <= kFewPlates) {
            for (const QString& plate : shortOf) {
                Plate& p = plates[plate];
                for (const Row& row : readPlate(plate, earliest.addSecs(-1), reached,
                                                kPlateHistory - int(p.earlier.size()), clock))
                    if (auto supply = supplyOf(row, products))
                        p.earlier.push_back(std::move(*supply));
                p.settle();
            }
            break;
        }
        // Each plate's pace over what was read before the period tells how far back its missing supplies
        // lie; a quarter more for the pace not being even.
        const double daysRead = std::max(1.0, double(reached.msecsTo(from)) / kMsPerDay);
        std::vector<double> days;
        for (const QString& plate : shortOf) {
            const Plate& p = *plates.constFind(plate);
            const double perDay =
                double(std::max<std::size_t>(1, p.recent.size() + p.earlier.size())) / daysRead;
            days.push_back(1.25 * p.missing / perDay);
        }
        std::sort(days.begin(), days.end());
        // Whole days, so that the stretch's start stays half a second off the stored moments.
        const int span = int(std::ceil(std::max(7.0, days[days.size() - 1 - kFewPlates])));
        QDateTime start = reached.addDays(-span);
        if (start <= earliest)
            start = DateBounds::sameMomentFrom(earliest);
        std::vector<Row> stretch = readStretch(start, reached, clock);
        // The latest first, as each plate's earlier supplies are kept.
        std::stable_sort(stretch.begin(), stretch.end(),
                         [](const Row& a, const Row& b) { return a.msecs > b.msecs; });
        for (const Row& row : stretch)
            if (const auto plate = plates.find(row.facts.plate); plate != plates.end() && !plate->settled)
                if (auto supply = supplyOf(row, products))
                    plate->earlier.push_back(std::move(*supply));
        reached = start;
        shortOf = lacking();
    }

    for (const FuelSupply& supply : window)
        result.m_history.add(supply);
    for (const Plate& plate : plates)
        for (std::size_t i = 0; i < plate.keep; ++i)
            result.m_history.add(plate.earlier[i]);
    return result;
}

} // namespace epta
