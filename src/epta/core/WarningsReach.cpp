/*
 * Works out how far back into a plate's supplies the fuel warnings have to look, so that a reader
 * can stop there. One need per material is gathered first, from single supplies or from another
 * reach; the walk then goes through the earlier supplies, latest first, until every need is met,
 * or else estimates how many more it would take.
 */
#include "WarningsReach.h"

#include "Consumption.h"
#include "FuelWarnings.h"

#include <algorithm>
#include <limits>

namespace epta {

// The odometer decides when both meters are set. With neither, the material is still noted, so
// that the supplies for its quantity are looked for.
void WarningsReach::weigh(const FuelSupply& supply) {
    if (supply.material == 0)
        return;
    auto need = std::find_if(m_needs.begin(), m_needs.end(),
                             [&](const Need& n) { return n.material == supply.material; });
    if (need == m_needs.end())
        need = m_needs.insert(m_needs.end(), {supply.material});
    // The unit the supply's consumption would have, as Consumption::between reads it.
    if (supply.odometer != 0)
        need->km = true;
    else if (supply.hourMeter != 0)
        need->hours = true;
}

void WarningsReach::include(const WarningsReach& other) {
    for (const Need& theirs : other.m_needs) {
        auto mine = std::find_if(m_needs.begin(), m_needs.end(),
                                 [&](const Need& n) { return n.material == theirs.material; });
        if (mine == m_needs.end()) {
            m_needs.push_back(theirs);
            continue;
        }
        mine->km = mine->km || theirs.km;
        mine->hours = mine->hours || theirs.hours;
    }
}

// A need in km alone does not cover one of the same material in hours, while a need with both
// units covers either. An empty reach is covered by any other.
bool WarningsReach::covers(const WarningsReach& other) const {
    return std::all_of(other.m_needs.cbegin(), other.m_needs.cend(), [&](const Need& theirs) {
        return std::any_of(m_needs.cbegin(), m_needs.cend(), [&](const Need& mine) {
            return mine.material == theirs.material && (mine.km || !theirs.km) &&
                   (mine.hours || !theirs.hours);
        });
    });
}

WarningsReach::Reach WarningsReach::of(const std::vector<const FuelSupply*>& earlier) const {
    struct Walk {
        const FuelSupply* newer = nullptr; // the latest of the material walked past
        int supplies = 0;
        int km = 0; // consumptions in that unit so far
        int hours = 0;
        bool done = false;
    };
    std::vector<Walk> walks(m_needs.size());
    std::size_t open = m_needs.size();
    // With no material weighed the answer is zero supplies, which differs from an unset count:
    // nothing more has to be read.
    if (open == 0)
        return {0};
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        const FuelSupply& supply = *earlier[i];
        for (std::size_t n = 0; n < m_needs.size(); ++n) {
            const Need& need = m_needs[n];
            Walk& walk = walks[n];
            if (walk.done || supply.material != need.material)
                continue;
            ++walk.supplies;
            // The walk goes back in time, so this supply is the older of the pair, and supplies of
            // other materials in between are passed over. A pair that yields no consumption adds
            // to neither count.
            if (walk.newer)
                if (const auto c = Consumption::between(supply, *walk.newer))
                    ++(c->unit == ConsumptionUnit::KmPerLitre ? walk.km : walk.hours);
            walk.newer = &supply;
            walk.done = walk.supplies >= FuelWarnings::kQuantitySupplies &&
                        (!need.km || walk.km >= FuelWarnings::kConsumptionSupplies) &&
                        (!need.hours || walk.hours >= FuelWarnings::kConsumptionSupplies);
            if (walk.done && --open == 0)
                return {i + 1};
        }
    }
    Reach reach;
    for (std::size_t n = 0; n < m_needs.size(); ++n) {
        const Need& need = m_needs[n];
        const Walk& walk = walks[n];
        if (walk.done)
            continue;
        // There is no pace to estimate from, and no other material can exceed infinity, so the
        // loop ends.
        if (walk.supplies == 0) {
            reach.missing = std::numeric_limits<double>::infinity();
            break;
        }
        int shortOf = FuelWarnings::kQuantitySupplies - walk.supplies;
        if (need.km)
            shortOf = std::max(shortOf, FuelWarnings::kConsumptionSupplies - walk.km);
        if (need.hours)
            shortOf = std::max(shortOf, FuelWarnings::kConsumptionSupplies - walk.hours);
        // Two of eight supplies give a share of 0.25, so being three short means about 12 more.
        // The material needing most decides. The division is defined because a supply walked means
        // the list is not empty.
        const double share = double(walk.supplies) / double(earlier.size());
        reach.missing = std::max(reach.missing, double(std::max(1, shortOf)) / share);
    }
    return reach;
}

} // namespace epta
