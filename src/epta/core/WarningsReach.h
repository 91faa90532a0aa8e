#pragma once

#include "FuelSupply.h"

#include <optional>
#include <vector>

namespace epta {

// How far back into a plate's earlier supplies the fuel warnings of some of its supplies look: for each
// material they take, the quantity's supplies of that material, and as many as hold the consumption's in
// the unit each is read in (km or hours), the point where FuelWarnings::findings stops walking. The
// material's and the odometer's supplies lie within those. A reader that must stop somewhere reads up to
// here and its warnings come out as if it had read everything.
class WarningsReach {
public:
    // A supply whose warnings are wanted; one without an ERP material looks back no further than the others.
    void weigh(const FuelSupply& supply);
    // Weighs what `other` weighs too.
    void include(const WarningsReach& other);
    // Whether everything `other` weighs is weighed here: what was read for this reach holds its warnings'.
    bool covers(const WarningsReach& other) const;
    bool empty() const { return m_needs.empty(); }
    struct Reach {
        // How many of the earlier supplies the warnings look at; none when further than they go.
        std::optional<std::size_t> supplies;
        // When further: about how many more of the plate's supplies, at the pace its materials came so far
        // (infinite for a material none of them was).
        double missing = 0;
    };
    // The reach into `earlier`, the plate's supplies before every supply weighed, the latest first.
    Reach of(const std::vector<const FuelSupply*>& earlier) const;

private:
    struct Need {
        qint64 material = 0;
        bool km = false; // a supply weighed has its consumption in km/l
        bool hours = false;
    };
    std::vector<Need> m_needs;
};

} // namespace epta
