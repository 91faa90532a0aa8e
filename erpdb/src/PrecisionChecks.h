#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace erpdb::detail {

// The engine keeps any number in a NUMBER(p,s) column; the ERP's server refuses one larger than the
// column's precision. These triggers, made from the declared types, refuse such a value with a message
// naming the column, and refuse a fraction too long for the engine to keep every digit of (past 15
// significant digits a value would be stored with other digits).
namespace PrecisionChecks {

// The triggers for every table of `db`'s main schema that has NUMBER(p[,s]) columns.
QStringList triggersFor(sqlite3* db);
// Creates them.
void install(sqlite3* db);

} // namespace PrecisionChecks
} // namespace erpdb::detail
