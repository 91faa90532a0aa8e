#pragma once

namespace webservices {

// How a value is written into a JSON request.
enum class TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

} // namespace webservices
