/*
 * Weighs one supply against its plate's earlier supplies and its station's recent prices, and
 * words a Portuguese warning for whatever stands out. The entry point is findings, which fetches
 * the plate's history once, picks out the supplies of the same material and hands both to the
 * separate rules; check keeps just the texts. A rule answers nothing when a value it needs is
 * absent or the history is too short, so silence does not mean that the supply was found normal.
 */
#include "FuelWarnings.h"

#include "BrazilianNumber.h"
#include "RangeMedian.h"

#include <algorithm>
#include <cmath>

namespace epta {

namespace {

const QString kPrefix = QStringLiteral("- Aviso: ");

constexpr double kMsPerHour = 3600.0 * 1000.0;

} // namespace

// The same RangeMedian::of that FuelHistory uses for prices it has not indexed, so consumption and
// price medians follow one definition.
double FuelWarnings::median(std::vector<double> values) {
    return RangeMedian::of(std::move(values));
}

// The two units warn in opposite directions: litres per hour when high, km per litre when low. The
// percentages are written out here, so they must be changed together with kHighLitresPerHour and
// kLowKmPerLitre.
QString FuelWarnings::consumptionText(const Consumption& consumption, double median) {
    const bool hours = consumption.unit == ConsumptionUnit::LitresPerHour;
    const QString unit = hours ? QStringLiteral("l/h") : QStringLiteral("km/l");
    return kPrefix + QStringLiteral("consumo de %1 %2 %3 da mediana do veículo (%4 %2).")
                         .arg(BrazilianNumber::format(consumption.value, 2), unit,
                              hours ? QStringLiteral("acima de 130%") : QStringLiteral("abaixo de 70%"),
                              BrazilianNumber::format(median, 2));
}

QString FuelWarnings::quantityText(double litres, double largest) {
    return kPrefix +
           QStringLiteral("quantidade de %1 litros acima da maior já abastecida pelo veículo (%2 litros).")
               .arg(BrazilianNumber::format(litres, 3), BrazilianNumber::format(largest, 3));
}

// Hours are cut down, not rounded: 250.4 km in 1.9 h reads as 250 km in 1 h. The rule itself
// compares the unrounded values.
QString FuelWarnings::odometerText(double distance, double hours) {
    return kPrefix +
           QStringLiteral("hodômetro avançou %1 km em %2 h desde o abastecimento anterior da placa.")
               .arg(BrazilianNumber::format(std::round(distance), 0),
                    BrazilianNumber::format(std::floor(hours), 0));
}

// The 10% is literal text and has to follow kPriceTolerance.
QString FuelWarnings::priceText(double unitPrice, double median) {
    return kPrefix + QStringLiteral(
                         "valor unitário de R$ %1 difere mais de 10% da mediana do produto no posto (R$ %2).")
                         .arg(BrazilianNumber::format(unitPrice, 3), BrazilianNumber::format(median, 3));
}

QString FuelWarnings::materialText(qint64 material, const QString& name, int supplies) {
    return kPrefix +
           QStringLiteral("o veículo não recebeu o material %1 - %2 nos seus %3 abastecimentos anteriores.")
               .arg(material)
               .arg(name)
               .arg(supplies);
}

std::vector<FuelWarnings::Finding>
FuelWarnings::findings(const FuelSupply& supply, const FuelHistory& history, const QString& materialName) {
    // Recurses once at most, since the copy has its msecs set. The findings own their texts, so
    // nothing refers to the copy afterwards.
    if (!supply.msecs) { // its moment converted once rather than by every rule
        FuelSupply timed = supply;
        timed.msecs = history.msecsOf(supply.moment);
        return findings(timed, history, materialName);
    }
    // A view into the history, strictly before this moment, so the supply itself is left out even
    // if already added. The pointers gathered below refer to it too: nothing may be added to the
    // history until the rules are done.
    const std::span<const FuelSupply> before = history.plateBefore(supply.plate, supply.when());
    // The plate's earlier supplies of the same material, the latest first, as far back as the rules weigh:
    // the quantity's supplies, and enough of them for the consumption's (a vehicle's history grows with
    // every file, and each line would otherwise walk all of it).
    // A supply without an ERP material has no consumption and no material of its own.
    std::vector<const FuelSupply*> sameMaterial;
    std::optional<ConsumptionUnit> unit; // the line's consumption's, if it has one
    int consumptions = 0;                // the earlier ones in that unit so far
    for (auto it = before.rbegin(); supply.material != 0 && it != before.rend(); ++it) {
        if (it->material != supply.material)
            continue;
        sameMaterial.push_back(&*it);
        const std::size_t n = sameMaterial.size();
        // The latest earlier supply paired with this one fixes the unit. With earlier supplies A,
        // B, C, oldest first, C and the line give the unit, then B to C and A to B are counted if
        // they share it.
        if (n == 1)
            if (const auto current = Consumption::between(*it, supply))
                unit = current->unit;
        if (unit && n >= 2)
            if (const auto c = Consumption::between(*sameMaterial[n - 1], *sameMaterial[n - 2]);
                c && c->unit == *unit)
                ++consumptions;
        // This count must match the pairs consumptionWarning accepts, or that rule would get too
        // few supplies. Without a unit it has nothing to compare, and the quantity's supplies
        // suffice.
        if (int(n) >= kQuantitySupplies && (!unit || consumptions >= kConsumptionSupplies))
            break;
    }

    std::vector<Finding> found;
    const auto add = [&](Kind kind, const std::optional<QString>& text) {
        if (text)
            found.push_back({kind, *text});
    };
    add(Kind::Consumption, consumptionWarning(supply, sameMaterial));
    add(Kind::Quantity, quantityWarning(supply, sameMaterial));
    add(Kind::Odometer, odometerWarning(supply, before));
    add(Kind::Price, priceWarning(supply, history));
    add(Kind::Material, materialWarning(supply, before, materialName));
    return found;
}

QStringList FuelWarnings::check(const FuelSupply& supply, const FuelHistory& history,
                                const QString& materialName) {
    QStringList warnings;
    for (const Finding& finding : findings(supply, history, materialName))
        warnings << finding.text;
    return warnings;
}

std::optional<QString> FuelWarnings::consumptionWarning(const FuelSupply& supply,
                                                        const std::vector<const FuelSupply*>& sameMaterial) {
    if (sameMaterial.empty())
        return std::nullopt;
    const std::optional<Consumption> current = Consumption::between(*sameMaterial.front(), supply);
    if (!current)
        return std::nullopt;
    std::vector<double> earlier;
    // Pairs neighbouring earlier supplies, the older one first, so the consumption being judged
    // stays out of its own median. Pairs without a consumption or in another unit are skipped
    // without using up the limit.
    for (std::size_t i = 0; i + 1 < sameMaterial.size() && int(earlier.size()) < kConsumptionSupplies; ++i) {
        const std::optional<Consumption> c = Consumption::between(*sameMaterial[i + 1], *sameMaterial[i]);
        if (c && c->unit == current->unit)
            earlier.push_back(c->value);
    }
    if (int(earlier.size()) < kLeastHistory)
        return std::nullopt;
    const double usual = median(earlier);
    const bool loss = current->unit == ConsumptionUnit::KmPerLitre
                          ? current->value < kLowKmPerLitre * usual
                          : current->value > kHighLitresPerHour * usual;
    if (!loss)
        return std::nullopt;
    return consumptionText(*current, usual);
}

std::optional<QString> FuelWarnings::quantityWarning(const FuelSupply& supply,
                                                     const std::vector<const FuelSupply*>& sameMaterial) {
    // The list may be longer than this, because the walk goes on for consumptions; just the latest
    // ones are weighed.
    const std::size_t weighed = std::min<std::size_t>(sameMaterial.size(), kQuantitySupplies);
    if (int(weighed) < kLeastHistory)
        return std::nullopt;
    double largest = 0;
    for (std::size_t i = 0; i < weighed; ++i)
        largest = std::max(largest, sameMaterial[i]->litres);
    // Negated so that a NaN quantity gives no warning. If the earlier quantities are all 0, any
    // positive one warns.
    if (!(supply.litres > kQuantityFactor * largest))
        return std::nullopt;
    return quantityText(supply.litres, largest);
}

std::optional<QString> FuelWarnings::odometerWarning(const FuelSupply& supply,
                                                     std::span<const FuelSupply> before) {
    if (before.empty())
        return std::nullopt;
    // The previous supply of any material, as the odometer belongs to the vehicle. If it has no
    // reading, no older one is tried.
    const FuelSupply& previous = before.back();
    if (supply.odometer == 0 || previous.odometer == 0 || !previous.moment.isValid() ||
        !supply.moment.isValid())
        return std::nullopt;
    const double distance = supply.odometer - previous.odometer;
    const double hours = double(supply.when() - previous.when()) / kMsPerHour;
    // The allowance grows with the time elapsed: from 1000 to 1600 km in 7,200,000 ms, 600 is
    // compared with kKmPerHour * 2 + kKmAllowed.
    if (!(distance > kKmPerHour * hours + kKmAllowed))
        return std::nullopt;
    return odometerText(distance, hours);
}

std::optional<QString> FuelWarnings::priceWarning(const FuelSupply& supply, const FuelHistory& history) {
    if (supply.unitPrice <= 0 || !supply.station || !supply.moment.isValid())
        return std::nullopt;
    // Calendar days back, as the clerk counts them: across a change of the clocks a month is not 30 times 24
    // hours.
    const FuelHistory::PriceMedian prices =
        history.stationPriceMedian(supply, history.daysBefore(supply.moment, kPriceDays), supply.when());
    // Also keeps out the median of 0 that comes with an empty period.
    if (prices.count < std::size_t(kLeastHistory))
        return std::nullopt;
    const double usual = prices.median;
    // Differences count both ways: against a median of 6.00, prices of 5.40 and 6.60 are equally
    // far off.
    if (!(std::abs(supply.unitPrice - usual) > kPriceTolerance * usual))
        return std::nullopt;
    return priceText(supply.unitPrice, usual);
}

std::optional<QString> FuelWarnings::materialWarning(const FuelSupply& supply,
                                                     std::span<const FuelSupply> before,
                                                     const QString& materialName) {
    if (supply.material == 0)
        return std::nullopt;
    const std::size_t weighed = std::min<std::size_t>(before.size(), kMaterialSupplies);
    if (int(weighed) < kLeastHistory)
        return std::nullopt;
    // The latest supplies, whatever their material, unmapped ones included; a single one of this
    // material silences the rule. The text gives the number weighed, which may be less than the
    // plate's whole history.
    const auto recent = before.last(weighed);
    if (std::any_of(recent.begin(), recent.end(),
                    [&](const FuelSupply& s) { return s.material == supply.material; }))
        return std::nullopt;
    return materialText(supply.material, materialName, int(weighed));
}

} // namespace epta
