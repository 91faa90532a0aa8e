#pragma once

#include <QString>

namespace epta {

// Numbers as a Brazilian clerk writes them: thousands grouped with ".", decimals after ",".
namespace BrazilianNumber {

// `value` with exactly `decimals` decimals: 12345.6 with 2 is "12.345,60".
QString format(double value, int decimals);
// `value` with up to `decimals` decimals, none when it is whole: 123456 is "123.456", 1234.5 is "1.234,5".
QString formatShort(double value, int decimals);

} // namespace BrazilianNumber
} // namespace epta
