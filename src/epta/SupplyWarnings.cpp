/*
 * Finds doubtful but acceptable supplies and words a warning for each finding. SupplyFacts::at()
 * reads a row into plain values; check() then compares it with other imports, with the lines seen
 * before, with an earlier odometer reading of the plate and with its own total. Values that are
 * missing are kept apart from zero, and a comparison that lacks one it needs is skipped. m_seen
 * holds the supply keys met so far, so lines have to be checked in file order for a repeat to name
 * the earlier line.
 */
#include "SupplyWarnings.h"

#include "BrazilianNumber.h"
#include "EptaStatements.h"
#include "ImportState.h"
#include "platform/db/JulianDay.h"

#include <cmath>

namespace epta {

using platform::db::Query;

namespace {

// Both the texts built below and isWarning() use this prefix: a text made with another one would
// no longer be recognised as a warning.
const QString kPrefix = QStringLiteral("- Aviso: ");

// Null and text that is no number both give nothing; a zero stays a value.
std::optional<double> number(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    bool ok = false;
    const double n = value.toDouble(&ok);
    return ok ? std::optional<double>(n) : std::nullopt;
}

// A moment may arrive as a date and time or as a day number. Anything else gives an invalid
// QDateTime, which check() takes as missing.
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
    // Rounding brings 09:59:59.999 to 36000, the same second as 10:00:00. At 23:59:59.999 it gives
    // 86400, which equals second 0 of the next day.
    return value.date().toJulianDay() * 86400 + qRound64(value.time().msecsSinceStartOfDay() / 1000.0);
}

// A missing value is bound as a null that still carries the number type.
void bind(Query& q, const char* name, const std::optional<double>& value) {
    platform::db::Param& p = q.paramByName(QString::fromLatin1(name));
    if (value)
        p.setAsFloat(*value);
    else
        p.setValue(QVariant(), platform::db::ParamKind::Number);
}

// Closes a statement once its row was read, also when reading it failed.
struct Closing {
    Query& q;
    ~Closing() { q.close(); }
};

} // namespace

SupplyFacts SupplyFacts::at(const Query& items, int row) {
    // A column the dataset lacks reads as an empty value, just like a null one.
    const auto value = [&](const char* field) {
        const platform::db::Field* f = items.findField(QString::fromLatin1(field));
        return f ? items.valueAt(row, f->index()) : QVariant();
    };
    SupplyFacts facts;
    facts.item = qint64(number(value("ID_IMPORTACAO_DADOS_EPTA_ITEM")).value_or(0));
    facts.company = number(value("CODIGO_EMPRESA"));
    facts.station = number(value("NUMERO_POSTO"));
    facts.tank = number(value("NUMERO_TANQUE"));
    facts.pump = number(value("NUMERO_BOMBA"));
    facts.nozzle = number(value("NUMERO_BICO"));
    facts.receipt = number(value("NUMERO_CUPOM"));
    facts.moment = dateTime(value("DATA_ABASTECIMENTO"));
    // Spaces are dropped so that "ABC 1D23" and "ABC1D23" count as one plate.
    facts.plate = value("IDENTIFICACAO_VEICULO").toString().remove(QLatin1Char(' '));
    facts.odometer = number(value("HODOMETRO"));
    facts.quantity = number(value("QUANTIDADE"));
    facts.unitPrice = number(value("VALOR_UNITARIO"));
    facts.total = number(value("VALOR_TOTAL_ABASTECIMENTO"));
    facts.product = value("IDENTIFICADOR_PRODUTO").toString();
    return facts;
}

SupplyWarnings::SupplyWarnings(double importId) : m_importId(importId) {
    m_otherImport.setName(QStringLiteral("qryAbastecimentoEmOutraImportacao"));
    m_otherImport.sql().setLines(EptaStatements::abastecimentoEmOutraImportacao());
    m_odometer.setName(QStringLiteral("qryHodometroAnterior"));
    m_odometer.sql().setLines(EptaStatements::hodometroAnterior());
    m_odometerDate.setName(QStringLiteral("qryDataHodometroAnterior"));
    m_odometerDate.sql().setLines(EptaStatements::dataHodometroAnterior());
}

// Builds the text that identifies a supply. Without a valid moment or a receipt number it is
// empty, and the callers then skip the search for repeats. A missing part becomes "-", so company
// 1, station 2 and no tank begin with "1|2|-", which differs from tank 0.
QString SupplyWarnings::supplyKey(const SupplyFacts& line) {
    if (!line.moment.isValid() || !line.receipt)
        return {};
    const auto part = [](const std::optional<double>& v) {
        // With 17 significant digits two different doubles cannot give the same text.
        return v ? QString::number(*v, 'g', 17) : QStringLiteral("-");
    };
    return QStringList{part(line.company), part(line.station), part(line.tank),
                       part(line.pump),    part(line.nozzle),  QString::number(seconds(line.moment)),
                       part(line.receipt)}
        .join(QLatin1Char('|'));
}

// Registers a supply without checking it, so later lines can be found to repeat it. A line
// registered here and then given to check() would be found as its own repeat.
void SupplyWarnings::remember(const SupplyFacts& line, int number) {
    if (const QString key = supplyKey(line); !key.isEmpty())
        m_seen.insert(key, number); // keeps the first line that held it
}

QStringList SupplyWarnings::check(const SupplyFacts& line, int number) {
    QStringList warnings;

    if (const QString key = supplyKey(line); !key.isEmpty()) {
        // Declared before the parameters are bound, so the statement is closed however the block
        // is left.
        const Closing closing{m_otherImport};
        m_otherImport.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(m_importId);
        bind(m_otherImport, "CODIGO_EMPRESA", line.company);
        bind(m_otherImport, "NUMERO_POSTO", line.station);
        bind(m_otherImport, "NUMERO_TANQUE", line.tank);
        bind(m_otherImport, "NUMERO_BOMBA", line.pump);
        bind(m_otherImport, "NUMERO_BICO", line.nozzle);
        bind(m_otherImport, "NUMERO_CUPOM", line.receipt);
        m_otherImport.paramByName(QStringLiteral("DATA_ABASTECIMENTO")).setAsDateTime(line.moment);
        m_otherImport.open();
        if (!m_otherImport.isEmpty()) {
            ++m_alreadyImported;
            warnings << alreadyImportedText(
                m_otherImport.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).asInteger(),
                ImportState::fromCode(m_otherImport.fieldByName(QStringLiteral("SITUACAO")).asString())
                    .label());
        }
        if (const auto earlier = m_seen.constFind(key); earlier != m_seen.cend())
            warnings << repeatedText(*earlier);
        else
            m_seen.insert(key, number);
    }

    // An odometer of zero was not read (a machine counted by its hour meter): nothing to compare.
    if (line.odometer && *line.odometer != 0.0 && line.moment.isValid() && !line.plate.isEmpty()) {
        // Both odometer statements take the same parameters; only the reading differs, first the
        // line's own and then the one found.
        const auto bindLine = [&](Query& q, double reading) {
            q.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(m_importId);
            q.paramByName(QStringLiteral("PLACA")).setAsString(line.plate);
            q.paramByName(QStringLiteral("HODOMETRO")).setAsFloat(reading);
            q.paramByName(QStringLiteral("DATA_ABASTECIMENTO")).setAsDateTime(line.moment);
        };
        std::optional<double> previous;
        {
            // The inner block copies the reading out and closes this statement before the second
            // one opens.
            const Closing closing{m_odometer};
            bindLine(m_odometer, *line.odometer);
            m_odometer.open();
            const platform::db::Field& highest = m_odometer.fieldByName(QStringLiteral("HODOMETRO"));
            if (!m_odometer.isEmpty() && !highest.isNull())
                previous = highest.asFloat();
        }
        // The comparison itself is left to the statement: a reading it returns is reported as it
        // stands, and the second statement finds its date.
        if (previous) {
            const Closing closing{m_odometerDate};
            bindLine(m_odometerDate, *previous);
            m_odometerDate.open();
            warnings << odometerText(
                *line.odometer, *previous,
                m_odometerDate.fieldByName(QStringLiteral("DATA_ABASTECIMENTO")).asDateTime().date());
        }
    }

    if (line.quantity && line.unitPrice && line.total) {
        // The slack grows with the amount: for 10 × 5,00 = 50 it is 0.00000005, and below 1 it
        // stays at 0.000000001.
        const double computed = *line.quantity * *line.unitPrice;
        // A hair of slack for the binary fractions: 0,05 off is still in.
        const double slack = 1e-9 * std::max(1.0, std::fabs(computed));
        if (std::fabs(computed - *line.total) > kTotalTolerance + slack)
            warnings << totalText(computed);
    }

    // Lines without warnings get no entry here.
    if (!warnings.isEmpty())
        m_byItem.insert(line.item, warnings);
    return warnings;
}

void SupplyWarnings::checkAll(const Query& items) {
    for (int row = 0; row < items.recordCount(); ++row)
        check(SupplyFacts::at(items, row), row + 1);
}

QString SupplyWarnings::alreadyImportedText(qint64 otherImport, const QString& stateLabel) {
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
    return kPrefix + QStringLiteral("valor total difere de quantidade × valor unitário (%1).")
                         .arg(BrazilianNumber::format(computedTotal, 2));
}

bool SupplyWarnings::isWarning(const QString& text) {
    return text.startsWith(kPrefix);
}

} // namespace epta
