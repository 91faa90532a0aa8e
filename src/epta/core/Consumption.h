#pragma once

#include "FuelSupply.h"

#include <optional>

namespace epta {

enum class ConsumptionUnit { KmPerLitre, LitresPerHour };

// How far a vehicle went on a supply, and what it took.
struct Consumption {
    ConsumptionUnit unit = ConsumptionUnit::KmPerLitre;
    double distance = 0; // km, or hours of the hour meter
    double value = 0;    // km/l, or l/h

    // The consumption of `supply` after `previous`, the plate's previous supply of the same material: the
    // odometer's distance, or the hour meter's when the odometer is not read. None for a reading of 0 on
    // either side, no litres, or a distance that is not positive.
    static std::optional<Consumption> between(const FuelSupply& previous, const FuelSupply& supply);
};

} // namespace epta
