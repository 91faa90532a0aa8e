#pragma once

#include "ConsumptionWarnings.h"
#include "FirstLineByDigest.h"
#include "SupplyFacts.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

namespace epta {

// Warnings about the lines of one import: what a fleet office wants to look at before posting fuel, which
// never makes a line invalid. A line may be
//  - already imported: another import that is not cancelled holds a supply of the same company, station,
//    tank, pump, nozzle, moment and receipt; or the same supply came earlier in this import;
//  - behind on the odometer: an earlier supply of the same plate (in this import or in one that is not
//    cancelled) read more;
//  - off in its total: quantity times unit price differs from the total by more than 0,05;
//  - off in its consumption, its litres, its odometer's advance, its price or its material
//  (ConsumptionWarnings).
// The lines are checked in the import's order; each one is remembered, so a later repetition names it.
//
// What the other imports hold is read once for a period and a set of plates (`prepare`): their supplies
// within the period, and each plate's highest reading before it. A line outside what was prepared is
// looked up on its own.
class SupplyWarnings {
public:
    // Which warnings are looked for beyond those that need nothing but the supplies' identities, readings and
    // totals.
    struct Options {
        // The consumption rules (consumption, litres, odometer's advance, price, material). Always on in the
        // product; a benchmark turns them off to measure what they cost a load.
        bool consumption = true;
    };

    explicit SupplyWarnings(double importId);
    SupplyWarnings(double importId, const Options& options);

    // Reads what lines between `from` and `to` of `plates` (without blanks) need of the other imports.
    void prepare(const QDateTime& from, const QDateTime& to, const QSet<QString>& plates);
    // The warnings of line `number` (from 1, in the import's order), each beginning with "- Aviso: ".
    // Takes note of the line for the lines after it.
    QStringList check(const SupplyFacts& line, int number);
    // Takes note of line `number` without checking it (a line the import held before a load).
    void remember(const SupplyFacts& line, int number);
    // Takes note of the lines of the file about to be stored as lines `firstNumber` on, before any of them
    // is checked: a line is weighed against every supply before it in time, wherever it stands in the file.
    void foresee(const QStringList& fileLines, int firstNumber);
    // Prepares for checking the rows of the item dataset: the period and plates of its lines, and every
    // line's reading, so that each odometer is compared with every earlier supply of the import, wherever
    // it stands in the order.
    void prepareFor(const platform::db::Query& items);
    // Checks every row of the item dataset, in its order.
    void checkAll(const platform::db::Query& items);

    // The warnings found so far, by item key (lines without warnings are absent).
    const QHash<qint64, QStringList>& byItem() const { return m_byItem; }
    int linesWithWarnings() const { return int(m_byItem.size()); }
    // Lines found in another import.
    int alreadyImported() const { return m_alreadyImported; }

    // A total further than this from quantity times unit price is off.
    static constexpr double kTotalTolerance = 0.05;
    static QString alreadyImportedText(qint64 otherImport, const QString& stateLabel);
    static QString repeatedText(int otherLine);
    static QString odometerText(double odometer, double previous, const QDate& previousDate);
    static QString totalText(double computedTotal);
    // Whether `text` is a warning of a line (and not one of its messages).
    static bool isWarning(const QString& text);

private:
    // A reading of a plate's odometer and when it was read (seconds), the highest first on ties.
    struct Reading {
        qint64 when = 0;
        double odometer = 0;
    };
    // One plate's readings by time. A long import holds a reading for most of its lines, so each one is
    // kept once, in pieces of memory that grow with them; the highest reading up to the end of each block
    // of readings is kept beside, so the highest before a moment is found within one block.
    class Readings {
    public:
        void add(qint64 when, double odometer);
        // The highest reading before `when`, and the latest moment it was read.
        std::optional<Reading> highestBefore(qint64 when) const;

    private:
        static constexpr std::size_t kBlock = 64;
        std::deque<Reading> m_byTime;
        std::vector<Reading> m_highestUpToBlockEnd; // one per block, the last one possibly partial
    };
    struct OtherImport {
        qint64 key = 0;
        QString state;
    };

    // A 64-bit digest of a supply's identity: what is kept of each line of this import to find a repetition.
    static quint64 fingerprint(const QString& key);
    // Whether a line of this import other than `line` holds its supply (a digest that matches is confirmed
    // here, so two different supplies never pass for one).
    bool repeatedInImport(const SupplyFacts& line);
    std::optional<OtherImport> otherImportOf(const SupplyFacts& line, const QString& key);
    // The highest reading of the plate in another import before `when`, with the latest moment of it.
    std::optional<Reading> otherImportsHighest(const QString& plate, const QDateTime& when);
    bool prepared(const SupplyFacts& line) const;
    // Takes note of the supplies within the prepared period among `supplies` (the other imports' supplies,
    // the oldest import first, with its state): their identities and the prepared plates' readings.
    void takeOtherSupplies(const platform::db::Query& supplies);
    // Lines `first` to `last` were noted for the consumption rules; only a run that follows the lines
    // noted so far counts, so that every line up to m_notedThrough is known to be.
    void noted(int first, int last);
    void addReading(const SupplyFacts& line);

    double m_importId;
    platform::db::Query m_otherImport; // the same supply in another import
    platform::db::Query m_odometer;    // a plate's highest reading before a moment in the other imports
    platform::db::Query m_odometerDate;
    platform::db::Query m_repeated; // the same supply in another line of this import
    // What was read for a period: the other imports' supplies, and each plate's highest reading before.
    qint64 m_from = 0;
    qint64 m_to = -1;
    QSet<QString> m_preparedPlates;
    QHash<QString, OtherImport> m_otherSupplies;
    QHash<QString, std::optional<Reading>> m_highestBefore;
    // Readings of this import's lines and of the other imports' supplies within the period.
    QHash<QString, Readings> m_readings;
    bool m_allReadingsKnown = false; // every line's reading was taken before the first check
    FirstLineByDigest m_seen;        // supply's fingerprint -> first line of this import holding it
    std::optional<ConsumptionWarnings> m_consumption; // none while the options turn the rules off
    int m_notedThrough = 0; // lines 1 to this one are noted for the consumption rules
    QHash<qint64, QStringList> m_byItem;
    int m_alreadyImported = 0;
};

} // namespace epta
