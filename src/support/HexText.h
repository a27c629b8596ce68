#pragma once
// Hex text: a string stored as the upper-case hexadecimal digits of its CP936
// bytes, so that any text (Chinese included) survives places that carry only
// ASCII: settings values, font texts, connection data.
#include <QString>

namespace support {

QString StrToHex(const QString &text);

// Pairs of hexadecimal digits (either case) from the start; an odd last digit
// is ignored, and decoding stops at the first pair that is not two digits,
// the rest of the bytes staying zero (so they come back as U+0000).
QString HexToStr(const QString &hex);

} // namespace support
