/*
 * Checks how regional text becomes numbers and dates and back again, and how date-times map to
 * Julian days. Most tests read the shared RegionalSettings::current() and rely on it giving a
 * decimal comma and day/month/year dates. Tests that need other separators or another date order
 * build their own RegionalSettings and set its fields, so the shared object stays as it is.
 * Parsing returns an optional, and the tables therefore check that a value is present before they
 * look at it.
 */
#include "platform/db/RegionalSettings.h"

#include "platform/db/ExactDecimal.h"
#include "platform/db/JulianDay.h"
#include "support/QtPrinters.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace platform::db;

// Blanks around a number are accepted but not inside it, and blank text gives no value rather than
// zero. The point is refused both as a thousands mark (1.000,5) and as a decimal mark (12.5). An
// exponent needs digits on both sides of the E, so E3 and 1E fail while 1,5E3 gives 1500.
TEST(RegionalSettings, ParsesNumbersWithTheRegionalSeparator) {
    const RegionalSettings& rs = RegionalSettings::current();
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"12", true, 12},  {"  0045,50 ", true, 45.5}, {"-3,25", true, -3.25}, {"+7", true, 7},
        {",5", true, 0.5}, {"1,5E3", true, 1500},      {"1e-2", true, 0.01},   {"   ", false, 0},
        {"", false, 0},    {"1.000,5", false, 0},      {"12.5", false, 0},     {"12a", false, 0},
        {"1 2", false, 0}, {"E3", false, 0},           {"1E", false, 0},       {"-", false, 0},
    };
    for (const Case& c : cases) {
        const auto v = rs.parseNumber(QString::fromLatin1(c.text));
        EXPECT_EQ(v.has_value(), c.ok) << "'" << c.text << "'";
        // EXPECT_EQ does not stop the test, so an empty optional must be kept from the
        // dereference. Testing c.ok too avoids comparing a wrongly accepted text with its filler
        // value 0.
        if (v && c.ok) {
            EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
        }
    }
}

// A number is kept in the form that holds every digit it was written with: a double when the double reads
// back as the same number, a 64-bit integer when it is whole and a double would change it, else its digits.
TEST(RegionalSettings, NumbersKeepEveryDigitTheyWereWrittenWith) {
    const RegionalSettings& rs = RegionalSettings::current();
    // 9007199254740992 is 2 to the 53rd and fits a double; adding one gives a number a double
    // cannot hold, so that becomes Integer. The signed 64-bit range ends at 9223372036854775807,
    // so 9223372036854775808 falls to Digits while -9223372036854775808 is still Integer.
    enum Form { Double, Integer, Digits };
    struct Case {
        const char* text;
        Form form;
        // The text is normalised, not echoed: leading zeros and a fraction of zeros go, and the
        // exponent is worked into an exact number, so 1,234567890123456789e2 shows as
        // 123,4567890123456789.
        const char* shown; // as the platform shows it
    } cases[] = {
        {"12345678901234567", Integer, "12345678901234567"},
        {"1234567890123456789", Integer, "1234567890123456789"},
        {"-9223372036854775808", Integer, "-9223372036854775808"},
        {"  00012345678901234567 ", Integer, "12345678901234567"},
        {"12345678901234567,000", Integer, "12345678901234567"},
        {"1234567890123456789E0", Integer, "1234567890123456789"},
        {"9007199254740993", Integer, "9007199254740993"},
        {"9007199254740992", Double, "9007199254740992"},
        {"999999999999999", Double, "999999999999999"},
        {"1234567,891", Double, "1234567,891"},
        {"0,1", Double, "0,1"},
        {"1e20", Double, "1E+20"},
        {"12345678901234567,5", Digits, "12345678901234567,5"},
        {"1234567890123456,789", Digits, "1234567890123456,789"},
        {"9223372036854775808", Digits, "9223372036854775808"},
        {"-12345678901234567890", Digits, "-12345678901234567890"},
        {"0,12345678901234567", Digits, "0,12345678901234567"},
        {"1,234567890123456789e2", Digits, "123,4567890123456789"},
    };
    for (const Case& c : cases) {
        const auto v = rs.parseExactNumber(QString::fromLatin1(c.text));
        ASSERT_TRUE(v.has_value()) << c.text;
        // Double is what remains once the other two checks say no; it has no check of its own
        // here.
        const Form form = ExactDecimal::holds(*v) ? Digits : ExactDecimal::isInteger(*v) ? Integer : Double;
        EXPECT_EQ(form, c.form) << c.text;
        EXPECT_EQ(rs.formatExactNumber(*v), QString::fromLatin1(c.shown)) << c.text;
        EXPECT_EQ(rs.formatVariant(*v), QString::fromLatin1(c.shown)) << c.text;
        EXPECT_DOUBLE_EQ(v->toDouble(), *rs.parseNumber(QString::fromLatin1(c.text))) << c.text;
    }
    // 1e400 is above the largest finite double, about 1.8e308, and is refused instead of being
    // kept as digits.
    for (const char* text : {"", "  ", "1.000,5", "12a", "1e400", "-", ",", "1,5E"})
        EXPECT_FALSE(rs.parseExactNumber(QString::fromLatin1(text)).has_value()) << text;
    // Two numbers are the same only when every digit is.
    const auto number = [&rs](const char* text) { return *rs.parseExactNumber(QString::fromLatin1(text)); };
    EXPECT_TRUE(ExactDecimal::same(number("12345678901234567"), number("12345678901234567,0")));
    // As doubles these two would be equal, since 12345678901234567 rounds to 12345678901234568.
    // The same rounding makes the next comparison false.
    EXPECT_FALSE(ExactDecimal::same(number("12345678901234567"), number("12345678901234568")));
    EXPECT_FALSE(ExactDecimal::same(number("12345678901234567"), QVariant(12345678901234567.0)));
    EXPECT_TRUE(ExactDecimal::same(number("12345678901234567,5"), number("0012345678901234567,50")));
    EXPECT_TRUE(ExactDecimal::same(number("2,5"), QVariant(2.5)));
}

TEST(RegionalSettings, DecimalSeparatorIsASetting) {
    RegionalSettings rs;
    rs.decimalSeparator = QLatin1Char('.');
    EXPECT_DOUBLE_EQ(*rs.parseNumber(QStringLiteral("12.5")), 12.5);
    // One separator counts at a time: once the point is set, the comma is an invalid character.
    EXPECT_FALSE(rs.parseNumber(QStringLiteral("12,5")).has_value());
    EXPECT_EQ(rs.formatNumber(0.1), QStringLiteral("0.1"));
}

TEST(RegionalSettings, FormatsNumbersAndDates) {
    const RegionalSettings& rs = RegionalSettings::current();
    EXPECT_EQ(rs.formatNumber(12), QStringLiteral("12"));
    EXPECT_EQ(rs.formatNumber(45.5), QStringLiteral("45,5"));
    // The sum is 0.30000000000000004 as a double, so formatting has to round to get 0,3.
    EXPECT_EQ(rs.formatNumber(0.1 + 0.2), QStringLiteral("0,3"));
    // A time of midnight is left out, so the text does not tell a bare date from an explicit
    // 00:00.
    EXPECT_EQ(rs.formatDateTime(QDateTime(QDate(2024, 1, 5), QTime(0, 0))), QStringLiteral("05/01/2024"));
    EXPECT_EQ(rs.formatDateTime(QDateTime(QDate(2024, 1, 5), QTime(7, 8, 9))),
              QStringLiteral("05/01/2024 07:08:09"));
}

// Two-digit years are placed in a century: 24 gives 2024, 50 gives 1950 and 99 gives 1999. A time
// needs at least hours and minutes, and spaces, not a tab, divide it from the date.
TEST(RegionalSettings, ParsesDayMonthYearDates) {
    const RegionalSettings& rs = RegionalSettings::current();
    struct Case {
        const char* text;
        QDateTime expected; // invalid: rejected
    } cases[] = {
        {"05/01/2024 10:30:15", QDateTime(QDate(2024, 1, 5), QTime(10, 30, 15))},
        {"5/1/2024", QDateTime(QDate(2024, 1, 5), QTime(0, 0))},
        {"31/12/99 23:59", QDateTime(QDate(1999, 12, 31), QTime(23, 59))},
        {"29/02/2023", QDateTime()},
        {"05/01/2024 25:00:00", QDateTime()},
        {" ", QDateTime()},
        {"2024-01-05", QDateTime()},
        {"05/01/2024 10", QDateTime()},
        {"  05/01/2024   10:30  ", QDateTime(QDate(2024, 1, 5), QTime(10, 30))},
        {"05/01/0024", QDateTime(QDate(24, 1, 5), QTime(0, 0))}, // four digits: no window
        {"05/01/24", QDateTime(QDate(2024, 1, 5), QTime(0, 0))},
        {"05/01/50", QDateTime(QDate(1950, 1, 5), QTime(0, 0))},
        {"05/01/20245", QDateTime()},
        {"05//2024", QDateTime()},
        {"05/01/2024/1", QDateTime()},
        {"05/01/", QDateTime()},
        {"05/01/2024 10:30:15:00", QDateTime()},
        {"05/01/2024 10:", QDateTime()},
        {"05/01/2024\t10:30", QDateTime()},
        {"05/01/2024 1O:30", QDateTime()},
        {"\xef\xbc\x90"
         "5/01/2024",
         QDateTime()}, // a full-width digit is not a digit here
    };
    for (const Case& c : cases) {
        // UTF-8 decoding turns the three escaped bytes into one full-width digit; Latin-1 would
        // make three other characters of them.
        const auto v = rs.parseDateTime(QString::fromUtf8(c.text));
        EXPECT_EQ(v.has_value(), c.expected.isValid()) << c.text;
        if (v && c.expected.isValid()) {
            EXPECT_EQ(*v, c.expected) << c.text;
        }
    }
}

TEST(RegionalSettings, ParsesDatesInTheShortDateFormatsOrder) {
    RegionalSettings rs;
    rs.shortDateFormat = QStringLiteral("MM-dd-yy");
    rs.dateSeparator = QLatin1Char('-');
    rs.timeSeparator = QLatin1Char('.');
    EXPECT_EQ(rs.parseDateTime(QStringLiteral("01-05-24 10.30")),
              QDateTime(QDate(2024, 1, 5), QTime(10, 30)));
    EXPECT_FALSE(rs.parseDateTime(QStringLiteral("01/05/24")).has_value());
    // Parsing must follow the field's present value, since the same object is reused with a new
    // order.
    rs.shortDateFormat = QStringLiteral("yyyy-MM-dd");
    EXPECT_EQ(rs.parseDateTime(QStringLiteral("2024-01-05")), QDateTime(QDate(2024, 1, 5), QTime(0, 0)));
    EXPECT_FALSE(rs.parseDateTime(QStringLiteral("05-01-2024")).has_value());
}

TEST(JulianDay, RoundTripsAndKeepsDayArithmetic) {
    const QDateTime t(QDate(2024, 3, 1), QTime(23, 59, 59));
    EXPECT_EQ(fromJulianDay(toJulianDay(t)), t);
    const QDateTime midnight(QDate(2024, 3, 1), QTime(0, 0));
    // Julian days begin at noon, which is why a midnight ends in .5.
    EXPECT_DOUBLE_EQ(toJulianDay(midnight), 2460370.5);
    // Three hours are 0.125 of a day.
    EXPECT_NEAR(toJulianDay(midnight.addSecs(3 * 3600)) - toJulianDay(midnight), 0.125, 1e-9);
    // The final bound of a period, the date plus 0.99999, still covers 23:59:59.
    EXPECT_LE(toJulianDay(t), toJulianDay(midnight) + 0.99999);
}
