#include "client/LoginCode.h"

namespace logincode {

namespace {

// The full-width forms of '!' to '~' lie 0xFEE0 above them.
constexpr char16_t kFullWidthOffset = 0xFEE0;

char16_t HalfWidth(char16_t c)
{
    const bool fullWidthDigit = c >= u'０' && c <= u'９';
    const bool fullWidthLetter = (c >= u'Ａ' && c <= u'Ｚ') || (c >= u'ａ' && c <= u'ｚ');
    return fullWidthDigit || fullWidthLetter ? char16_t(c - kFullWidthOffset) : c;
}

char16_t UpperAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

} // namespace

QString Normalised(const QString &typed)
{
    // trimmed() takes the ideographic blank (U+3000) for a blank as well.
    QString code = typed.trimmed();
    for (QChar &c : code)
        c = QChar(UpperAscii(HalfWidth(c.unicode())));
    return code;
}

} // namespace logincode
