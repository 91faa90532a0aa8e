#pragma once

#include <QString>
#include <optional>
#include <sqlite3.h>

namespace erpdb::detail {

// Registers the routines and packages on `db` (once; later calls keep the state) and creates the temporary
// hand-over table.
void install(sqlite3* db);

// A value as Oracle would write it as text: whole numbers without a decimal part, null as a null QString.
QString valueText(sqlite3_value* value);

// LIKE with Oracle's meaning: '%' any run of characters, '_' one character, exact case, whole Unicode
// characters; `escape` makes the next pattern character literal.
bool likeMatches(const QString& pattern, const QString& text, std::optional<char32_t> escape);

} // namespace erpdb::detail
