/*
 * Fills the same SupplyFacts from two sources: a row of an item dataset, through column indexes
 * looked up once, or a raw line of the supply file, through fixed positions and the regional
 * settings. In both, a number that is missing or does not read stays empty instead of becoming 0,
 * and the plate loses its blanks. identity() then turns the identifying values into one text key,
 * built the same way whichever source they came from.
 */
#include "SupplyFacts.h"

#include "SupplyFileReader.h"
#include "platform/db/JulianDay.h"
#include "platform/db/RegionalSettings.h"

#include <QStringList>
#include <QVarLengthArray>
#include <charconv>
#include <cmath>

namespace epta {

using platform::db::Query;

namespace {

// Keeps "no value" apart from 0: null, invalid and text that is not a number all come out empty.
std::optional<double> number(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    bool ok = false;
    const double n = value.toDouble(&ok);
    return ok ? std::optional<double>(n) : std::nullopt;
}

// A dataset may hand the moment over as a QDateTime or as a Julian day number; anything else gives
// an invalid QDateTime, which identity() takes as no moment.
QDateTime dateTime(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (const auto julian = number(value))
        return platform::db::fromJulianDay(*julian);
    return {};
}

// The moment to the second: the stored day fraction may land a hair before it.
qint64 seconds(const QDateTime& value) {
    // Rounding brings 11:59:59.999 to the same second as 12:00:00. At the end of a day
    // 23:59:59.999 rounds to 86400, which equals second 0 of the next day, so the count stays
    // continuous over midnight.
    return value.date().toJulianDay() * 86400 + qRound64(value.time().msecsSinceStartOfDay() / 1000.0);
}

} // namespace

// Only a reference to the dataset is kept, so it must outlive the reader.
SupplyFactsReader::SupplyFactsReader(const Query& rows) : m_rows(rows) {
    // The names stand in the order of the enum Column, which indexes m_index; a column added or
    // moved in one must be so in the other.
    static const char* const names[kColumns] = {"ID_IMPORTACAO_DADOS_EPTA_ITEM",
                                                "CODIGO_EMPRESA",
                                                "NUMERO_POSTO",
                                                "NUMERO_TANQUE",
                                                "NUMERO_BOMBA",
                                                "NUMERO_BICO",
                                                "NUMERO_CUPOM",
                                                "DATA_ABASTECIMENTO",
                                                "IDENTIFICACAO_VEICULO",
                                                "HODOMETRO",
                                                "HORIMETRO",
                                                "QUANTIDADE",
                                                "VALOR_UNITARIO",
                                                "VALOR_TOTAL_ABASTECIMENTO",
                                                "IDENTIFICADOR_PRODUTO"};
    for (int c = 0; c < kColumns; ++c) {
        // A dataset without one of the columns is accepted: the -1 makes at() treat that value as
        // empty in each row.
        const platform::db::Field* f = rows.findField(QString::fromLatin1(names[c]));
        m_index[c] = f ? f->index() : -1;
    }
}

SupplyFacts SupplyFactsReader::at(int row) const {
    const auto value = [&](Column c) {
        return m_index[c] >= 0 ? m_rows.valueAt(row, m_index[c]) : QVariant();
    };
    SupplyFacts facts;
    // The item is the one number with no empty state; a row without it gets 0, as does a line read
    // from a file.
    facts.item = qint64(number(value(Item)).value_or(0));
    facts.company = number(value(Company));
    facts.station = number(value(Station));
    facts.tank = number(value(Tank));
    facts.pump = number(value(Pump));
    facts.nozzle = number(value(Nozzle));
    facts.receipt = number(value(Receipt));
    facts.moment = dateTime(value(Moment));
    facts.plate = value(Plate).toString().remove(QLatin1Char(' '));
    facts.odometer = number(value(Odometer));
    facts.hourMeter = number(value(HourMeter));
    facts.quantity = number(value(Quantity));
    facts.unitPrice = number(value(UnitPrice));
    facts.total = number(value(Total));
    facts.product = value(Product).toString();
    return facts;
}

// Looks all the columns up again on each call, so a loop over many rows is better served by one
// SupplyFactsReader.
SupplyFacts SupplyFacts::at(const Query& items, int row) {
    return SupplyFactsReader(items).at(row);
}

SupplyFacts SupplyFacts::fromLine(const QString& line) {
    // Every line of a file comes through here before the load stores it: the columns the warnings read are
    // located once, and read in place.
    using Number = std::optional<double> SupplyFacts::*;
    using Place = SupplyFileReader::Place;
    const auto placeOf = [](const char* column) {
        // A name missing from the reader's layout makes value() throw on the first line read,
        // rather than leaving the field quietly empty.
        return SupplyFileReader::placeOf(QLatin1StringView(column)).value();
    };
    // Static, so the places are searched by name on the first call only; each entry pairs a place
    // in the line with the member its number goes to.
    static const std::pair<Place, Number> kNumbers[] = {
        {placeOf("CODIGO_EMPRESA"), &SupplyFacts::company},
        {placeOf("NUMERO_POSTO"), &SupplyFacts::station},
        {placeOf("NUMERO_TANQUE"), &SupplyFacts::tank},
        {placeOf("NUMERO_BOMBA"), &SupplyFacts::pump},
        {placeOf("NUMERO_BICO"), &SupplyFacts::nozzle},
        {placeOf("NUMERO_CUPOM"), &SupplyFacts::receipt},
        {placeOf("HODOMETRO"), &SupplyFacts::odometer},
        {placeOf("HORIMETRO"), &SupplyFacts::hourMeter},
        {placeOf("QUANTIDADE"), &SupplyFacts::quantity},
        {placeOf("VALOR_UNITARIO"), &SupplyFacts::unitPrice},
        {placeOf("VALOR_TOTAL_ABASTECIMENTO"), &SupplyFacts::total}};
    static const Place kPlate = placeOf("IDENTIFICACAO_VEICULO");
    static const Place kProduct = placeOf("IDENTIFICADOR_PRODUTO");
    static const Place kDate = placeOf("DATA_ABASTECIMENTO");
    const platform::db::RegionalSettings& regional = platform::db::RegionalSettings::current();
    SupplyFacts facts;
    // Fixed-width fields come padded, hence the trimming before the parse. A line too short for a
    // field gives an empty view.
    for (const auto& [place, member] : kNumbers)
        facts.*member = regional.parseNumber(SupplyFileReader::view(line, place).trimmed());
    facts.plate = SupplyFileReader::view(line, kPlate).toString().remove(QLatin1Char(' '));
    // The product keeps its padding here; ProductMaterials trims it when it looks the material up.
    facts.product = SupplyFileReader::view(line, kProduct).toString();
    // The date and the time as the load joins them: by one blank.
    const QStringView date = SupplyFileReader::view(line, kDate);
    const QStringView time = SupplyFileReader::view(line, SupplyFileReader::kTime);
    // Room for 32 characters within the object itself spares a heap allocation per line.
    QVarLengthArray<QChar, 32> joined;
    joined.append(date.data(), date.size());
    joined.append(QLatin1Char(' '));
    joined.append(time.data(), time.size());
    // A date or time that does not parse leaves the moment invalid, and the line then has no
    // identity.
    if (const auto moment = regional.parseDateAndTime(QStringView(joined.constData(), joined.size())))
        facts.moment = QDateTime(moment->first, moment->second);
    return facts;
}

// Company 1, station 12, no tank, pump 3, nozzle 2 and receipt 77 give "1|12|-|3|2|", the moment
// in seconds, then "|77". The "-" holds the place of a missing part, so the others cannot shift
// into it.
QString SupplyFacts::identity() const {
    if (!moment.isValid() || !receipt)
        return {};
    // Built in one string: the load and the consumption report key every line they weigh by it.
    QString key;
    key.reserve(64);
    const auto whole = [&key](qint64 n) {
        // The longest qint64 takes 20 characters with its sign, so to_chars cannot run out of
        // room.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        key.append(QLatin1StringView(digits, end - digits));
    };
    const auto part = [&](const std::optional<double>& v) {
        if (!v)
            key.append(QLatin1Char('-'));
        // The parts are whole numbers but in an odd file; writing one as such is many times quicker than
        // writing seventeen significant digits, which every other value needs to stay apart from its
        // neighbours.
        else if (std::trunc(*v) == *v && std::fabs(*v) < 1e18)
            whole(qint64(*v));
        else
            key.append(QString::number(*v, 'g', 17));
        key.append(QLatin1Char('|'));
    };
    part(company);
    part(station);
    part(tank);
    part(pump);
    part(nozzle);
    whole(seconds(moment));
    key.append(QLatin1Char('|'));
    part(receipt);
    // Each part ends with a bar; this drops the one after the receipt.
    key.chop(1);
    return key;
}

} // namespace epta
