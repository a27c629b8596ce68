// Cell formatting of the in-memory workbook: a set of optional properties. A cell's
// look is its sheet's, column's, row's and own formats laid over one another, so
// every layer stores only what was set on it.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace excel {

enum class HAlign : std::uint8_t { General, Left, Center, Right, Fill, Justify, CenterAcross, Distributed };
enum class VAlign : std::uint8_t { Bottom, Top, Center, Justify, Distributed };

// Border line styles; the values follow the .xlsx style names.
enum class LineStyle : std::uint8_t { None, Thin, Dash, Dot, Double, DashDot, DashDotDot, SlantDashDot };

// Excel's numeric constants, as automation code passes them.
HAlign HAlignFromExcel(int constant);       // 1..7 and the xlHAlign... values (-4108 centre, ...)
VAlign VAlignFromExcel(int constant);       // 1..5 and -4160 top, -4108 centre, -4107 bottom
LineStyle LineStyleFromExcel(int constant); // 1 continuous, 0 / -4142 none, -4115 dash, ...

// Excel colour values hold red in the lowest byte ($00BBGGRR); files want 0xRRGGBB.
std::uint32_t BgrToRgb(std::int64_t bgr);

struct CellFormat
{
    enum Property : std::uint16_t {
        FontName = 1 << 0,
        FontSize = 1 << 1,
        FontBold = 1 << 2,
        FontItalic = 1 << 3,
        FontUnderline = 1 << 4,
        FontColor = 1 << 5,
        HorizontalAlignment = 1 << 6,
        VerticalAlignment = 1 << 7,
        WrapText = 1 << 8,
        NumberFormat = 1 << 9,
        Border = 1 << 10,
        Fill = 1 << 11,
    };

    std::uint16_t set = 0; // which properties this layer holds
    bool bold = false, italic = false, underline = false, wrap = false;
    HAlign hAlign = HAlign::General;
    VAlign vAlign = VAlign::Bottom;
    LineStyle border = LineStyle::None;
    std::uint32_t fontColor = 0; // 0xRRGGBB
    std::uint32_t fill = 0;      // 0xRRGGBB
    double fontSize = 0;
    QString fontName;
    QString numberFormat;

    bool Has(Property p) const { return (set & p) != 0; }
    bool IsEmpty() const { return set == 0; }
    // This format with every property of `upper` laid over it.
    CellFormat OverlaidWith(const CellFormat &upper) const;
    CellFormat Without(std::uint16_t properties) const;
    bool IsTextFormat() const { return Has(NumberFormat) && numberFormat == QLatin1String("@"); }

    friend bool operator==(const CellFormat &a, const CellFormat &b);
};

std::size_t qHash(const CellFormat &f, std::size_t seed = 0) noexcept;

} // namespace excel

template <>
struct std::hash<excel::CellFormat>
{
    std::size_t operator()(const excel::CellFormat &f) const noexcept { return excel::qHash(f); }
};
