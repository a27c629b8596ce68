/*
 * Converts between text and upper-case hex through the ANSI code page: text becomes bytes before
 * hexing, and decoded bytes are read back as text.
 */
#include "platform/text/HexText.h"

#include "platform/text/AnsiCodePage.h"

namespace text {
namespace {

// Value of one hex digit of either case; -1 for anything else, which ends decoding.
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

QString BytesToHex(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex().toUpper());
}

QString StrToHex(QStringView text)
{
    return BytesToHex(ToAnsi(text));
}

QByteArray HexToBytes(QStringView hex)
{
    const QByteArray digits = ToAnsi(hex);
    // The byte count follows the input length, so "4A4" gives one byte and its third digit is
    // ignored.
    const qsizetype n = hex.size() / 2;
    QByteArray bytes(n, '\0');
    for (qsizetype i = 0; i < n && 2 * i + 1 < digits.size(); ++i) {
        const int hi = HexDigit(digits[2 * i]);
        const int lo = HexDigit(digits[2 * i + 1]);
        if (hi < 0 || lo < 0)
            break;
        bytes[i] = char(hi * 16 + lo);
    }
    return bytes;
}

QString HexToStr(QStringView hex)
{
    // Fewer than two characters make no byte, so decoding is skipped.
    if (hex.size() < 2)
        return {};
    return FromAnsi(HexToBytes(hex));
}

} // namespace text
