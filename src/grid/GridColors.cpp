/*
 * Converts the grid's stored TColor values to and from Qt colours and text, and row fonts to and
 * from Qt fonts. kColors serves both directions: ColorToString takes the first entry with an equal
 * value, and StringToColor takes the first name that matches without regard to case, falling back
 * to hexadecimal or decimal numbers. A system colour (highest byte $FF) carries an index in its
 * lowest byte, which SystemRole maps to a palette role, so it follows the palette passed in.
 */
#include "grid/GridColors.h"

#include <array>

namespace {

struct NamedColor
{
    TColor value;
    const char *name;
};

// Sys(5) gives $FF000005, the stored form of clWindow.
constexpr TColor Sys(int index)
{
    return TColor(0xFF000000u | unsigned(index));
}

// Looked up in both directions; the first name of a value is the one written.
constexpr std::array<NamedColor, 52> kColors{{
    {0x000000, "clBlack"},
    {0x000080, "clMaroon"},
    {0x008000, "clGreen"},
    {0x008080, "clOlive"},
    {0x800000, "clNavy"},
    {0x800080, "clPurple"},
    {0x808000, "clTeal"},
    {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},
    {0x00FF00, "clLime"},
    {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},
    {0xFF00FF, "clFuchsia"},
    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"},
    {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},
    {0xA4A0A0, "clMedGray"},
    {Sys(0), "clScrollBar"},
    {Sys(1), "clBackground"},
    {Sys(2), "clActiveCaption"},
    {Sys(3), "clInactiveCaption"},
    {Sys(4), "clMenu"},
    {Sys(5), "clWindow"},
    {Sys(6), "clWindowFrame"},
    {Sys(7), "clMenuText"},
    {Sys(8), "clWindowText"},
    {Sys(9), "clCaptionText"},
    {Sys(10), "clActiveBorder"},
    {Sys(11), "clInactiveBorder"},
    {Sys(12), "clAppWorkSpace"},
    {Sys(13), "clHighlight"},
    {Sys(14), "clHighlightText"},
    {Sys(15), "clBtnFace"},
    {Sys(16), "clBtnShadow"},
    {Sys(17), "clGrayText"},
    {Sys(18), "clBtnText"},
    {Sys(19), "clInactiveCaptionText"},
    {Sys(20), "clBtnHighlight"},
    {Sys(21), "cl3DDkShadow"},
    {Sys(22), "cl3DLight"},
    {Sys(23), "clInfoText"},
    {Sys(24), "clInfoBk"},
    {Sys(26), "clHotLight"},
    {Sys(27), "clGradientActiveCaption"},
    {Sys(28), "clGradientInactiveCaption"},
    {Sys(29), "clMenuHighlight"},
    {Sys(30), "clMenuBar"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
}};

// Indices with no closer role, including 25, which the table does not name, fall to WindowText.
QPalette::ColorRole SystemRole(int index)
{
    switch (index) {
    case 1:
    case 12: return QPalette::Window;
    case 2:
    case 13:
    case 29: return QPalette::Highlight;
    case 5: return QPalette::Base;
    case 9:
    case 14: return QPalette::HighlightedText;
    case 4:
    case 10:
    case 11:
    case 15:
    case 30: return QPalette::Button;
    case 16: return QPalette::Dark;
    case 17:
    case 19: return QPalette::PlaceholderText;
    case 18: return QPalette::ButtonText;
    case 20: return QPalette::Light;
    case 21: return QPalette::Shadow;
    case 22: return QPalette::Midlight;
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    case 26: return QPalette::Link;
    case 3:
    case 27:
    case 28: return QPalette::Mid;
    default: return QPalette::WindowText; // 0, 6, 7, 8 and the rest
    }
}

} // namespace

QColor ColorToQColor(TColor color, const QPalette &palette)
{
    const auto u = std::uint32_t(color);
    // System colours are tested before clNone and clDefault; an index above 30 still reads from
    // the palette, as WindowText.
    if ((u >> 24) == 0xFF)
        return palette.color(SystemRole(int(u & 0xFF)));
    // clNone and clDefault give an invalid QColor.
    if (color == clNone || color == clDefault)
        return {};
    // Bytes unpack low to high as red, green and blue: $000000FF becomes pure red. A highest byte
    // other than $FF is ignored.
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

TColor QColorToColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    // The highest byte is always zero, so the result is never read back as a system colour.
    return TColor(std::uint32_t(rgb.red()) | (std::uint32_t(rgb.green()) << 8) | (std::uint32_t(rgb.blue()) << 16));
}

QString ColorToString(TColor color)
{
    for (const NamedColor &c : kColors)
        if (c.value == color)
            return QString::fromLatin1(c.name);
    // An unnamed value is formatted as unsigned, so $00EAFAFF prints as "$00EAFAFF" and a negative
    // colour still prints as eight digits.
    return QStringLiteral("$%1").arg(std::uint32_t(color), 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<TColor> StringToColor(const QString &text)
{
    const QString t = text.trimmed();
    for (const NamedColor &c : kColors)
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.value;
    bool ok = false;
    qlonglong v = 0;
    if (t.startsWith(u'$'))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // The range INT32_MIN to UINT32_MAX accepts both the signed and the unsigned form of one bit
    // pattern: "-16777201" and "4278190095" both give $FF00000F, clBtnFace.
    if (!ok || v < qlonglong(INT32_MIN) || v > qlonglong(UINT32_MAX))
        return std::nullopt;
    return TColor(std::uint32_t(v));
}

QFont RowFontToQFont(const RRowFont &f)
{
    QFont font(f.Name);
    // A size of zero or less keeps the QFont default size.
    if (f.Size > 0)
        font.setPointSize(f.Size);
    font.setBold(f.Style & fsBold);
    font.setItalic(f.Style & fsItalic);
    font.setUnderline(f.Style & fsUnderline);
    font.setStrikeOut(f.Style & fsStrikeOut);
    return font;
}

RRowFont QFontToRowFont(const QFont &font, TColor color)
{
    RRowFont f;
    f.Name = font.family();
    // When the integer point size is not positive, the rounded fractional size is used instead.
    f.Size = font.pointSize() > 0 ? font.pointSize() : qRound(font.pointSizeF());
    f.Color = color;
    f.Style = (font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) | (font.underline() ? fsUnderline : 0)
              | (font.strikeOut() ? fsStrikeOut : 0);
    return f;
}
