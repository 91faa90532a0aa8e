#include "ExactDecimal.h"

#include "RegionalSettings.h"

#include <QLocale>
#include <cmath>
#include <iterator>
#include <limits>

namespace platform::db {

namespace {

// Every whole number up to this magnitude is a double exactly.
constexpr qint64 kExactInDouble = qint64(1) << 53;
// Significant digits every double reads back as.
constexpr qsizetype kDoubleDigits = 15;
// An exponent past this is read no further: the double is then infinite or zero anyway.
constexpr qint64 kLongestExponent = 100000;
// Powers of ten a double holds exactly: dividing by one of them rounds once, as reading the text would.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr qsizetype kLargestExactPower = qsizetype(std::size(kExactPowersOfTen)) - 1;

// The numbers files hold, read in one pass: optional blanks, optional sign, digits and at most one
// `decimalSeparator`, optional blanks; no exponent and at most 15 significant digits. Their digits make a
// whole number a double holds exactly, and the decimals a power of ten it holds exactly, so one division
// gives the nearest double, the one reading the text gives. None for any other text, which parse() reads
// the long way.
std::optional<double> plainNumber(QStringView text, QChar decimalSeparator) {
    const char16_t* c = text.utf16();
    const char16_t* const end = c + text.size();
    while (c != end && *c == u' ')
        ++c;
    bool negative = false;
    if (c != end && (*c == u'+' || *c == u'-'))
        negative = *c++ == u'-';
    qint64 mantissa = 0;
    qsizetype digits = 0, significant = 0, decimals = 0;
    bool point = false;
    for (; c != end; ++c) {
        if (*c >= u'0' && *c <= u'9') {
            significant += significant > 0 || *c != u'0';
            if (significant <= kDoubleDigits) // past them the number is not plain
                mantissa = mantissa * 10 + (*c - u'0');
            decimals += point;
            ++digits;
        } else if (*c == decimalSeparator.unicode() && !point) {
            point = true;
        } else {
            break;
        }
    }
    while (c != end && *c == u' ')
        ++c;
    if (c != end || digits == 0 || significant > kDoubleDigits || decimals > kLargestExactPower)
        return std::nullopt;
    const double value = double(mantissa) / kExactPowersOfTen[decimals];
    return negative ? -value : value;
}

bool isAsciiDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// A number as its significant digits (no zero at either end; none for zero) and the place of the point
// among them: `point` digits stand before it (past the digits, zeros make up the rest; below zero, zeros
// come between the point and the digits).
struct Digits {
    bool negative = false;
    QString digits;
    qint64 point = 0;

    bool operator==(const Digits& other) const = default;

    static Digits of(bool negative, QString all, qint64 point) {
        qsizetype lead = 0;
        while (lead < all.size() && all.at(lead) == QLatin1Char('0'))
            ++lead;
        all.remove(0, lead);
        point -= lead;
        while (!all.isEmpty() && all.back() == QLatin1Char('0'))
            all.chop(1);
        if (all.isEmpty())
            return {};
        return {negative, all, point};
    }

    // The digits of the shortest text that reads back as `value`.
    static Digits of(double value) {
        // One digit before the point, then the exponent: "-1.2345e+16".
        const QString text = QString::number(value, 'e', QLocale::FloatingPointShortest);
        const qsizetype e = text.indexOf(QLatin1Char('e'));
        QString mantissa = text.left(e);
        const bool negative = mantissa.startsWith(QLatin1Char('-'));
        if (negative)
            mantissa.remove(0, 1);
        mantissa.remove(QLatin1Char('.'));
        return of(negative, mantissa, 1 + text.mid(e + 1).toLongLong());
    }

    bool isWhole() const { return point >= digits.size(); }

    QString text(QChar separator) const {
        if (digits.isEmpty())
            return QStringLiteral("0");
        QString result = negative ? QStringLiteral("-") : QString();
        if (point <= 0)
            result += QStringLiteral("0") + separator + QString(qsizetype(-point), QLatin1Char('0')) + digits;
        else if (point >= digits.size())
            result += digits + QString(qsizetype(point - digits.size()), QLatin1Char('0'));
        else
            result += digits.left(qsizetype(point)) + separator + digits.mid(qsizetype(point));
        return result;
    }
};

// A whole number in the layer's form.
QVariant integer(qint64 value) {
    if (value >= -kExactInDouble && value <= kExactInDouble)
        return double(value);
    return qlonglong(value);
}

// The digits of any number the layer holds.
Digits digitsOf(const QVariant& value) {
    if (ExactDecimal::holds(value)) {
        QString text = value.value<ExactDecimal>().text();
        const bool negative = text.startsWith(QLatin1Char('-'));
        if (negative)
            text.remove(0, 1);
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        const qint64 point = dot < 0 ? text.size() : dot;
        return Digits::of(negative, text.remove(QLatin1Char('.')), point);
    }
    if (ExactDecimal::isInteger(value)) {
        QString text = value.toString();
        const bool negative = text.startsWith(QLatin1Char('-'));
        if (negative)
            text.remove(0, 1);
        return Digits::of(negative, text, text.size());
    }
    return Digits::of(value.toDouble());
}

// Qt's registry of types outlives this code when it lives in a library that is unloaded (the plug-in, which
// a host may free and load again). The registry would then keep a pointer into the unloaded image, and the
// next copy asking for the type by its name would read it. So the copy that registered the type takes it out
// again when its image goes. Made when the image is loaded, so it goes after the conversions registered
// later, which Qt takes out on its own while the type is still known.
class RegisteredTypeRelease {
public:
    RegisteredTypeRelease() = default;
    RegisteredTypeRelease(const RegisteredTypeRelease&) = delete;
    RegisteredTypeRelease& operator=(const RegisteredTypeRelease&) = delete;
    ~RegisteredTypeRelease() {
        QMetaType ours = QMetaType::fromType<ExactDecimal>();
        // Asking for the id would register the type; a copy that was never asked has nothing to take out.
        const int id = ours.iface()->typeId.loadRelaxed();
        if (id == 0)
            return;
        // Another copy (the program's own) may have registered the name first: its entry stays. Looked up by
        // name, which answers nothing once Qt's registry is gone at the program's end (by number it would
        // warn).
        if (QMetaType::fromName(ours.name()).iface() == ours.iface())
            QMetaType::unregisterMetaType(ours);
    }
};

const RegisteredTypeRelease registeredTypeRelease;

} // namespace

ExactDecimal::ExactDecimal(QString text) : m_text(std::move(text)) {
    registerConversions();
}

void ExactDecimal::registerConversions() {
    // QVariant's own conversions (toDouble, toString) then work on a value held exactly, as on any number.
    static const bool registered = [] {
        QMetaType::registerConverter<ExactDecimal, double>(&ExactDecimal::toDouble);
        QMetaType::registerConverter<ExactDecimal, QString>([](const ExactDecimal& d) { return d.text(); });
        return true;
    }();
    (void)registered;
}

QString ExactDecimal::text(QChar decimalSeparator) const {
    QString result = m_text;
    return result.replace(QLatin1Char('.'), decimalSeparator);
}

double ExactDecimal::toDouble() const {
    return m_text.toDouble();
}

std::optional<QVariant> ExactDecimal::parse(QStringView text, QChar decimalSeparator) {
    if (const std::optional<double> plain = plainNumber(text, decimalSeparator))
        return *plain; // a double is the layer's form of these too
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto skipBlanks = [&] {
        while (i < n && text[i] == QLatin1Char(' '))
            ++i;
    };
    // The digits are only located while reading; a text is made of them only past the plain reading.
    const auto skipDigits = [&] {
        const qsizetype begin = i;
        while (i < n && isAsciiDigit(text[i]))
            ++i;
        return text.sliced(begin, i - begin);
    };
    skipBlanks();
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    const QStringView whole = skipDigits();
    QStringView fraction;
    if (i < n && text[i] == decimalSeparator) {
        ++i;
        fraction = skipDigits();
    }
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    qint64 exponent = 0;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            negativeExponent = text[i++] == QLatin1Char('-');
        const QStringView digits = skipDigits();
        if (digits.isEmpty())
            return std::nullopt;
        for (const QChar d : digits)
            exponent = std::min(kLongestExponent, exponent * 10 + (d.unicode() - '0'));
        if (negativeExponent)
            exponent = -exponent;
    }
    skipBlanks();
    if (i != n)
        return std::nullopt;

    const QString wholeText = whole.toString();
    const QString fractionText = fraction.toString();
    const QString notation = (negative ? QStringLiteral("-") : QString()) +
                             (whole.isEmpty() ? QStringLiteral("0") : wholeText) +
                             (fraction.isEmpty() ? QString() : QLatin1Char('.') + fractionText) +
                             QLatin1Char('e') + QString::number(exponent);
    bool ok = false;
    const double value = notation.toDouble(&ok);
    if (!ok || std::isinf(value))
        return std::nullopt;

    const Digits exact = Digits::of(negative, wholeText + fractionText, whole.size() + exponent);
    if (exact.digits.isEmpty())
        return value; // zero
    if (exact.isWhole() && exact.point <= 19) {
        bool fits = false;
        const qlonglong number = exact.text(QLatin1Char('.')).toLongLong(&fits);
        if (fits)
            return integer(number);
    }
    if (exact.digits.size() <= kDoubleDigits || Digits::of(value) == exact)
        return value;
    return QVariant::fromValue(ExactDecimal(exact.text(QLatin1Char('.'))));
}

std::optional<double> ExactDecimal::parseDouble(QStringView text, QChar decimalSeparator) {
    if (const std::optional<double> plain = plainNumber(text, decimalSeparator))
        return plain;
    const std::optional<QVariant> number = parse(text, decimalSeparator);
    return number ? std::optional<double>(number->toDouble()) : std::nullopt;
}

QVariant ExactDecimal::ofInteger(qint64 value) {
    return integer(value);
}

QVariant ExactDecimal::normalized(const QVariant& number) {
    if (number.isNull() || holds(number))
        return number;
    switch (number.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Int:
    case QMetaType::Short:
        return integer(number.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
    case QMetaType::UShort: {
        const qulonglong value = number.toULongLong();
        if (value <= qulonglong(std::numeric_limits<qint64>::max()))
            return integer(qint64(value));
        return QVariant::fromValue(ExactDecimal(QString::number(value)));
    }
    default:
        return number.toDouble();
    }
}

bool ExactDecimal::holds(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<ExactDecimal>();
}

bool ExactDecimal::isInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString ExactDecimal::exactText(const QVariant& value, QChar decimalSeparator) {
    if (holds(value))
        return value.value<ExactDecimal>().text(decimalSeparator);
    if (isInteger(value))
        return value.toString();
    return {};
}

bool ExactDecimal::same(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (!holds(a) && !holds(b) && !isInteger(a) && !isInteger(b))
        return a.toDouble() == b.toDouble();
    return digitsOf(a) == digitsOf(b);
}

QString ExactDecimal::tooManyDigits(const QString& table, const QString& column, const QString& declaredType,
                                    const QVariant& value) {
    const QString kept =
        QStringLiteral("Valor com mais dígitos do que o banco de dados guarda sem alterá-los");
    if (column.isEmpty())
        return kept +
               QStringLiteral(": %1.").arg(exactText(value, RegionalSettings::current().decimalSeparator));
    QString where = table.isEmpty() ? column : table + QLatin1Char('.') + column;
    if (!declaredType.isEmpty())
        where += QStringLiteral(" (%1)").arg(declaredType);
    return kept + QStringLiteral(" na coluna %1.").arg(where);
}

} // namespace platform::db
