#include "support/HexText.h"

#include "platform/text/AnsiCodePage.h"

namespace support {
namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

QString StrToHex(const QString &text)
{
    return QString::fromLatin1(text::ToAnsi(text).toHex().toUpper());
}

QString HexToStr(const QString &hex)
{
    const QByteArray digits = text::ToAnsi(hex);
    const qsizetype n = hex.size() / 2;
    if (n == 0)
        return {};
    QByteArray bytes(n, '\0');
    for (qsizetype i = 0; i < n && 2 * i + 1 < digits.size(); ++i) {
        const int hi = HexDigit(digits[2 * i]);
        const int lo = HexDigit(digits[2 * i + 1]);
        if (hi < 0 || lo < 0)
            break;
        bytes[i] = char(hi * 16 + lo);
    }
    return text::FromAnsi(bytes);
}

} // namespace support
