#pragma once
// Colours as the grid's settings keep them ($00BBGGRR, or a system colour when the highest
// byte is $FF) turned into Qt colours and into text and back, and row fonts into Qt fonts and
// back. Colour names come from a table
// of our own: the sixteen basic colours, four extra ones and the system colours.
#include "grid/GridFUN.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <optional>

inline constexpr TColor clNone = TColor(0x1FFFFFFF);
inline constexpr TColor clDefault = TColor(0x20000000);

// The Qt colour of a stored colour; system colours are taken from the palette (index 21, the
// dark 3-D shadow, is the shadow role; 22, the light 3-D edge, the midlight role).
QColor ColorToQColor(TColor color, const QPalette &palette = QPalette());
// The stored form of a Qt colour (alpha dropped).
TColor QColorToColor(const QColor &color);
// A colour's name ("clWhite") when the table has it, else "$" and eight hexadecimal digits.
QString ColorToString(TColor color);
// A colour name (any case) or a number ("$00FCFCFC", "16777215", "-16777201"); nothing
// when the text is neither.
std::optional<TColor> StringToColor(const QString &text);

// The Qt font of a row font (its colour is drawn apart, as the text colour).
QFont RowFontToQFont(const RRowFont &font);
// The row font of a Qt font with the given colour.
RRowFont QFontToRowFont(const QFont &font, TColor color);
