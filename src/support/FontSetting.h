#pragma once
// A font as the settings file keeps it: name, size in points, colour and the
// four style flags. The colour is the system's 32-bit $00BBGGRR value; a
// highest byte of $FF marks a system colour (clWindowText = $FF000008).
#include <QString>

#include <cstdint>

namespace support {

constexpr std::int32_t clWindowText = std::int32_t(0xFF000008u);

struct FontSetting
{
    QString name = QStringLiteral("Tahoma");
    int size = 9;
    std::int32_t color = clWindowText;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const FontSetting &) const = default;
};

// The font text: comma text of name, size, colour (signed decimal) and the
// style text "[X]" followed by "[B]", "[I]", "[U]", "[S]" as set.
QString FontToText(const FontSetting &font);

// Reads a font text over `fallback`: only a text of exactly four items whose
// size and colour are integers changes anything.
FontSetting FontFromText(const QString &text, const FontSetting &fallback);

} // namespace support
