/*
 * Converts a FontSetting to and from a four-item comma text. Writing always emits all four items,
 * and reading keeps the fallback whole unless it gets exactly four items with integer size and
 * colour.
 */
#include "support/FontSetting.h"

#include "platform/text/CommaText.h"
#include "support/IniValues.h"

namespace support {

QString FontToText(const FontSetting &font)
{
    // "[X]" is always written, so the style item is never empty: a bold italic font gives
    // "[X][B][I]".
    QString style = QStringLiteral("[X]");
    if (font.bold)
        style += QStringLiteral("[B]");
    if (font.italic)
        style += QStringLiteral("[I]");
    if (font.underline)
        style += QStringLiteral("[U]");
    if (font.strikeOut)
        style += QStringLiteral("[S]");
    return text::MakeCommaText({font.name, QString::number(font.size), QString::number(font.color), style});
}

FontSetting FontFromText(const QString &text, const FontSetting &fallback)
{
    const QStringList items = text::ParseCommaText(text);
    if (items.size() != 4)
        return fallback;
    const std::optional<std::int32_t> size = ParseInteger(items[1]);
    const std::optional<std::int32_t> color = ParseInteger(items[2]);
    if (!size || !color)
        return fallback;
    FontSetting f = fallback;
    f.name = items[0];
    f.size = *size;
    f.color = *color;
    // Each flag is found by substring, so order and other text in the item do not matter.
    f.bold = items[3].contains(QLatin1String("[B]"));
    f.italic = items[3].contains(QLatin1String("[I]"));
    f.underline = items[3].contains(QLatin1String("[U]"));
    f.strikeOut = items[3].contains(QLatin1String("[S]"));
    return f;
}

} // namespace support
