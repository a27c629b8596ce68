/*
 * Translates the spreadsheet's numeric alignment, border and colour constants into the workbook's
 * own values, and gives formats their layering, equality and hashing. Equality and hash look only
 * at the properties flagged in set. Two formats that differ only in fields they don't hold
 * therefore count as one, which lets a hash table intern them.
 */
#include "platform/excel/CellFormat.h"

#include <QHashFunctions>

namespace excel {

HAlign HAlignFromExcel(int constant)
{
    // The small index and the signed constant of a style give the same alignment; any other value,
    // including 1, gives General.
    switch (constant) {
    case 2:
    case -4131: return HAlign::Left;
    case 3:
    case -4108: return HAlign::Center;
    case 4:
    case -4152: return HAlign::Right;
    case 5: return HAlign::Fill;
    case 6:
    case -4130: return HAlign::Justify;
    case 7: return HAlign::CenterAcross;
    case -4117: return HAlign::Distributed;
    default: return HAlign::General;
    }
}

VAlign VAlignFromExcel(int constant)
{
    // Values not listed, among them 3 and -4107, give Bottom.
    switch (constant) {
    case 1:
    case -4160: return VAlign::Top;
    case 2:
    case -4108: return VAlign::Center;
    case 4:
    case -4130: return VAlign::Justify;
    case 5:
    case -4117: return VAlign::Distributed;
    default: return VAlign::Bottom;
    }
}

LineStyle LineStyleFromExcel(int constant)
{
    // Unlisted values, 0 and -4142 among them, give None.
    switch (constant) {
    case 1: return LineStyle::Thin;
    case -4115: return LineStyle::Dash;
    case -4118: return LineStyle::Dot;
    case -4119: return LineStyle::Double;
    case 4: return LineStyle::DashDot;
    case 5: return LineStyle::DashDotDot;
    case 13: return LineStyle::SlantDashDot;
    default: return LineStyle::None;
    }
}

std::uint32_t BgrToRgb(std::int64_t bgr)
{
    // Only the low three bytes are kept, so a high byte or the sign bits of a negative input drop
    // out; then the low and high bytes swap: 0x0000FF becomes 0xFF0000, while 0x00FF00 stays as it
    // is.
    const auto v = static_cast<std::uint32_t>(bgr) & 0xFFFFFFu;
    return ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
}

CellFormat CellFormat::OverlaidWith(const CellFormat &u) const
{
    // The result holds the union of both layers' flags; a property that upper holds replaces this
    // one's value, and one it lacks keeps this one's. A base with size 10 and bold, under an upper
    // with size 12, gives size 12 and stays bold.
    CellFormat r = *this;
    r.set |= u.set;
    if (u.Has(FontName))
        r.fontName = u.fontName;
    if (u.Has(FontSize))
        r.fontSize = u.fontSize;
    if (u.Has(FontBold))
        r.bold = u.bold;
    if (u.Has(FontItalic))
        r.italic = u.italic;
    if (u.Has(FontUnderline))
        r.underline = u.underline;
    if (u.Has(FontColor))
        r.fontColor = u.fontColor;
    if (u.Has(HorizontalAlignment))
        r.hAlign = u.hAlign;
    if (u.Has(VerticalAlignment))
        r.vAlign = u.vAlign;
    if (u.Has(WrapText))
        r.wrap = u.wrap;
    if (u.Has(NumberFormat))
        r.numberFormat = u.numberFormat;
    if (u.Has(Border))
        r.border = u.border;
    if (u.Has(Fill))
        r.fill = u.fill;
    return r;
}

CellFormat CellFormat::Without(std::uint16_t properties) const
{
    // Laid over a default, so that cleared properties compare and hash as unset.
    CellFormat kept = *this;
    // Dropping FontBold from {FontBold, FontSize} leaves set = FontSize with bold back at false.
    kept.set = static_cast<std::uint16_t>(set & ~properties);
    return CellFormat{}.OverlaidWith(kept);
}

bool operator==(const CellFormat &a, const CellFormat &b)
{
    // Different flag sets are never equal; with equal sets only the held properties are compared,
    // so leftover values in unheld fields are ignored.
    if (a.set != b.set)
        return false;
    using F = CellFormat;
    return (!a.Has(F::FontName) || a.fontName == b.fontName) && (!a.Has(F::FontSize) || a.fontSize == b.fontSize)
           && (!a.Has(F::FontBold) || a.bold == b.bold) && (!a.Has(F::FontItalic) || a.italic == b.italic)
           && (!a.Has(F::FontUnderline) || a.underline == b.underline)
           && (!a.Has(F::FontColor) || a.fontColor == b.fontColor)
           && (!a.Has(F::HorizontalAlignment) || a.hAlign == b.hAlign)
           && (!a.Has(F::VerticalAlignment) || a.vAlign == b.vAlign) && (!a.Has(F::WrapText) || a.wrap == b.wrap)
           && (!a.Has(F::NumberFormat) || a.numberFormat == b.numberFormat)
           && (!a.Has(F::Border) || a.border == b.border) && (!a.Has(F::Fill) || a.fill == b.fill);
}

std::size_t qHash(const CellFormat &f, std::size_t seed) noexcept
{
    using F = CellFormat;
    QtPrivate::QHashCombine combine;
    // Mixes in exactly the fields operator== compares, so equal formats hash equally, as the
    // std::hash specialisation used by FormatPool's map needs.
    seed = combine(seed, f.set);
    if (f.Has(F::FontName))
        seed = combine(seed, f.fontName);
    if (f.Has(F::FontSize))
        seed = combine(seed, f.fontSize);
    if (f.Has(F::FontBold))
        seed = combine(seed, f.bold);
    if (f.Has(F::FontItalic))
        seed = combine(seed, f.italic);
    if (f.Has(F::FontUnderline))
        seed = combine(seed, f.underline);
    if (f.Has(F::FontColor))
        seed = combine(seed, f.fontColor);
    if (f.Has(F::HorizontalAlignment))
        seed = combine(seed, static_cast<int>(f.hAlign));
    if (f.Has(F::VerticalAlignment))
        seed = combine(seed, static_cast<int>(f.vAlign));
    if (f.Has(F::WrapText))
        seed = combine(seed, f.wrap);
    if (f.Has(F::NumberFormat))
        seed = combine(seed, f.numberFormat);
    if (f.Has(F::Border))
        seed = combine(seed, static_cast<int>(f.border));
    if (f.Has(F::Fill))
        seed = combine(seed, f.fill);
    return seed;
}

} // namespace excel
