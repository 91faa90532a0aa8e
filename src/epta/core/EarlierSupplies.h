#pragma once

#include "FuelSupply.h"
#include "FuelWarnings.h"
#include "LocalMoments.h"
#include "ProductMaterials.h"
#include "WarningsReach.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <vector>

namespace epta {

// Reads the supplies the consumption rules weigh from the imports that are not cancelled, in a few statements
// whatever the number of plates: every supply of a period, and many plates' latest supplies before a moment,
// going back through everyone's supplies in stretches sized by each plate's pace until each holds what its
// warnings look at (WarningsReach, at most kPlateHistory); the few plates supplied too rarely to be reached
// so are read one statement each. One import may be left out (the one being loaded).
class EarlierSupplies {
public:
    // `leftOut`: an import none of whose supplies is read, or kNoImport.
    EarlierSupplies(const ProductMaterials& products, double leftOut, LocalMoments& clock);

    static constexpr double kNoImport = -1;
    // The most of a plate's supplies before the moment kept where its warnings would look further: as many
    // as the rules ever weigh of one plate taking two materials in turn.
    static constexpr int kPlateHistory = 2 * FuelWarnings::kQuantitySupplies;
    // When no more plates than this still lack their history, each may be read on its own rather than going
    // further back for all of them: a vehicle supplied once a season must not make everyone's read go back
    // years. They are, unless going back for everyone costs less (see before()).
    static constexpr int kFewPlates = 8;
    // A supply read and weighed costs about as much as a plate's statement passing this many entries of the
    // plate index, which that statement passes for every supply of the plate, back to its first.
    static constexpr double kIndexEntriesPerSupply = 4;

    // Every supply from `from` to `to` (DateBounds::sameMomentFrom / sameMomentTo bounds), its `msecs`
    // filled.
    std::vector<FuelSupply> period(const QDateTime& from, const QDateTime& to) const;

    // A plate whose supplies before the moment are wanted: how far back its warnings look from the first
    // supply weighed, and its supplies already read from the moment up to that one, the latest first (they
    // must outlive the read).
    void want(const QString& plate, const WarningsReach& reach, std::vector<const FuelSupply*> recent);
    // About how many supplies of all plates a day lie before the moment (those of the month before it): what
    // going back for everyone costs. Unknown (0) until given, or until a stretch was read for everyone.
    void knowPace(double suppliesPerDay) { m_pace = suppliesPerDay; }
    // Reads the wanted plates' supplies before `before` (a DateBounds::sameMomentFrom bound): for each, the
    // latest first, as far back as its warnings look or kPlateHistory of them, all of them when fewer are
    // stored.
    QHash<QString, std::vector<FuelSupply>> before(const QDateTime& before) const;

private:
    struct Row;
    std::vector<Row> stretch(const QDateTime& from, const QDateTime& to) const;
    std::vector<Row> plateStretch(const QString& plate, const QDateTime& since,
                                  const QDateTime& before) const;
    std::vector<Row> rowsOf(platform::db::Query& query) const;
    std::vector<FuelSupply> suppliesOf(const std::vector<Row>& rows) const;
    QDateTime earliestSupply() const;
    struct Plate;

    const ProductMaterials& m_products;
    double m_leftOut;
    LocalMoments& m_clock;
    struct Wanted {
        WarningsReach reach;
        std::vector<const FuelSupply*> recent;
    };
    QHash<QString, Wanted> m_wanted;
    double m_pace = 0;
};

} // namespace epta
