#include "EarlierSupplies.h"

#include "DateBounds.h"
#include "EptaStatements.h"
#include "SupplyFacts.h"
#include "platform/db/JulianDay.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace epta {

using platform::db::Query;

namespace {

constexpr double kMsPerDay = 24.0 * 3600 * 1000;

} // namespace

struct EarlierSupplies::Row {
    SupplyFacts facts;
    double import = 0;
    qint64 msecs = 0; // the moment's
};

// A wanted plate while its supplies are read: those before the moment read so far, the latest first, and
// how many of them its warnings look at.
struct EarlierSupplies::Plate {
    const Wanted* wanted = nullptr;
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
        for (const FuelSupply* s : wanted->recent)
            if (first(s->key))
                walk.push_back(s);
        const std::size_t fromRecent = walk.size();
        for (std::size_t i = 0; i < earlier.size(); ++i)
            if (first(earlier[i].key)) {
                walk.push_back(&earlier[i]);
                at.push_back(i);
            }
        const WarningsReach::Reach r = wanted->reach.of(walk);
        if (r.supplies) {
            keep = *r.supplies <= fromRecent ? 0 : at[*r.supplies - fromRecent - 1] + 1;
            // The supplies of the last one's moment with it, whatever order they were read in.
            while (keep > 0 && keep < earlier.size() && *earlier[keep].msecs == *earlier[keep - 1].msecs)
                ++keep;
        } else {
            keep = earlier.size();
        }
        keep = std::min(keep, std::size_t(kPlateHistory));
        settled = r.supplies || earlier.size() >= std::size_t(kPlateHistory);
        missing = std::min(r.missing, double(kPlateHistory - int(earlier.size())));
        return settled;
    }
};

EarlierSupplies::EarlierSupplies(const ProductMaterials& products, double leftOut, LocalMoments& clock)
    : m_products(products), m_leftOut(leftOut), m_clock(clock) {}

std::vector<EarlierSupplies::Row> EarlierSupplies::rowsOf(Query& query) const {
    query.open();
    const SupplyFactsReader facts(query);
    const int import = query.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).index();
    std::vector<Row> rows;
    rows.reserve(std::size_t(query.recordCount()));
    for (int row = 0; row < query.recordCount(); ++row) {
        const double from = query.valueAt(row, import).toDouble();
        if (from != m_leftOut)
            rows.push_back({facts.at(row), from, 0});
    }
    for (Row& row : rows)
        row.msecs = m_clock.msecs(row.facts.moment);
    query.close();
    return rows;
}

std::vector<FuelSupply> EarlierSupplies::suppliesOf(const std::vector<Row>& rows) const {
    std::vector<FuelSupply> supplies;
    supplies.reserve(rows.size());
    for (const Row& row : rows) {
        // None without a plate or a moment, which no rule weighs.
        const SupplyFacts& line = row.facts;
        if (line.plate.isEmpty() || !line.moment.isValid())
            continue;
        const QString identity = line.identity();
        supplies.push_back(m_products.supplyOf(
            line, identity.isEmpty() ? QStringLiteral("item %1").arg(line.item) : identity, row.import));
        supplies.back().msecs = row.msecs;
    }
    return supplies;
}

// Every supply from `from` to `to`, both half a second off a whole second (DateBounds::sameMomentFrom): no
// stored moment falls on either, and stretches that share a bound read no moment twice.
std::vector<EarlierSupplies::Row> EarlierSupplies::stretch(const QDateTime& from, const QDateTime& to) const {
    Query stretch;
    stretch.setName(QStringLiteral("qryAbastecimentosDoConsumo"));
    stretch.sql().setLines(EptaStatements::abastecimentosDoConsumo());
    stretch.paramByName(QStringLiteral("DATA_DE")).setAsDateTime(from);
    stretch.paramByName(QStringLiteral("DATA_ATE")).setAsDateTime(to);
    return rowsOf(stretch);
}

std::vector<FuelSupply> EarlierSupplies::period(const QDateTime& from, const QDateTime& to) const {
    return suppliesOf(stretch(from, to));
}

// The plate's supplies from `since` to `before`, the latest first. A plate read this way is one of the few
// rarely supplied ones, so its whole stretch is read.
std::vector<EarlierSupplies::Row> EarlierSupplies::plateStretch(const QString& plate, const QDateTime& since,
                                                                const QDateTime& before) const {
    Query latest;
    latest.setName(QStringLiteral("qryAbastecimentosAnterioresDaPlaca"));
    latest.sql().setLines(EptaStatements::abastecimentosAnterioresDaPlaca());
    latest.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(m_leftOut);
    latest.paramByName(QStringLiteral("PLACA")).setAsString(plate);
    latest.paramByName(QStringLiteral("DATA_DESDE")).setAsDateTime(since);
    latest.paramByName(QStringLiteral("DATA_ABASTECIMENTO_DE")).setAsDateTime(before);
    std::vector<Row> rows = rowsOf(latest);
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.msecs > b.msecs; });
    return rows;
}

// The earliest supply of the imports that are not cancelled; invalid when there is none.
QDateTime EarlierSupplies::earliestSupply() const {
    Query first;
    first.setName(QStringLiteral("qryPrimeiroAbastecimentoDasImportacoes"));
    first.sql().setLines(EptaStatements::primeiroAbastecimentoDasImportacoes());
    first.open();
    const platform::db::Field& moment = first.fieldByName(QStringLiteral("DATA_ABASTECIMENTO"));
    QDateTime earliest;
    for (first.first(); !first.eof(); first.next()) {
        if (moment.isNull())
            continue;
        // An aggregate of a date comes back as the stored day number where the driver cannot tell its type.
        const QVariant value = moment.value();
        bool isNumber = false;
        const double day = value.toDouble(&isNumber);
        const QDateTime when = value.metaType().id() == QMetaType::QDateTime ? value.toDateTime()
                               : isNumber ? platform::db::fromJulianDay(day)
                                          : moment.asDateTime();
        if (!earliest.isValid() || when < earliest)
            earliest = when;
    }
    return earliest;
}

void EarlierSupplies::want(const QString& plate, const WarningsReach& reach,
                           std::vector<const FuelSupply*> recent) {
    m_wanted.insert(plate, {reach, std::move(recent)});
}

QHash<QString, std::vector<FuelSupply>> EarlierSupplies::before(const QDateTime& boundary) const {
    QHash<QString, Plate> plates;
    for (auto it = m_wanted.cbegin(); it != m_wanted.cend(); ++it)
        plates[it.key()].wanted = &it.value();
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
    double pace = m_pace; // everyone's supplies a day, about
    while (!shortOf.isEmpty() && earliest.isValid() && earliest < reached) {
        // Each plate's pace over what was read tells how far back its missing supplies lie (its recent ones
        // span about the month before what is weighed); a quarter more for the pace not being even.
        const double daysRead = FuelWarnings::kPriceDays + double(reached.msecsTo(boundary)) / kMsPerDay;
        const auto perDay = [&](const Plate& p) {
            return double(std::max<std::size_t>(1, p.wanted->recent.size() + p.earlier.size())) / daysRead;
        };
        const auto daysMissing = [&](const Plate& p) { return 1.25 * p.missing / perDay(p); };
        double span = 7; // days back from what was reached
        if (shortOf.size() <= kFewPlates) {
            // Going back for everyone as far as some of the few need reads everyone's supplies of that
            // stretch; reading a plate on its own passes its entries of the plate index, back to its first
            // supply. Everyone goes back as far as saves the most, if anything; the rest are read one by one.
            const double daysStored =
                FuelWarnings::kPriceDays + double(earliest.msecsTo(boundary)) / kMsPerDay;
            std::vector<std::pair<double, double>> needs; // days missing, index entries passed
            for (const QString& plate : shortOf) {
                const Plate& p = *plates.constFind(plate);
                needs.push_back({daysMissing(p), perDay(p) * daysStored});
            }
            std::sort(needs.begin(), needs.end());
            double saved = 0, passed = 0;
            for (const auto& [days, entries] : needs) {
                passed += entries;
                const double widest = std::max(7.0, days);
                if (const double gain = passed - pace * widest * kIndexEntriesPerSupply;
                    pace > 0 && gain > saved) {
                    saved = gain;
                    span = widest;
                }
            }
            if (saved <= 0) {
                // The plate's own supplies, in stretches each four times wider than the one before when its
                // pace was not even.
                for (const QString& plate : shortOf) {
                    Plate& p = plates[plate];
                    QDateTime end = reached;
                    for (double days = std::max(7.0, daysMissing(p)); !p.settle(); days *= 4) {
                        QDateTime start = end.addDays(-int(std::min(std::ceil(days), 1e6)));
                        if (start <= earliest)
                            start = earliest.addSecs(-1);
                        for (FuelSupply& supply : suppliesOf(plateStretch(plate, start, end)))
                            p.earlier.push_back(std::move(supply));
                        if (start < earliest)
                            break;
                        end = start;
                    }
                    p.settle();
                }
                break;
            }
        } else {
            // As far back as all but the few need.
            std::vector<double> days;
            for (const QString& plate : shortOf)
                days.push_back(daysMissing(*plates.constFind(plate)));
            std::sort(days.begin(), days.end());
            span = std::max(span, days[days.size() - 1 - kFewPlates]);
        }
        // Whole days, so that the stretch's start stays half a second off the stored moments.
        const int wholeDays = int(std::min(std::ceil(span), 1e6));
        QDateTime start = reached.addDays(-wholeDays);
        if (start <= earliest)
            start = DateBounds::sameMomentFrom(earliest);
        std::vector<Row> rows = stretch(start, reached);
        if (const double read = double(start.msecsTo(reached)) / kMsPerDay; read >= 1)
            pace = double(rows.size()) / read;
        // The latest first, as each plate's earlier supplies are kept.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row& a, const Row& b) { return a.msecs > b.msecs; });
        for (FuelSupply& supply : suppliesOf(rows))
            if (const auto plate = plates.find(supply.plate); plate != plates.end() && !plate->settled)
                plate->earlier.push_back(std::move(supply));
        reached = start;
        shortOf = lacking();
    }

    QHash<QString, std::vector<FuelSupply>> result;
    for (auto it = plates.begin(); it != plates.end(); ++it) {
        std::vector<FuelSupply>& earlier = it->earlier;
        earlier.resize(std::min(earlier.size(), it->keep));
        result.insert(it.key(), std::move(earlier));
    }
    return result;
}

} // namespace epta
