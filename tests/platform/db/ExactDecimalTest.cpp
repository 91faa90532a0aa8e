/*
 * Checks how decimal text becomes a stored number: which form the parser picks, and that a double
 * result matches the expected one bit for bit. A fixed table pins form and value for chosen texts,
 * then two seeded random tests cover far more texts. One of these compares the parser with Qt's
 * own reading, the other compares parse with parseDouble. The helpers in the unnamed namespace
 * name the form of a result and expose a double's bits.
 */
#include "platform/db/ExactDecimal.h"

#include "support/QtPrinters.h"

#include <QString>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

using namespace platform::db;

namespace {

enum class Form { None, Double, Integer, Digits };

// Sorts a parse result into one of the forms. None stands both for an empty optional and for a
// variant of an unexpected type, so a row expecting Double, Integer or Digits fails in either
// case.
Form formOf(const std::optional<QVariant>& v) {
    if (!v)
        return Form::None;
    if (ExactDecimal::holds(*v))
        return Form::Digits;
    if (ExactDecimal::isInteger(*v))
        return Form::Integer;
    return v->typeId() == QMetaType::Double ? Form::Double : Form::None;
}

// A double's bits, so that -0 and 0 differ and no rounding hides behind a tolerance.
quint64 bitsOf(double d) {
    quint64 bits = 0;
    // Copying the bytes is the well-defined way to read a double's representation; a pointer cast
    // would break the aliasing rules.
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

} // namespace

// Every form a number read from a file or a text column can take, with the separator the caller names.
TEST(ExactDecimal, ParsesEachTextIntoItsNarrowestExactForm) {
    // The rows sit on the borders between forms. 9007199254740992 is 2^53 and stays a double,
    // 9007199254740993 has no double of its own and becomes an integer, and 9223372036854775808 is
    // one past the largest signed 64-bit integer, so it is kept as digits.
    struct Case {
        const char* text;
        char separator;
        Form form;
        double value;       // the double, for Form::Double
        const char* digits; // the integer's or the ExactDecimal's text otherwise
    } cases[] = {
        {"0", '.', Form::Double, 0.0, ""},
        {"-0", '.', Form::Double, -0.0, ""},
        {"-0,000", ',', Form::Double, -0.0, ""},
        {"+0.0", '.', Form::Double, 0.0, ""},
        {"12", '.', Form::Double, 12.0, ""},
        {"  +0045,50  ", ',', Form::Double, 45.5, ""},
        {"-3,25", ',', Form::Double, -3.25, ""},
        {",5", ',', Form::Double, 0.5, ""},
        {"5,", ',', Form::Double, 5.0, ""},
        {"0000000000000000000000001.25", '.', Form::Double, 1.25, ""},
        {"12.000", '.', Form::Double, 12.0, ""},
        {"0.1", '.', Form::Double, 0.1, ""},
        {"0.3", '.', Form::Double, 0.3, ""},
        {"-1234567.891", '.', Form::Double, -1234567.891, ""},
        {"00000050,123", ',', Form::Double, 50.123, ""},
        {"999999999999999", '.', Form::Double, 999999999999999.0, ""},
        {"99999999999999.9", '.', Form::Double, 99999999999999.9, ""},
        {"0.000000000000000000001", '.', Form::Double, 1e-21, ""},
        {"0.00000000000000000000000123", '.', Form::Double, 1.23e-24, ""},
        {"123.4500000000000000000", '.', Form::Double, 123.45, ""},
        {"9007199254740992", '.', Form::Double, 9007199254740992.0, ""},
        {"1e20", '.', Form::Double, 1e20, ""},
        {"1,5E3", ',', Form::Double, 1500.0, ""},
        {"1e-2", '.', Form::Double, 0.01, ""},
        {"25E-1", '.', Form::Double, 2.5, ""},
        {"1e-400", '.', Form::None, 0, ""},
        {"0.1000000000000000055511151231257827", '.', Form::Digits, 0,
         "0.1000000000000000055511151231257827"},
        {"9007199254740993", '.', Form::Integer, 0, "9007199254740993"},
        {"-9223372036854775808", '.', Form::Integer, 0, "-9223372036854775808"},
        {"  00012345678901234567 ", '.', Form::Integer, 0, "12345678901234567"},
        {"12345678901234567.000", '.', Form::Integer, 0, "12345678901234567"},
        {"1234567890123456789E0", '.', Form::Integer, 0, "1234567890123456789"},
        {"9223372036854775808", '.', Form::Digits, 0, "9223372036854775808"},
        {"12345678901234567,5", ',', Form::Digits, 0, "12345678901234567.5"},
        {"0.12345678901234567", '.', Form::Digits, 0, "0.12345678901234567"},
        {"-0.0000000000000000000012345678901234567", '.', Form::Digits, 0,
         "-0.0000000000000000000012345678901234567"},
        {"1.234567890123456789e2", '.', Form::Digits, 0, "123.4567890123456789"},
        {"", '.', Form::None, 0, ""},
        {"   ", '.', Form::None, 0, ""},
        {"-", '.', Form::None, 0, ""},
        {".", '.', Form::None, 0, ""},
        {"+.", '.', Form::None, 0, ""},
        {"12,5", '.', Form::None, 0, ""},
        {"12.5", ',', Form::None, 0, ""},
        {"1.000,5", ',', Form::None, 0, ""},
        {"--1", '.', Form::None, 0, ""},
        {"1 2", '.', Form::None, 0, ""},
        {"12a", '.', Form::None, 0, ""},
        {"0x10", '.', Form::None, 0, ""},
        {"E3", '.', Form::None, 0, ""},
        {"1E", '.', Form::None, 0, ""},
        {"1e+", '.', Form::None, 0, ""},
        {"1e400", '.', Form::None, 0, ""},
        {"\t1", '.', Form::None, 0, ""},
        {"١٢", '.', Form::None, 0, ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const auto v = ExactDecimal::parse(text, QLatin1Char(c.separator));
        // This must be an assertion that ends the test: the switch below dereferences v, which is
        // empty when parsing was refused.
        ASSERT_EQ(formOf(v), c.form) << "'" << c.text << "'";
        switch (c.form) {
        case Form::Double:
            EXPECT_EQ(bitsOf(v->toDouble()), bitsOf(c.value)) << c.text << " gave " << v->toDouble();
            break;
        case Form::Integer:
            EXPECT_EQ(v->toString(), QString::fromLatin1(c.digits)) << c.text;
            break;
        case Form::Digits:
            // The kept text is normalized, not the input: a comma comes back as a point, and an
            // exponent is worked in, so 1.234567890123456789e2 gives 123.4567890123456789.
            EXPECT_EQ(v->value<ExactDecimal>().text(), QString::fromLatin1(c.digits)) << c.text;
            break;
        case Form::None:
            break;
        }
    }
}

// Plain decimals as files write them: the double must be the nearest one to the written number, as a
// correctly rounded reading of the whole text gives, never one off in the last bit.
TEST(ExactDecimal, PlainDecimalsReadAsTheNearestDouble) {
    // The fixed seed makes every run produce the same texts, so a failure can be repeated.
    std::mt19937_64 random(20261217);
    for (int i = 0; i < 20000; ++i) {
        const int wholeDigits = int(random() % 16);
        const int fractionDigits = int(random() % 23);
        QString text = random() % 2 ? QStringLiteral("-") : QString();
        for (int d = 0; d < wholeDigits; ++d)
            text += QChar(u'0' + char16_t(random() % 10));
        // With no whole digits a fraction is forced, at least one digit long, since a bare sign or
        // empty text is no number. Three whole digits and no fraction give a text like 123,
        // without a separator.
        if (fractionDigits > 0 || wholeDigits == 0) {
            text += QLatin1Char(',');
            for (int d = 0; d < std::max(fractionDigits, 1); ++d)
                text += QChar(u'0' + char16_t(random() % 10));
        }
        const auto v = ExactDecimal::parse(text, QLatin1Char(','));
        ASSERT_TRUE(v.has_value()) << qPrintable(text);
        bool ok = false;
        const double nearest = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        ASSERT_TRUE(ok) << qPrintable(text);
        EXPECT_EQ(bitsOf(v->toDouble()), bitsOf(nearest)) << qPrintable(text);
    }
}

// Holds parseDouble to parse: both must accept the same texts, and for accepted ones the double
// must have the same bits as parse's result converted to double.
TEST(ExactDecimal, TheDoubleReadInOnePassIsParsesWhateverTheText) {
    // Texts of the characters a number is made of, in any order, some with blanks around: numbers of every
    // length (past the 15 digits read in one pass too), and texts that are not numbers.
    const char alphabet[] = "0123456789000,,.--+ eE";
    std::mt19937_64 random(20261218);
    int numbers = 0;
    for (int i = 0; i < 40000; ++i) {
        QString text;
        const int length = int(random() % 26);
        // Subtracting one keeps the terminating null out of the draw. Repeated characters weight
        // it: 0 fills four of the 22 places.
        for (int c = 0; c < length; ++c)
            text += QLatin1Char(alphabet[random() % (sizeof alphabet - 1)]);
        if (random() % 3 == 0) // mostly digits around one separator, as files hold them
            text = QStringLiteral("  %1,%2 ").arg(qulonglong(random() % 100000000)).arg(random() % 1000);
        const auto exact = ExactDecimal::parse(text, QLatin1Char(','));
        const auto quick = ExactDecimal::parseDouble(text, QLatin1Char(','));
        // Stops the test on a mismatch, so quick is known to hold a value when it is dereferenced
        // below.
        ASSERT_EQ(quick.has_value(), exact.has_value()) << qPrintable(text);
        if (exact) {
            EXPECT_EQ(bitsOf(*quick), bitsOf(exact->toDouble())) << qPrintable(text);
            ++numbers;
        }
    }
    // Guards against a run that compares almost nothing but refusals. The well-formed texts alone
    // make up about a third of the 40000 rounds, some 13300.
    EXPECT_GT(numbers, 10000);
    // Short edge cases the random draw might miss; here only acceptance is compared, not the
    // value.
    for (const char* text :
         {"", " ", "-", ",", "-,", "0", "-0", "+0,0", ",5", "5,", "1,5e3", "1 5", "12345678901234567"})
        EXPECT_EQ(ExactDecimal::parseDouble(QString::fromLatin1(text), QLatin1Char(',')).has_value(),
                  ExactDecimal::parse(QString::fromLatin1(text), QLatin1Char(',')).has_value())
            << text;
}
