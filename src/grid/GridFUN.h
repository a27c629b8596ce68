#pragma once
// Types and text routines of the grid additions, which do not lean on the support library:
// colours and fonts as the grid settings files keep them, selection list items, empty test,
// MD5 text, hex text, font style letters, font spec text and the temp folder.
#include <QString>
#include <QVariant>

#include <cstdint>

class QIODevice;

// A colour written $00BBGGRR (lowest byte red); a highest byte of $FF marks a system colour.
using TColor = std::int32_t;
inline constexpr TColor clWindowText = TColor(0xFF000008u);
inline constexpr TColor cl3DDkShadow = TColor(0xFF000015u);
inline constexpr TColor cl3DLight = TColor(0xFF000016u);

enum TFontStyleEh { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = int; // bits of TFontStyleEh

struct RRowFont
{
    QString Name = QStringLiteral("Tahoma");
    std::int32_t Size = 8;
    TColor Color = clWindowText;
    TFontStyles Style = 0;
    bool operator==(const RRowFont &) const = default;
};

struct RRowStyle
{
    TColor Color = 0;
    RRowFont Font;
    bool operator==(const RRowStyle &) const = default;
};

struct RSelData
{
    QVariant KeyData;
    QVariant OrderDat1, OrderDat2, OrderDat3;
    bool OrderRun1 = false, OrderRun2 = false, OrderRun3 = false;
    bool OrderDESC1 = false, OrderDESC2 = false, OrderDESC3 = false;
};
