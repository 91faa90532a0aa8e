/*
 * Derives a supply's consumption from two readings of one meter, the later supply deciding which
 * meter counts.
 */
#include "Consumption.h"

namespace epta {

std::optional<Consumption> Consumption::between(const FuelSupply& previous, const FuelSupply& supply) {
    if (supply.litres <= 0)
        return std::nullopt;
    Consumption consumption;
    if (supply.odometer != 0) {
        if (previous.odometer == 0)
            return std::nullopt;
        // From 10000 to 10400 km on 40 litres: 400 km, 10 km/l.
        consumption.distance = supply.odometer - previous.odometer;
        consumption.value = consumption.distance / supply.litres;
    } else if (supply.hourMeter != 0) {
        if (previous.hourMeter == 0)
            return std::nullopt;
        consumption.unit = ConsumptionUnit::LitresPerHour;
        consumption.distance = supply.hourMeter - previous.hourMeter;
        consumption.value = supply.litres / consumption.distance;
    } else {
        return std::nullopt;
    }
    // The negated test also refuses NaN, and drops an hour-meter quotient already divided by zero.
    if (!(consumption.distance > 0))
        return std::nullopt;
    return consumption;
}

} // namespace epta
