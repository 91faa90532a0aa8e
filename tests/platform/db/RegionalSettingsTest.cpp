#include "platform/db/RegionalSettings.h"

#include "platform/db/JulianDay.h"
#include "support/QtPrinters.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace platform::db;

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
        if (v && c.ok) {
            EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
        }
    }
}

TEST(RegionalSettings, DecimalSeparatorIsASetting) {
    RegionalSettings rs;
    rs.decimalSeparator = QLatin1Char('.');
    EXPECT_DOUBLE_EQ(*rs.parseNumber(QStringLiteral("12.5")), 12.5);
    EXPECT_FALSE(rs.parseNumber(QStringLiteral("12,5")).has_value());
    EXPECT_EQ(rs.formatNumber(0.1), QStringLiteral("0.1"));
}

TEST(RegionalSettings, FormatsNumbersAndDates) {
    const RegionalSettings& rs = RegionalSettings::current();
    EXPECT_EQ(rs.formatNumber(12), QStringLiteral("12"));
    EXPECT_EQ(rs.formatNumber(45.5), QStringLiteral("45,5"));
    EXPECT_EQ(rs.formatNumber(0.1 + 0.2), QStringLiteral("0,3"));
    EXPECT_EQ(rs.formatDateTime(QDateTime(QDate(2024, 1, 5), QTime(0, 0))), QStringLiteral("05/01/2024"));
    EXPECT_EQ(rs.formatDateTime(QDateTime(QDate(2024, 1, 5), QTime(7, 8, 9))),
              QStringLiteral("05/01/2024 07:08:09"));
}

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
    rs.shortDateFormat = QStringLiteral("yyyy-MM-dd");
    EXPECT_EQ(rs.parseDateTime(QStringLiteral("2024-01-05")), QDateTime(QDate(2024, 1, 5), QTime(0, 0)));
    EXPECT_FALSE(rs.parseDateTime(QStringLiteral("05-01-2024")).has_value());
}

TEST(JulianDay, RoundTripsAndKeepsDayArithmetic) {
    const QDateTime t(QDate(2024, 3, 1), QTime(23, 59, 59));
    EXPECT_EQ(fromJulianDay(toJulianDay(t)), t);
    const QDateTime midnight(QDate(2024, 3, 1), QTime(0, 0));
    EXPECT_DOUBLE_EQ(toJulianDay(midnight), 2460370.5);
    // Three hours are 0.125 of a day.
    EXPECT_NEAR(toJulianDay(midnight.addSecs(3 * 3600)) - toJulianDay(midnight), 0.125, 1e-9);
    // The final bound of a period, the date plus 0.99999, still covers 23:59:59.
    EXPECT_LE(toJulianDay(t), toJulianDay(midnight) + 0.99999);
}
