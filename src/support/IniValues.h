#pragma once
// The text forms of typed settings values. Numbers are written in one fixed
// form, whatever the user's locale, so a change of locale never makes a stored
// value unreadable; dates follow the program's own formats:
//   floats: shortest text that reads back exactly, decimal point ".", "E" exponent;
//   dates:  the program's short date and long time formats (at first
//           "yyyy/M/d H:mm:ss", as a Chinese-locale Windows wrote them; the time
//           left out at midnight), read back in those formats and also in
//           "yyyy/M/d H:mm:ss" and ISO "yyyy-MM-dd HH:mm:ss", so a date written
//           before the formats changed still reads.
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
