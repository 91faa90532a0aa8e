/*
 * Builds the report in two passes over a fuel history that reaches back before the period. The
 * first walks each plate's supplies, pairs each with the one before it of the same material, and
 * gathers points, totals and warnings into a row per plate and material. The second derives each
 * row's median and average from its points, after which the rows are sorted.
 */
#include "ConsumptionReport.h"

#include "ConsumptionHistory.h"
#include "FuelWarnings.h"
#include "platform/db/Query.h"

#include <QHash>
#include <algorithm>
#include <map>

namespace epta {

namespace {

// The ERP's vehicle of each plate (without blanks).
QHash<QString, QString> vehicles() {
    platform::db::Query q;
    q.setName(QStringLiteral("qryVeiculosPorPlaca"));
    q.sql().setLines({QStringLiteral("SELECT NUMERO_PLACA, DESCRICAO FROM VELDA_FRO.EQUIPAMENTO"),
                      QStringLiteral(" WHERE NUMERO_PLACA IS NOT NULL")});
    q.open();
    QHash<QString, QString> byPlate;
    // Plates that differ only in blanks share a key, and the later row replaces the earlier.
    for (int row = 0; row < q.recordCount(); ++row)
        byPlate.insert(q.valueAt(row, 0).toString().remove(QLatin1Char(' ')), q.valueAt(row, 1).toString());
    return byPlate;
}

} // namespace

std::optional<double> ConsumptionRow::ratio() const {
    if (!average || !median || *average <= 0 || *median <= 0)
        return std::nullopt;
    // Inverted for l/h so that below 1 is worse in both units: 8 km/l against a median of 10 gives
    // 0.8, and so does 12.5 l/h against 10.
    return unit == ConsumptionUnit::KmPerLitre ? *average / *median : *median / *average;
}

void ConsumptionReport::sort(std::vector<ConsumptionRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const ConsumptionRow& a, const ConsumptionRow& b) {
        const auto ra = a.ratio();
        const auto rb = b.ratio();
        if (ra.has_value() != rb.has_value())
            return ra.has_value();
        if (ra && *ra != *rb)
            return *ra < *rb;
        if (a.plate != b.plate)
            return a.plate < b.plate;
        return a.material < b.material;
    });
}

std::vector<ConsumptionRow> ConsumptionReport::read(int company, const QDateTime& from, const QDateTime& to) {
    const ConsumptionHistory fuel = ConsumptionHistory::read(company, from, to);
    const qint64 first = FuelSupply::msecsOf(from);
    const qint64 last = FuelSupply::msecsOf(to);

    const QHash<QString, QString> vehicleOf = vehicles();
    std::map<std::pair<QString, qint64>, ConsumptionRow> rows;
    for (auto it = fuel.history().byPlate().cbegin(); it != fuel.history().byPlate().cend(); ++it) {
        const std::vector<FuelSupply>& supplies = it.value();
        // The latest supply of each material before the one at hand.
        QHash<qint64, const FuelSupply*> previous;
        for (const FuelSupply& supply : supplies) {
            const FuelSupply* before = previous.value(supply.material);
            // Recorded before the filter below, so a supply from before the period or of another
            // company still serves as the starting reading for the next one. The walk relies on
            // the plate's supplies coming in time order.
            previous.insert(supply.material, &supply);
            if (supply.material == 0 || *supply.msecs < first || *supply.msecs > last ||
                supply.company.value_or(-1) != company)
                continue;
            ConsumptionRow& row = rows[{supply.plate, supply.material}];
            // A count of zero means the map has just created this row, so its identity is filled
            // in once.
            if (row.supplies == 0) {
                row.plate = supply.plate;
                row.vehicle = vehicleOf.value(supply.plate);
                row.material = supply.material;
                row.materialName = fuel.materialName(supply.material);
            }
            ++row.supplies;
            row.litres += supply.litres;
            ConsumptionPoint point{supply.moment, supply.litres, std::nullopt, false};
            if (before)
                if (const auto c = Consumption::between(*before, supply)) {
                    point.consumption = c->value;
                    row.unit = c->unit;
                    row.distance += c->distance;
                }
            const auto found = FuelWarnings::findings(supply, fuel.history(), row.materialName);
            // Counts supplies, not findings: one supply with three findings adds 1.
            if (!found.empty())
                ++row.warnings;
            // Findings of other kinds count in the row's warnings but leave the point unflagged.
            for (const FuelWarnings::Finding& f : found)
                point.flagged = point.flagged || f.kind == FuelWarnings::Kind::Consumption ||
                                f.kind == FuelWarnings::Kind::Quantity ||
                                f.kind == FuelWarnings::Kind::Odometer;
            row.points.push_back(point);
        }
    }

    std::vector<ConsumptionRow> result;
    result.reserve(rows.size());
    for (auto& [key, row] : rows) {
        std::vector<double> values;
        // Litres of supplies without a consumption stay out of the average, as their distance is
        // unknown. With 50 l lacking one, then 40 l over 400 km and 60 l over 480 km, the average
        // is 880 / 100 = 8.8 km/l, while the row's total litres remain 150.
        double litresWithConsumption = 0;
        for (const ConsumptionPoint& p : row.points)
            if (p.consumption) {
                values.push_back(*p.consumption);
                litresWithConsumption += p.litres;
            }
        if (!values.empty()) {
            row.median = FuelWarnings::median(values);
            if (row.distance > 0 && litresWithConsumption > 0)
                row.average = row.unit == ConsumptionUnit::KmPerLitre ? row.distance / litresWithConsumption
                                                                      : litresWithConsumption / row.distance;
        }
        result.push_back(std::move(row));
    }
    sort(result);
    return result;
}

} // namespace epta
