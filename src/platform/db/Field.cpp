/*
 * Converts the values of one dataset column between the form kept for its kind and the types
 * callers ask for. Nothing is cached here: reads fetch the current value from the Query by column
 * index and then translate it by kind. The typed setters funnel through setValue, which runs
 * convert before handing the result to the Query. Text is parsed and formatted by the current
 * regional settings, and date-times cross into numbers as Julian days.
 */
#include "Field.h"

#include "DbError.h"
#include "ExactDecimal.h"
#include "JulianDay.h"
#include "Query.h"
#include "RegionalSettings.h"

#include <cmath>

namespace platform::db {

// The dataset pointer is stored without taking ownership and is dereferenced unchecked on every
// access to a value, so the Query must outlive the field.
Field::Field(Query* dataSet, int index, const QString& name, FieldKind kind, int size)
    : m_dataSet(dataSet), m_index(index), m_name(name), m_kind(kind), m_size(size) {}

// Matches fragments of the upper-cased type, so the order of the tests decides when several fit:
// LONG VARCHAR also contains CHAR, but the earlier LONG test makes it LargeText. A type that
// matches nothing, an empty one included, is a Number.
FieldKind Field::kindFromDeclaredType(const QString& declaredType, int* size) {
    const QString t = declaredType.toUpper();
    if (size) {
        *size = 0;
        // Takes the first number in the parentheses: VARCHAR2(40) gives 40 and NUMBER(10,2) gives
        // 10. Without parentheses the size stays 0.
        const int open = int(t.indexOf(QLatin1Char('(')));
        if (open >= 0) {
            const int close = int(t.indexOf(QLatin1Char(')'), open));
            *size = t.mid(open + 1, close - open - 1).section(QLatin1Char(','), 0, 0).trimmed().toInt();
        }
    }
    if (t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("LONG")) ||
        t.contains(QLatin1String("MEMO")))
        return FieldKind::LargeText;
    if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("RAW")) ||
        t.contains(QLatin1String("BINARY")))
        return FieldKind::Bytes;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return FieldKind::DateTime;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")))
        return FieldKind::Text;
    return FieldKind::Number; // NUMBER, INTEGER, REAL, NUMERIC, DECIMAL, FLOAT ...
}

QVariant Field::value() const {
    return m_dataSet->fieldValue(m_index);
}

QVariant Field::oldValue() const {
    return m_dataSet->fieldOldValue(m_index);
}

bool Field::isModified() const {
    return m_dataSet->fieldModified(m_index);
}

QString Field::toText(const QVariant& value, FieldKind kind) {
    if (value.isNull())
        return {};
    switch (kind) {
    case FieldKind::Number:
        return RegionalSettings::current().formatExactNumber(value);
    case FieldKind::DateTime:
        return RegionalSettings::current().formatDateTime(value.toDateTime());
    // Latin-1 turns every byte into one character, so bytes that are not valid UTF-8 still show.
    case FieldKind::Bytes:
        return QString::fromLatin1(value.toByteArray());
    default:
        return value.toString();
    }
}

QString Field::asString() const {
    return toText(value(), m_kind);
}

// Null reads as 0.0, so callers that must tell it from a stored zero need isNull. A date-time
// gives its Julian day: 2000-01-01 18:00 is 2451545.25. Other kinds are parsed as text and raise a
// DataSetError when that fails.
double Field::asFloat() const {
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    switch (m_kind) {
    case FieldKind::Number:
        return v.toDouble();
    case FieldKind::DateTime:
        return toJulianDay(v.toDateTime());
    default: {
        const auto number = RegionalSettings::current().parseNumber(v.toString());
        if (!number)
            throw DataSetError(QStringLiteral("\"%1\" não é um valor numérico válido (campo %2).")
                                   .arg(v.toString(), m_name));
        return *number;
    }
    }
}

qint64 Field::asInteger() const {
    const QVariant v = value();
    // An integer skips the double: 9007199254740993 would come back from one as 9007199254740992.
    if (m_kind == FieldKind::Number && ExactDecimal::isInteger(v))
        return v.toLongLong();
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3; null gives 0 through asFloat.
    return qint64(std::llround(asFloat()));
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    if (v.isNull())
        return {};
    switch (m_kind) {
    case FieldKind::DateTime:
        return v.toDateTime();
    case FieldKind::Number:
        return fromJulianDay(v.toDouble());
    default: {
        const auto dt = RegionalSettings::current().parseDateTime(v.toString());
        if (!dt)
            throw DataSetError(
                QStringLiteral("\"%1\" não é uma data e hora válida (campo %2).").arg(v.toString(), m_name));
        return *dt;
    }
    }
}

// Numbers are true when nonzero, but other kinds only when their trimmed text is one of the listed
// words in either case: a numeric 2 is true, the text "2" false.
bool Field::asBoolean() const {
    const QVariant v = value();
    if (v.isNull())
        return false;
    if (m_kind == FieldKind::Number)
        return v.toDouble() != 0.0;
    const QString t = v.toString().trimmed().toUpper();
    return t == QLatin1String("1") || t == QLatin1String("S") || t == QLatin1String("T") ||
           t == QLatin1String("TRUE") || t == QLatin1String("Y");
}

QByteArray Field::asBytes() const {
    const QVariant v = value();
    if (v.isNull())
        return {};
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

// Each branch returns the form its kind is stored in, or a null QVariant for null and empty input.
QVariant Field::convert(const QVariant& value) const {
    if (value.isNull())
        return {};
    const bool isText = value.typeId() == QMetaType::QString;
    switch (m_kind) {
    case FieldKind::Number: {
        if (isText) {
            // Kept exactly: a number a double would change goes on as its digits, for the driver to store
            // exactly or refuse.
            const QString text = value.toString();
            // A QVariant holding an empty string is not itself null, so the check at the top lets
            // it through; here it becomes null instead of a parse error.
            if (text.isEmpty())
                return {};
            const auto number = RegionalSettings::current().parseExactNumber(text);
            if (!number)
                throw DataSetError(
                    QStringLiteral("\"%1\" não é um valor numérico válido (campo %2).").arg(text, m_name));
            return *number;
        }
        if (value.typeId() == QMetaType::QDateTime)
            return toJulianDay(value.toDateTime());
        if (ExactDecimal::holds(value) || ExactDecimal::isInteger(value))
            return ExactDecimal::normalized(value);
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            throw DataSetError(QStringLiteral("Valor inválido para o campo numérico %1.").arg(m_name));
        return d;
    }
    case FieldKind::DateTime: {
        if (isText) {
            const QString text = value.toString();
            if (text.isEmpty())
                return {};
            const auto dt = RegionalSettings::current().parseDateTime(text);
            if (!dt)
                throw DataSetError(
                    QStringLiteral("\"%1\" não é uma data e hora válida (campo %2).").arg(text, m_name));
            return *dt;
        }
        // A bare date becomes midnight of that day.
        if (value.typeId() == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime();
        // What is left is read as a Julian day number, the inverse of asFloat: 2451544.5 is
        // midnight of 2000-01-01.
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            throw DataSetError(QStringLiteral("Valor inválido para o campo de data %1.").arg(m_name));
        return fromJulianDay(d);
    }
    case FieldKind::Bytes: {
        const QByteArray bytes =
            value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
        return bytes.isEmpty() ? QVariant() : QVariant(bytes);
    }
    case FieldKind::Text:
    case FieldKind::LargeText: {
        const QString text = RegionalSettings::current().formatVariant(value);
        return text.isEmpty() ? QVariant() : QVariant(text); // Oracle keeps no empty texts
    }
    }
    // Reached only if the kind is none of the enumerators, since every case above returns.
    return value;
}

// The conversion finishes before the dataset is called, so a value that raises an error leaves the
// record as it was.
void Field::setValue(const QVariant& value) {
    m_dataSet->setFieldValue(m_index, convert(value));
}

void Field::setAsString(const QString& value) {
    setValue(QVariant(value));
}

void Field::setAsFloat(double value) {
    setValue(QVariant(value));
}

void Field::setAsInteger(qint64 value) {
    setValue(QVariant(qlonglong(value)));
}

void Field::setAsDateTime(const QDateTime& value) {
    // An invalid date-time is turned into null here because convert passes a QDateTime on without
    // checking its validity.
    setValue(value.isValid() ? QVariant(value) : QVariant());
}

} // namespace platform::db
