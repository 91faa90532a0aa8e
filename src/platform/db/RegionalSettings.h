#pragma once

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

namespace platform::db {

// The workstation's regional settings that every conversion between text, numbers and dates follows.
// One process-wide object; the values are settings the program sets at start-up (file-loading screens
// read the decimal separator and the code page of files without a byte-order mark from here), not
// constants spread over the code. Until then they hold a Brazilian workstation's defaults.
class RegionalSettings {
public:
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy"); // day, month, year order and widths
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QChar decimalSeparator = QLatin1Char(',');
    QByteArray codePage = "Windows-1252"; // single-byte code page of text without a byte-order mark

    static RegionalSettings& current();

    // Number as the platform shows it: up to 15 significant digits, no group separators.
    QString formatNumber(double value) const;
    // Optional blanks, optional sign, digits, optional decimal separator and digits, optional exponent,
    // optional blanks. Anything else (blanks only included) is not a number.
    std::optional<double> parseNumber(QStringView text) const;
    // The same number kept exactly: a double, a 64-bit integer or an ExactDecimal (see there).
    std::optional<QVariant> parseExactNumber(QStringView text) const;
    // A number held in any of those forms: every digit of a whole number or an ExactDecimal, any other
    // double as above.
    QString formatExactNumber(const QVariant& value) const;

    // "dd/mm/yyyy" for a date without time, followed by " hh:nn:ss" when the time is not midnight.
    QString formatDateTime(const QDateTime& value) const;
    QString formatDate(const QDate& value) const;
    // Date in the short date format's order with the date separator, optionally followed by a blank and
    // hours, minutes and optional seconds with the time separator.
    std::optional<QDateTime> parseDateTime(const QString& text) const;
    // The same, as a date and a time of day: a local date-time costs a look at the time zone rules.
    std::optional<std::pair<QDate, QTime>> parseDateAndTime(QStringView text) const;

    // Any value as the platform shows it: numbers and dates as above, Booleans "True"/"False", null as an
    // empty text, anything else as its own text.
    QString formatVariant(const QVariant& value) const;

private:
    enum class Part { Day, Month, Year };
    void dateOrder(Part order[3]) const;
};

} // namespace platform::db
