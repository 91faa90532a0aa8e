#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <optional>

namespace platform::db {

// A number written in decimal that neither a double nor a 64-bit integer keeps digit for digit: more than 15
// significant digits that a double does not read back the same (12345678901234567,5), or a whole number past
// 64 bits. The layer carries its digits as written, so that a driver hands the value over exactly or refuses
// it; it is never rounded on the way.
//
// The static members are the layer's rules for numbers: a number read from a text is kept as a double when
// the double reads back as the same number (any of up to 15 significant digits does), as a 64-bit integer
// when it is whole and a double would change it (past 2^53), and as an ExactDecimal otherwise.
class ExactDecimal {
public:
    ExactDecimal() = default;

    // The digits in the engine's notation: an optional '-', digits, and a '.' before the decimals when there
    // are any; no exponent and no superfluous zero.
    const QString& text() const { return m_text; }
    // The same with `decimalSeparator` for the '.'.
    QString text(QChar decimalSeparator) const;
    // The nearest double: for arithmetic and comparisons that need no more.
    double toDouble() const;
    bool operator==(const ExactDecimal& other) const { return m_text == other.m_text; }

    // Optional blanks, optional sign, digits, optionally `decimalSeparator` and digits, optionally an
    // exponent, optional blanks: the number in the narrowest form that holds it exactly (see above). Null
    // when the text is not such a number or lies beyond a double's range.
    static std::optional<QVariant> parse(QStringView text, QChar decimalSeparator);
    // The same number as the nearest double (parse's toDouble()), read in one pass without a QVariant when
    // it is one of the numbers files hold (no exponent, at most 15 significant digits).
    static std::optional<double> parseDouble(QStringView text, QChar decimalSeparator);
    // A number of any type (a double, an integer of any width, an ExactDecimal) in the layer's form: a whole
    // number as a 64-bit integer only when a double would not hold it exactly. Null stays null.
    static QVariant normalized(const QVariant& number);
    // A whole number in the layer's form: a double when it holds the number exactly, else the integer.
    static QVariant ofInteger(qint64 value);
    // Whether `value` holds an ExactDecimal.
    static bool holds(const QVariant& value);
    // Whether `value` holds a whole number as an integer type.
    static bool isInteger(const QVariant& value);
    // Every digit of a number held as an integer or an ExactDecimal, with `decimalSeparator`; a null text
    // for a double, whose text is a matter of format.
    static QString exactText(const QVariant& value, QChar decimalSeparator);
    // Whether two numbers are the same number, every digit compared when either is held exactly.
    static bool same(const QVariant& a, const QVariant& b);

    // What an engine that keeps 64-bit integers and doubles answers for a number it would have to change:
    // the column's message when the value is written into one (its table, name and declared type, as the
    // ERP database's own precision checks word it), else one naming the value.
    static QString tooManyDigits(const QString& table, const QString& column, const QString& declaredType,
                                 const QVariant& value);

private:
    explicit ExactDecimal(QString text);
    static void registerConversions();

    QString m_text;
};

} // namespace platform::db

Q_DECLARE_METATYPE(platform::db::ExactDecimal)
