/*
 * Hands both conversions unchanged to the text package's StrToHex and HexToStr.
 */
#include "support/HexText.h"

#include "platform/text/HexText.h"

namespace support {

QString StrToHex(const QString &text)
{
    return text::StrToHex(text);
}

QString HexToStr(const QString &hex)
{
    return text::HexToStr(hex);
}

} // namespace support
