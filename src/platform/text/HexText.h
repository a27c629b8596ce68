#pragma once
// Hex text: a string kept as the upper-case hexadecimal digits of its CP936 bytes, so any
// text (Chinese included) survives places that carry only ASCII.
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace text {

QString StrToHex(QStringView text);
QString BytesToHex(QByteArrayView bytes);

// Pairs of hexadecimal digits (either case) from the start: characters div 2 bytes, an odd
// last digit ignored; decoding stops at the first pair that is not two digits, the rest of
// the bytes staying zero.
QByteArray HexToBytes(QStringView hex);
// The decoded bytes read back from CP936 (zero bytes come back as U+0000).
QString HexToStr(QStringView hex);

} // namespace text
