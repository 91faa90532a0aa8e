/*
 * Converts numbers, dates and variants to display text and back, using the separators and date
 * order held in one shared settings object. Each conversion reads those settings when it is
 * called, so a change shows from the next call on. formatVariant sends a value by its type to the
 * number or date formatters, and dates are written and read in the same order, worked out by
 * dateOrder. A date text that does not fit answers an empty optional.
 */
#include "RegionalSettings.h"

#include "ExactDecimal.h"

#include <QStringList>
#include <QtGlobal>
#include <cmath>

namespace platform::db {

RegionalSettings& RegionalSettings::current() {
    static RegionalSettings settings;
    return settings;
}

QString RegionalSettings::formatNumber(double value) const {
    if (std::isnan(value) || std::isinf(value))
        return QString::number(value);
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0,3. Very large or small
    // values come out with an exponent, so 0.00001 becomes 1E-05.
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), decimalSeparator);
    text.replace(QLatin1Char('e'), QLatin1Char('E'));
    return text;
}

std::optional<double> RegionalSettings::parseNumber(QStringView text) const {
    return ExactDecimal::parseDouble(text, decimalSeparator);
}

std::optional<QVariant> RegionalSettings::parseExactNumber(QStringView text) const {
    return ExactDecimal::parse(text, decimalSeparator);
}

QString RegionalSettings::formatExactNumber(const QVariant& value) const {
    const QString exact = ExactDecimal::exactText(value, decimalSeparator);
    // A null text, as opposed to an empty one, sends the value on to the double path below.
    if (!exact.isNull())
        return exact;
    // A whole number a double holds exactly shows every digit, also past the fifteen of the format.
    const double number = value.toDouble();
    // The bound is 2^53, past which doubles skip whole numbers; it also keeps the cast to qint64
    // in range. 1234567890123456 keeps its 16 digits here, where formatNumber would give
    // 1,23456789012346E+15. NaN fails the comparison and goes to formatNumber.
    if (std::fabs(number) <= 9007199254740992.0 && number == std::trunc(number))
        return QString::number(qint64(number));
    return formatNumber(number);
}

void RegionalSettings::dateOrder(Part order[3]) const {
    // The order of the first letters d, m and y in the short date format decides the order of the parts.
    int k = 0;
    QChar last;
    for (QChar c : shortDateFormat.toLower()) {
        // A run of one letter counts once, so "dd/mm/yyyy" fills day, month, year; the k test
        // keeps writes inside the three entries.
        if (c == last || k == 3)
            continue;
        if (c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) {
            order[k++] = c == QLatin1Char('d') ? Part::Day : c == QLatin1Char('m') ? Part::Month : Part::Year;
            last = c;
        }
    }
    // With fewer than three parts found, for instance in an empty format, day, month, year
    // replaces whatever was filled in.
    if (k != 3) {
        order[0] = Part::Day;
        order[1] = Part::Month;
        order[2] = Part::Year;
    }
}

QString RegionalSettings::formatDate(const QDate& value) const {
    if (!value.isValid())
        return {};
    Part order[3];
    dateOrder(order);
    QStringList parts;
    for (Part p : order) {
        switch (p) {
        case Part::Day:
            parts << QStringLiteral("%1").arg(value.day(), 2, 10, QLatin1Char('0'));
            break;
        case Part::Month:
            parts << QStringLiteral("%1").arg(value.month(), 2, 10, QLatin1Char('0'));
            break;
        case Part::Year:
            parts << QStringLiteral("%1").arg(value.year(), 4, 10, QLatin1Char('0'));
            break;
        }
    }
    return parts.join(dateSeparator);
}

QString RegionalSettings::formatDateTime(const QDateTime& value) const {
    if (!value.isValid())
        return {};
    QString text = formatDate(value.date());
    const QTime t = value.time();
    // The test counts milliseconds but the text stops at seconds, so half a second past midnight
    // still adds " 00:00:00".
    if (t.msecsSinceStartOfDay() != 0) {
        text += QLatin1Char(' ');
        auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
        text += two(t.hour()) + timeSeparator + two(t.minute()) + timeSeparator + two(t.second());
    }
    return text;
}

QString RegionalSettings::formatVariant(const QVariant& value) const {
    // Tested before the type, because a null variant can still carry one and would otherwise show
    // as 0 or False.
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return formatExactNumber(value);
    case QMetaType::QDateTime:
        return formatDateTime(value.toDateTime());
    case QMetaType::QDate:
        return formatDate(value.toDate());
    default:
        return ExactDecimal::holds(value) ? formatExactNumber(value) : value.toString();
    }
}

namespace {

// Fields of one to four ASCII digits separated by `separator`, at most `max` of them: their values and
// widths into `values` and `widths`; answers how many, or -1 when the text is not such a list. Reads the
// text where it is (a long load parses a date on every line).
int digitFields(QStringView text, QChar separator, int max, int values[], int widths[]) {
    int count = 0;
    int value = 0;
    int width = 0;
    // Runs one step past the end so that the last field is closed by the same branch as the
    // others.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            // Refuses an empty field, as in "1//2", after a trailing separator or in an empty
            // text, and any field beyond the room in the arrays.
            if (width == 0 || count == max)
                return -1;
            values[count] = value;
            widths[count] = width;
            ++count;
            value = 0;
            width = 0;
            continue;
        }
        const char16_t c = text[i].unicode();
        // Four digits at most keep a value within 9999, so the sum below cannot overflow.
        if (c < u'0' || c > u'9' || ++width > 4)
            return -1;
        value = value * 10 + (c - u'0');
    }
    return count;
}

} // namespace

std::optional<QDateTime> RegionalSettings::parseDateTime(const QString& text) const {
    const auto parsed = parseDateAndTime(text);
    if (!parsed)
        return std::nullopt;
    return QDateTime(parsed->first, parsed->second);
}

std::optional<std::pair<QDate, QTime>> RegionalSettings::parseDateAndTime(QStringView text) const {
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    const QStringView datePart = blank < 0 ? trimmed : trimmed.left(blank);
    const QStringView timePart = blank < 0 ? QStringView() : trimmed.mid(blank + 1).trimmed();

    int d[3];
    int widths[3];
    if (digitFields(datePart, dateSeparator, 3, d, widths) != 3)
        return std::nullopt;
    Part order[3];
    dateOrder(order);
    int day = 0, month = 0, year = 0, yearWidth = 0;
    for (int k = 0; k < 3; ++k) {
        if (order[k] == Part::Day) {
            day = d[k];
        } else if (order[k] == Part::Month) {
            month = d[k];
        } else {
            year = d[k];
            yearWidth = widths[k];
        }
    }
    // The width typed decides, not the value: 49 becomes 2049 and 50 becomes 1950, while 0049
    // stays the year 49.
    if (yearWidth <= 2)
        year += year < 50 ? 2000 : 1900; // two-digit years: the usual fifty-year window
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;

    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        int t[3];
        const int count = digitFields(timePart, timeSeparator, 3, t, widths);
        // Hours alone are refused, as is a malformed time (-1); "8:5" reads as 08:05:00.
        if (count < 2)
            return std::nullopt;
        time = QTime(t[0], t[1], count == 3 ? t[2] : 0);
        if (!time.isValid())
            return std::nullopt;
    }
    return std::pair{date, time};
}

} // namespace platform::db
