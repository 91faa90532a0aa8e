/*
 * Weighs each supply line of one import against the import's own lines and the supplies of other
 * imports, and words what looks odd as warning texts. The bulk reading comes first: prepare loads
 * the other imports' supplies for a period, and check then answers from memory, querying for lines
 * outside it or to confirm a repetition. State builds up as lines pass, so a result depends on the
 * order of the calls and on what remember, foresee or prepareFor noted before. Readings from both
 * sources meet in one time-ordered list per plate.
 */
#include "SupplyWarnings.h"

#include "Afterwards.h"
#include "BrazilianNumber.h"
#include "DateBounds.h"
#include "EptaStatements.h"
#include "ImportState.h"

#include <algorithm>
#include <cmath>

namespace epta {

using platform::db::Query;

namespace {

// The text functions below open with this prefix and isWarning looks for it, so a text kept with a
// different prefix would no longer be told from an ordinary message.
const QString kPrefix = QStringLiteral("- Aviso: ");

// The moment to the second: the stored day fraction may land a hair before it.
qint64 seconds(const QDateTime& value) {
    // 07:59:59.999 rounds to second 28800, the same as 08:00:00. 23:59:59.600 rounds to 86400,
    // which is second zero of the next Julian day, so the scale has no gap at midnight.
    return value.date().toJulianDay() * 86400 + qRound64(value.time().msecsSinceStartOfDay() / 1000.0);
}

// A missing value still sets the parameter, to a numeric null, so that the value bound for the
// previous line does not linger in a reused query.
void bind(Query& q, const char* name, const std::optional<double>& value) {
    platform::db::Param& p = q.paramByName(QString::fromLatin1(name));
    if (value)
        p.setAsFloat(*value);
    else
        p.setValue(QVariant(), platform::db::ParamKind::Number);
}

// The bounds within which a stored moment is `moment`: half a second either way.
void bindSameMoment(Query& q, const QDateTime& moment) {
    q.paramByName(QStringLiteral("DATA_ABASTECIMENTO_DE")).setAsDateTime(DateBounds::sameMomentFrom(moment));
    q.paramByName(QStringLiteral("DATA_ABASTECIMENTO_ATE")).setAsDateTime(DateBounds::sameMomentTo(moment));
}

// The parameters naming one supply: company, station, tank, pump, nozzle, receipt and moment.
void bindIdentity(Query& q, const SupplyFacts& line) {
    bind(q, "CODIGO_EMPRESA", line.company);
    bind(q, "NUMERO_POSTO", line.station);
    bind(q, "NUMERO_TANQUE", line.tank);
    bind(q, "NUMERO_BOMBA", line.pump);
    bind(q, "NUMERO_BICO", line.nozzle);
    bind(q, "NUMERO_CUPOM", line.receipt);
    bindSameMoment(q, line.moment);
}

} // namespace

SupplyWarnings::SupplyWarnings(double importId) : SupplyWarnings(importId, Options{}) {}

// The four member queries get their SQL once, here; later calls only bind, open and close them.
// With the consumption option off m_consumption stays empty, so it has to be tested before each
// use.
SupplyWarnings::SupplyWarnings(double importId, const Options& options) : m_importId(importId) {
    if (options.consumption)
        m_consumption.emplace(importId);
    m_otherImport.setName(QStringLiteral("qryAbastecimentoEmOutraImportacao"));
    m_otherImport.sql().setLines(EptaStatements::abastecimentoEmOutraImportacao());
    m_odometer.setName(QStringLiteral("qryHodometroAnterior"));
    m_odometer.sql().setLines(EptaStatements::hodometroAnterior());
    m_odometerDate.setName(QStringLiteral("qryDataHodometroAnterior"));
    m_odometerDate.sql().setLines(EptaStatements::dataHodometroAnterior());
    m_repeated.setName(QStringLiteral("qryAbastecimentoRepetidoNaImportacao"));
    m_repeated.sql().setLines(EptaStatements::abastecimentoRepetidoNaImportacao());
}

void SupplyWarnings::Readings::add(qint64 when, double odometer) {
    // Readings of the same second keep the order they were added in: the new one goes after them.
    const auto later = std::upper_bound(m_byTime.begin(), m_byTime.end(), when,
                                        [](qint64 t, const Reading& r) { return t < r.when; });
    // The position is taken before the insert, which invalidates iterators into the deque.
    const std::size_t at = std::size_t(later - m_byTime.begin());
    const Reading reading{when, odometer};
    m_byTime.insert(later, reading);
    // Lines mostly come in the order of time: a reading added to the end of a block weighs only against it.
    if (at + 1 == m_byTime.size() && at % kBlock != 0) {
        if (reading.odometer >= m_highestUpToBlockEnd.back().odometer)
            m_highestUpToBlockEnd.back() = reading; // on a tie the later moment names it
        return;
    }
    // Otherwise every block from the reading's own one on is weighed again, in one pass.
    m_highestUpToBlockEnd.resize((m_byTime.size() + kBlock - 1) / kBlock);
    // A reading inserted at place 70 gives i = 64: block 0's entry still holds, while from there
    // on the readings have moved by one place. A reading appended at place 64 also comes here,
    // because its block has no entry yet.
    std::size_t i = at - at % kBlock;
    // Each entry covers everything from the first reading to its block's end, so the previous
    // block's entry stands for all readings before i.
    Reading highest = i > 0 ? m_highestUpToBlockEnd[i / kBlock - 1] : m_byTime.front();
    for (auto it = m_byTime.begin() + qsizetype(i); it != m_byTime.end(); ++it, ++i) {
        if (it->odometer >= highest.odometer)
            highest = *it;
        // With 130 readings the entries are written after places 63, 127 and 129, the last one for
        // a partial block.
        if ((i + 1) % kBlock == 0 || i + 1 == m_byTime.size())
            m_highestUpToBlockEnd[i / kBlock] = highest;
    }
}

std::optional<SupplyWarnings::Reading> SupplyWarnings::Readings::highestBefore(qint64 when) const {
    // The search stops at the first reading of the same second, so a line's own reading, or
    // another taken at that moment, does not count as earlier.
    const auto first = std::lower_bound(m_byTime.begin(), m_byTime.end(), when,
                                        [](const Reading& r, qint64 t) { return r.when < t; });
    if (first == m_byTime.begin())
        return std::nullopt;
    const std::size_t count = std::size_t(first - m_byTime.begin());
    // With 130 readings before the moment, i = 128: entry 1 answers for the first 128 and only two
    // are weighed here. The block the moment falls in is not read from its entry, which may
    // include later readings.
    std::size_t i = count - count % kBlock;
    Reading highest = i > 0 ? m_highestUpToBlockEnd[i / kBlock - 1] : m_byTime.front();
    for (auto it = m_byTime.begin() + qsizetype(i); it != first; ++it)
        if (it->odometer >= highest.odometer)
            highest = *it;
    return highest;
}

// The fixed seed makes the digest depend on the key alone. Two keys may still share a digest,
// which is why check confirms a match in the database.
quint64 SupplyWarnings::fingerprint(const QString& key) {
    return quint64(qHash(key, std::size_t(0x9e3779b97f4a7c15ULL)));
}

bool SupplyWarnings::repeatedInImport(const SupplyFacts& line) {
    const Afterwards closing([this] { m_repeated.close(); });
    m_repeated.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(m_importId);
    m_repeated.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA_ITEM")).setAsFloat(double(line.item));
    bindIdentity(m_repeated, line);
    m_repeated.open();
    return !m_repeated.isEmpty();
}

void SupplyWarnings::prepare(const QDateTime& from, const QDateTime& to, const QSet<QString>& plates) {
    // Without a valid period the earlier state stays. At the start that is 0 to -1, a range that
    // holds no moment, so each line is looked up on its own.
    if (!from.isValid() || !to.isValid())
        return;
    // The period and the plates are set before any supply is taken, because takeOtherSupplies
    // filters by them. m_readings is not cleared: it also holds the readings of this import's own
    // lines.
    m_from = seconds(from);
    m_to = seconds(to);
    m_otherSupplies.clear();
    m_highestBefore.clear();
    m_preparedPlates = plates;

    // The consumption rules read the other imports' supplies from a month before the period on: the
    // period's are among them, and are taken from there rather than read twice.
    bool periodRead = false;
    if (m_consumption)
        m_consumption->prepare(from, to, plates, [&](const Query& supplies) {
            takeOtherSupplies(supplies);
            periodRead = true;
        });
    if (!periodRead) {
        Query period;
        period.setName(QStringLiteral("qryAbastecimentosNoPeriodo"));
        period.sql().setLines(EptaStatements::abastecimentosNoPeriodo());
        period.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(m_importId);
        period.paramByName(QStringLiteral("DATA_DE")).setAsDateTime(DateBounds::sameMomentFrom(from));
        period.paramByName(QStringLiteral("DATA_ATE")).setAsDateTime(DateBounds::sameMomentTo(to));
        period.open();
        takeOtherSupplies(period);
    }
    // A plate without earlier readings gets an empty entry. Together with the period's readings in
    // m_readings, this one value per plate covers all that a prepared line is compared with in the
    // other imports.
    for (const QString& plate : plates)
        m_highestBefore.insert(plate, otherImportsHighest(plate, from));
}

void SupplyWarnings::takeOtherSupplies(const Query& supplies) {
    const int importKey = supplies.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).index();
    const int state = supplies.fieldByName(QStringLiteral("SITUACAO")).index();
    const SupplyFactsReader reader(supplies);
    for (int row = 0; row < supplies.recordCount(); ++row) {
        const SupplyFacts supply = reader.at(row);
        // Only the period's supplies: the rows may reach further back. A supply outside the period could not
        // be one of its lines anyway (the moment is part of a supply), and its reading is among the highest
        // before the period, which is read on its own.
        if (!prepared(supply))
            continue;
        // The first import to hold a supply keeps the entry and is the one the warning names.
        // Supplies of plates that were not prepared are kept too, since the plate is not part of
        // what identifies a supply.
        if (const QString key = supply.identity(); !key.isEmpty() && !m_otherSupplies.contains(key))
            m_otherSupplies.insert(key, {qint64(supplies.valueAt(row, importKey).toDouble()),
                                         supplies.valueAt(row, state).toString()});
        // Other plates' readings are not needed: check asks the database for those plates.
        if (m_preparedPlates.contains(supply.plate))
            addReading(supply);
    }
}

// Both ends belong to the period, compared in whole seconds.
bool SupplyWarnings::prepared(const SupplyFacts& line) const {
    const qint64 when = seconds(line.moment);
    return when >= m_from && when <= m_to;
}

std::optional<SupplyWarnings::OtherImport> SupplyWarnings::otherImportOf(const SupplyFacts& line,
                                                                         const QString& key) {
    // Within the period the map is complete, so a missing key already means that no other import
    // holds the supply, and no query runs.
    if (prepared(line)) {
        const auto found = m_otherSupplies.constFind(key);
        return found == m_otherSupplies.cend() ? std::nullopt : std::optional<OtherImport>(*found);
    }
    const Afterwards closing([this] { m_otherImport.close(); });
    m_otherImport.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(m_importId);
    bindIdentity(m_otherImport, line);
    m_otherImport.open();
    if (m_otherImport.isEmpty())
        return std::nullopt;
    return OtherImport{m_otherImport.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).asInteger(),
                       m_otherImport.fieldByName(QStringLiteral("SITUACAO")).asString()};
}

// Works in two steps: the first query finds the highest reading, the second the moment it was
// taken. Both get the same import, plate and time bound from bindLine, so they look among the same
// supplies.
std::optional<SupplyWarnings::Reading> SupplyWarnings::otherImportsHighest(const QString& plate,
                                                                           const QDateTime& when) {
    const auto bindLine = [&](Query& q) {
        q.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(m_importId);
        q.paramByName(QStringLiteral("PLACA")).setAsString(plate);
        q.paramByName(QStringLiteral("DATA_ABASTECIMENTO_DE"))
            .setAsDateTime(DateBounds::sameMomentFrom(when));
    };
    double highest = 0;
    {
        const Afterwards closing([this] { m_odometer.close(); });
        bindLine(m_odometer);
        m_odometer.open();
        const platform::db::Field& found = m_odometer.fieldByName(QStringLiteral("HODOMETRO"));
        // No row and a null value both mean there is no reading; the second query runs only for
        // one that exists.
        if (m_odometer.isEmpty() || found.isNull())
            return std::nullopt;
        highest = found.asFloat();
    }
    const Afterwards closing([this] { m_odometerDate.close(); });
    bindLine(m_odometerDate);
    m_odometerDate.paramByName(QStringLiteral("HODOMETRO")).setAsFloat(highest);
    m_odometerDate.open();
    return Reading{seconds(m_odometerDate.fieldByName(QStringLiteral("DATA_ABASTECIMENTO")).asDateTime()),
                   highest};
}

void SupplyWarnings::addReading(const SupplyFacts& line) {
    // An odometer of zero was not read (a machine counted by its hour meter).
    if (line.odometer && *line.odometer != 0.0 && line.moment.isValid() && !line.plate.isEmpty())
        m_readings[line.plate].add(seconds(line.moment), *line.odometer);
}

// Does the same bookkeeping as check, without queries or warnings, so that later lines are weighed
// against this one.
void SupplyWarnings::remember(const SupplyFacts& line, int number) {
    if (const QString key = line.identity(); !key.isEmpty())
        m_seen.note(fingerprint(key), number); // the first line that held it
    addReading(line);
    if (m_consumption) {
        m_consumption->addLine(line, number);
        noted(number, number);
    }
}

void SupplyWarnings::noted(int first, int last) {
    if (first == m_notedThrough + 1 && last >= first)
        m_notedThrough = last;
}

// Only the consumption rules learn of the lines here; identities and readings are taken when each
// line is checked. The numbers must be those check gets later, or a line would be added twice.
void SupplyWarnings::foresee(const QStringList& fileLines, int firstNumber) {
    if (!m_consumption)
        return;
    int number = firstNumber;
    for (const QString& line : fileLines)
        m_consumption->addLine(SupplyFacts::fromLine(line), number++);
    noted(firstNumber, number - 1);
}

// Applies the identity, odometer, total and consumption rules in turn. A value missing for one
// rule skips that rule and leaves the others to run.
QStringList SupplyWarnings::check(const SupplyFacts& line, int number) {
    QStringList warnings;

    if (const QString key = line.identity(); !key.isEmpty()) {
        if (const auto other = otherImportOf(line, key)) {
            ++m_alreadyImported;
            warnings << alreadyImportedText(other->key, ImportState::fromCode(other->state).label());
        }
        // A line that gets its own number back is the first with this digest. The query runs only
        // when an earlier line had it.
        if (const int earlier = m_seen.note(fingerprint(key), number);
            earlier != number && repeatedInImport(line))
            warnings << repeatedText(earlier);
    }

    // The same condition as in addReading: a line that gives no reading is not compared either.
    if (line.odometer && *line.odometer != 0.0 && line.moment.isValid() && !line.plate.isEmpty()) {
        const qint64 when = seconds(line.moment);
        std::optional<Reading> highest;
        if (const auto found = m_readings.constFind(line.plate); found != m_readings.cend())
            highest = found->highestBefore(when);
        // For a prepared line and plate, the other imports' readings within the period are already
        // in m_readings, so only the highest from before the period is added. Otherwise the
        // database is asked for everything before the line.
        const std::optional<Reading> other = prepared(line) && m_preparedPlates.contains(line.plate)
                                                 ? m_highestBefore.value(line.plate)
                                                 : otherImportsHighest(line.plate, line.moment);
        // On equal readings the later one wins, so the warning shows the latest date.
        if (other && (!highest || other->odometer > highest->odometer ||
                      (other->odometer == highest->odometer && other->when > highest->when)))
            highest = other;
        // An earlier 120000 warns against 119500 but not against another 120000. Dividing the
        // seconds by 86400 gives back the Julian day they were built from.
        if (highest && highest->odometer > *line.odometer)
            warnings << odometerText(*line.odometer, highest->odometer,
                                     QDate::fromJulianDay(highest->when / 86400));
        // prepareFor has already added every line's reading, and adding it again would store it
        // twice.
        if (!m_allReadingsKnown)
            addReading(line);
    }

    if (line.quantity && line.unitPrice && line.total) {
        const double computed = *line.quantity * *line.unitPrice;
        // A hair of slack for the binary fractions: 0,05 off is still in.
        const double slack = 1e-9 * std::max(1.0, std::fabs(computed));
        // A quantity of 40 at 5,00 computes 200 with a slack of 0,0000002: a total of 200,05
        // passes and 200,06 warns.
        if (std::fabs(computed - *line.total) > kTotalTolerance + slack)
            warnings << totalText(computed);
    }

    // The consumption rules weigh the line against what came before it in time; a line not foreseen is
    // noted for the lines after it (a foreseen one is already, as it is stored).
    if (m_consumption) {
        warnings << m_consumption->check(line);
        if (number > m_notedThrough)
            m_consumption->addLine(line, number);
    }

    // One entry per item key, so linesWithWarnings counts lines however many warnings each has.
    if (!warnings.isEmpty())
        m_byItem.insert(line.item, warnings);
    return warnings;
}

void SupplyWarnings::prepareFor(const Query& items) {
    QDateTime from, to;
    QSet<QString> plates;
    const SupplyFactsReader lines(items);
    for (int row = 0; row < items.recordCount(); ++row) {
        const SupplyFacts line = lines.at(row);
        if (line.moment.isValid()) {
            // The first valid moment sets both ends. A line without one leaves the period alone
            // but still adds its plate.
            from = !from.isValid() || line.moment < from ? line.moment : from;
            to = !to.isValid() || line.moment > to ? line.moment : to;
        }
        plates.insert(line.plate);
        addReading(line);
        // Row + 1 is the number checkAll passes later, which is how check knows the line is
        // already noted.
        if (m_consumption)
            m_consumption->addLine(line, row + 1);
    }
    if (m_consumption)
        noted(1, items.recordCount());
    m_allReadingsKnown = true;
    prepare(from, to, plates);
}

// Goes through the rows twice, because a row may have to be compared with one that stands after it
// in the dataset but before it in time.
void SupplyWarnings::checkAll(const Query& items) {
    prepareFor(items);
    const SupplyFactsReader lines(items);
    for (int row = 0; row < items.recordCount(); ++row)
        check(lines.at(row), row + 1);
}

QString SupplyWarnings::alreadyImportedText(qint64 otherImport, const QString& stateLabel) {
    // The arguments fill the literal before the prefix is joined to it. The first is a number, so
    // it cannot bring in a marker that the second would fill.
    return kPrefix + QStringLiteral("abastecimento já importado na importação %1 (situação %2).")
                         .arg(otherImport)
                         .arg(stateLabel);
}

QString SupplyWarnings::repeatedText(int otherLine) {
    return kPrefix + QStringLiteral("abastecimento repetido neste arquivo (linha %1).").arg(otherLine);
}

QString SupplyWarnings::odometerText(double odometer, double previous, const QDate& previousDate) {
    return kPrefix + QStringLiteral("hodômetro %1 menor que o do abastecimento anterior da placa (%2 em %3).")
                         .arg(BrazilianNumber::formatShort(odometer, 2),
                              BrazilianNumber::formatShort(previous, 2),
                              previousDate.toString(QStringLiteral("dd/MM/yyyy")));
}

QString SupplyWarnings::totalText(double computedTotal) {
    // The text shows the computed total, not the one the line carries.
    return kPrefix + QStringLiteral("valor total difere de quantidade × valor unitário (%1).")
                         .arg(BrazilianNumber::format(computedTotal, 2));
}

bool SupplyWarnings::isWarning(const QString& text) {
    return text.startsWith(kPrefix);
}

} // namespace epta
