#pragma once

#include "Field.h"
#include "LocalDateTimes.h"

#include <QVariant>
#include <optional>

struct sqlite3_stmt;

namespace platform::db {

// The values of a row the embedded engine answers, each made straight in its column's kind from what the
// engine stored (integer, real, text, bytes or null), with no value made first as it was stored:
//  - a number column: a stored integer in the layer's form (a double, or the integer itself when a double
//    would change it), a real as it is, a text holding a number as that number (kept as text otherwise);
//  - a date-time column: a Julian day number as the local date-time, a text in ISO form or as the regional
//    settings write date-times as that date-time (kept as text otherwise);
//  - a text column: a number as its digits (a real to 15 significant digits), bytes as their UTF-8 text;
//  - a bytes column: a text as its UTF-8 bytes.
// Any other stored value is kept as stored; null stays null.
//
// One per run of a statement (it keeps what it learnt of the local days it met).
class SqliteRowReader {
public:
    // The kind of a column without a declared type (an expression), told by the value `column` holds on
    // the current row: null tells nothing.
    static std::optional<FieldKind> kindOfStored(sqlite3_stmt* stmt, int column);
    QVariant value(sqlite3_stmt* stmt, int column, FieldKind kind);

private:
    QVariant dateTime(sqlite3_stmt* stmt, int column, int stored);

    LocalDateTimes m_dates;
};

} // namespace platform::db
