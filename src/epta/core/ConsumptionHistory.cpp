#include "ConsumptionHistory.h"

#include "DateBounds.h"
#include "EptaStatements.h"
#include "SupplyFacts.h"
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

void ConsumptionHistory::readMapping() {
    Query mapping;
    mapping.setName(QStringLiteral("qryDeParaProdutos"));
    mapping.sql().setLines(EptaStatements::deParaProdutos());
    mapping.open();
    const int product = mapping.fieldByName(QStringLiteral("CODIGO_MATERIAL_DE")).index();
    const int material = mapping.fieldByName(QStringLiteral("CODIGO_MATERIAL_PARA")).index();
    const int name = mapping.fieldByName(QStringLiteral("DESCRICAO_MATERIAL_PARA")).index();
    for (int row = 0; row < mapping.recordCount(); ++row) {
        const QVariant code = mapping.valueAt(row, material);
        if (code.isNull())
            continue;
        m_materials.insert(mapping.valueAt(row, product).toString().trimmed(), qint64(code.toDouble()));
        m_materialNames.insert(qint64(code.toDouble()), mapping.valueAt(row, name).toString());
    }
}

ConsumptionHistory ConsumptionHistory::read(int company, const QDateTime& from, const QDateTime& to) {
    ConsumptionHistory result;
    if (!from.isValid() || !to.isValid())
        return result;
    result.readMapping();
    // The month before the period: the stations' prices, and the plates' supplies up to the period.
    const QDateTime boundary = DateBounds::sameMomentFrom(from.addDays(-FuelWarnings::kPriceDays));
    const QDateTime end = DateBounds::sameMomentTo(to);
    LocalMoments clock;
    const std::vector<Row> window = readStretch(boundary, end, clock);

    // The plates whose supplies make rows, with how many supplies of theirs were read.
    const qint64 first = from.toMSecsSinceEpoch();
    const qint64 last = to.toMSecsSinceEpoch();
    QHash<QString, int> read;
    QSet<QString> plates;
    for (const Row& row : window) {
        const SupplyFacts& s = row.facts;
        if (s.plate.isEmpty() || !s.moment.isValid())
            continue;
        ++read[s.plate];
        const qint64 when = row.msecs;
        if (when >= first && when <= last && s.company.value_or(-1) == company &&
            result.materialOf(s.product) != 0)
            plates.insert(s.plate);
    }

    // Their latest supplies before the month, going back through everyone's supplies far enough for all but
    // a few, whose own go on one statement each.
    QHash<QString, std::vector<Row>> earlier;
    const auto lacking = [&] {
        QStringList lack;
        for (const QString& plate : plates)
            if (int(earlier.value(plate).size()) < kPlateHistory)
                lack << plate;
        return lack;
    };
    QDateTime reached = boundary;
    QStringList shortOf = plates.isEmpty() ? QStringList() : lacking();
    const QDateTime earliest = shortOf.isEmpty() ? QDateTime() : earliestSupply();
    while (!shortOf.isEmpty() && earliest.isValid() && earliest < reached) {
        if (shortOf.size() <= kFewPlates) {
            for (const QString& plate : shortOf)
                for (Row& row : readPlate(plate, earliest.addSecs(-1), reached,
                                          kPlateHistory - int(earlier.value(plate).size()), clock))
                    earlier[plate].push_back(std::move(row));
            break;
        }
        // Each plate's pace so far tells how far back its missing supplies lie; a quarter more for the
        // pace not being even.
        const double daysRead = double(reached.msecsTo(end)) / kMsPerDay;
        std::vector<double> days;
        for (const QString& plate : shortOf) {
            const double perDay = std::max(1, read.value(plate)) / std::max(1.0, daysRead);
            days.push_back(1.25 * double(kPlateHistory - int(earlier.value(plate).size())) / perDay);
        }
        std::sort(days.begin(), days.end());
        // Whole days, so that the stretch's start stays half a second off the stored moments.
        const int span = int(std::ceil(std::max(7.0, days[days.size() - 1 - kFewPlates])));
        QDateTime start = reached.addDays(-span);
        if (start <= earliest)
            start = DateBounds::sameMomentFrom(earliest);
        for (Row& row : readStretch(start, reached, clock)) {
            if (!row.facts.moment.isValid())
                continue;
            ++read[row.facts.plate];
            if (plates.contains(row.facts.plate))
                earlier[row.facts.plate].push_back(std::move(row));
        }
        reached = start;
        shortOf = lacking();
    }

    // Each plate's latest supplies before the month: the same as one statement per plate would read.
    for (auto it = earlier.begin(); it != earlier.end(); ++it) {
        std::vector<Row>& rows = it.value();
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row& a, const Row& b) { return a.msecs > b.msecs; });
        if (rows.size() > std::size_t(kPlateHistory))
            rows.resize(std::size_t(kPlateHistory));
    }

    const auto add = [&](const Row& row) {
        const SupplyFacts& line = row.facts;
        if (line.plate.isEmpty() || !line.moment.isValid())
            return;
        FuelSupply supply;
        const QString identity = line.identity();
        supply.key = identity.isEmpty() ? QStringLiteral("item %1").arg(line.item) : identity;
        supply.source = row.import;
        supply.moment = line.moment;
        supply.msecs = row.msecs;
        supply.plate = line.plate;
        supply.product = line.product.trimmed();
        supply.material = result.materialOf(supply.product);
        supply.odometer = line.odometer.value_or(0);
        supply.hourMeter = line.hourMeter.value_or(0);
        supply.litres = line.quantity.value_or(0);
        supply.unitPrice = line.unitPrice.value_or(0);
        supply.company = line.company;
        supply.station = line.station;
        result.m_history.add(supply);
    };
    for (const Row& row : window)
        add(row);
    for (const std::vector<Row>& rows : earlier)
        for (const Row& row : rows)
            add(row);
    return result;
}

} // namespace epta
