#pragma once
// Types and text routines of the grid additions, which do not lean on the support library:
// colours and fonts as the grid settings files keep them, selection list items, empty test,
// MD5 text, hex text, font style letters, font spec text and the temp folder.
#include <QString>
#include <QVariant>

#include <cstdint>
#include <stdexcept>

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

// A text that is no integer where one is needed.
class EConvertError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// True when the text is empty after trimming blanks and control characters at both ends.
bool StrIsEmpty(const QString &text);
// The MD5 text of the text's CP936 bytes (32 upper-case digits).
QString StrToMD5(const QString &text);
// Hex text of the device's bytes from its position to its end; the device is left at its end.
QString StreamToHex(QIODevice &stream);
QString EhStrToHex(const QString &text);
// Decodes hex text (characters div 2 bytes, stopping at the first pair that is not two
// digits, the rest zero) into the device at its position; returns the number of bytes.
int HexToStream(const QString &text, QIODevice &stream);
// The decoded text, trimmed of blanks and control characters (so an undecodable tail goes).
QString EhHexToStr(const QString &text);
// Style letters B, I, U, S in that order.
QString FontStyleToStr(TFontStyles style);
TFontStyles StrToFontStyle(const QString &text);
// Reads a font spec text of exactly four items Name, Size, Color and Style (any order);
// another count leaves the font as it was; a size or colour that is no integer raises
// EConvertError, the fields set before it keeping their new values.
void StrToRowFont(const QString &text, RRowFont &font);
// The folder "temp" beside the executable, with a trailing separator; created (with any
// missing parents) only when CheckDir is true.
QString GetTempDir(bool CheckDir);
