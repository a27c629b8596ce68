#pragma once
// The text forms of typed settings values. Numbers and dates are written in
// one fixed form, whatever the user's locale, so a change of locale never
// makes a stored value unreadable:
//   floats: shortest text that reads back exactly, decimal point ".", "E" exponent;
//   dates:  "yyyy/M/d H:mm:ss" as a Chinese-locale Windows wrote them (the time
//           left out at midnight), read back also in ISO "yyyy-MM-dd HH:mm:ss".
#include "platform/text/DateTime.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace support {

// Decimal, or hexadecimal after "$" or "0x"; an optional sign. Hexadecimal
// values up to FFFFFFFF wrap into the signed range, decimals must fit.
std::optional<std::int32_t> ParseInteger(QStringView text);

QString FormatFloat(double value);
std::optional<double> ParseFloat(QStringView text);

QString FormatDateTime(TDateTime value);
std::optional<TDateTime> ParseDateTime(QStringView text);

} // namespace support
