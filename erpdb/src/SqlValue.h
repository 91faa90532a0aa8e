#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <variant>

namespace erpdb::detail {

// A value written to a table or bound to a statement: null, a whole number, a real number, a text, bytes or a
// date-time (local wall-clock time).
using SqlValue = std::variant<std::monostate, std::int64_t, double, QString, QByteArray, QDateTime>;

} // namespace erpdb::detail
