/*
 * Turns one column of a statement's current row into a typed QVariant. The conversion depends on
 * both the storage class the engine reports for that value and the field kind asked for, because
 * the engine can store any class in an ordinary column. Content that does not fit a number or
 * date-time kind comes back as text or bytes instead of raising an error.
 */
#include "SqliteRowReader.h"

#include "ExactDecimal.h"
#include "RegionalSettings.h"

#include <sqlite3.h>

namespace platform::db {

namespace {

QString storedText(sqlite3_stmt* stmt, int column) {
    // The text call comes before the length call, so the byte count is that of the UTF-8 form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

QByteArray storedBytes(sqlite3_stmt* stmt, int column) {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    return QByteArray(data, sqlite3_column_bytes(stmt, column));
}

} // namespace

std::optional<FieldKind> SqliteRowReader::kindOfStored(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return FieldKind::Number;
    case SQLITE_BLOB:
        return FieldKind::Bytes;
    case SQLITE_TEXT:
        return FieldKind::Text;
    // A null tells nothing about the column's kind, so the caller gets no answer for this row.
    default:
        return std::nullopt;
    }
}

QVariant SqliteRowReader::dateTime(sqlite3_stmt* stmt, int column, int stored) {
    switch (stored) {
    case SQLITE_INTEGER:
        return m_dates.fromJulianDay(double(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return m_dates.fromJulianDay(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        const QString text = storedText(stmt, column);
        // ISO text is tried first, then the regional format; text that neither can read is
        // returned unchanged, so its content stays visible.
        QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
        if (!dt.isValid()) {
            if (const auto parsed = RegionalSettings::current().parseDateTime(text))
                dt = *parsed;
        }
        return dt.isValid() ? QVariant(dt) : QVariant(text);
    }
    default:
        return storedBytes(stmt, column);
    }
}

QVariant SqliteRowReader::value(sqlite3_stmt* stmt, int column, FieldKind kind) {
    // Read before the value itself, because the engine leaves the reported type undefined once a
    // column call has converted the value.
    const int stored = sqlite3_column_type(stmt, column);
    if (stored == SQLITE_NULL)
        return {};
    switch (kind) {
    case FieldKind::Number:
        switch (stored) {
        case SQLITE_INTEGER:
            // An integer a double would change is kept as it is stored, so writing it back changes nothing.
            return ExactDecimal::ofInteger(sqlite3_column_int64(stmt, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt, column);
        case SQLITE_TEXT: {
            QString text = storedText(stmt, column);
            // The decimal separator is a point whatever the regional settings say; text that does
            // not parse as a number is returned as text.
            auto number = ExactDecimal::parse(text, QLatin1Char('.'));
            return number ? *std::move(number) : QVariant(std::move(text));
        }
        default:
            return storedBytes(stmt, column);
        }
    case FieldKind::DateTime:
        return dateTime(stmt, column, stored);
    case FieldKind::Text:
    case FieldKind::LargeText:
        switch (stored) {
        case SQLITE_INTEGER:
            return QString::number(qlonglong(sqlite3_column_int64(stmt, column)));
        case SQLITE_FLOAT:
            // Fifteen significant digits hide binary rounding noise: a stored 0.30000000000000004
            // reads as "0.3".
            return QString::number(sqlite3_column_double(stmt, column), 'g', 15);
        case SQLITE_TEXT:
            return storedText(stmt, column);
        default:
            return QString::fromUtf8(storedBytes(stmt, column));
        }
    case FieldKind::Bytes:
        switch (stored) {
        case SQLITE_INTEGER:
            // A number stored in a bytes column stays a number in the QVariant and is not turned
            // into bytes.
            return qlonglong(sqlite3_column_int64(stmt, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt, column);
        case SQLITE_TEXT:
            // Through the text, as any text the layer holds: a stored sequence that is not UTF-8 reads as
            // the replacement character's bytes.
            return storedText(stmt, column).toUtf8();
        default:
            return storedBytes(stmt, column);
        }
    }
    return {};
}

} // namespace platform::db
