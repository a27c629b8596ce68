// Three-decimal comparison keys and fixed-point texts for the parameter check.
//
// The check compares parameters and sums as the number printed with three decimals, point removed,
// read as an integer: two values are equal when they print alike. Ties round away from zero, as the
// program always printed them (0.0625 gives 0.063, 2.5 gives 3); glibc's printf would round them to
// even, so it is used only where no tie is possible.
#pragma once

#include <QString>

#include <optional>

namespace decimaltext {

// x printed with `places` decimals (0..18), a point as separator, ties rounded away from zero.
QString FormatFixed(long double x, int places);

// The decimal key: FormatFixed(value, 3) without its point, read as a 64-bit integer. Nothing for a
// value whose key does not fit in 64 bits (beyond about ±9.2e15) or that is not a number.
std::optional<qint64> DecimalKey(double value);

} // namespace decimaltext
