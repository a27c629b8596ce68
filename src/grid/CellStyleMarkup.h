#pragma once
// Cell style markup: a cell's display text read as placed pieces ("txt=OK,pts=0-0-30-14-L;
// imx=2-5,idx=F1"): texts in chosen fonts, positions and alignments, and pictures of an image
// list with an optional second picture to flash, each with a flag text that clicks report.
// A cell holding only "/" shows a line instead. Parsing, the text drawing of a part and the
// hit test live here; the style options draw and keep the results.
#include "grid/GridFUN.h"
#include "platform/gridpack/CellStylePartEh.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;
class TImageList;

enum TStyleTextPost { tpLeft, tpCenter, tpRight };
enum TNullLineStyle { nsNLine, nsHLine, nsILine };

struct TStyleRect
{
    int Left = 2;
    int Top = 2;
    int Width = 80;
    int Height = 18;
    bool operator==(const TStyleRect &) const = default;
};

struct TStylePost
{
    TStyleTextPost Post = tpLeft;
    TStyleRect Rect;
    RRowFont Font;
    bool operator==(const TStylePost &) const = default;
};

struct TCellStyleParse
{
    bool Null = false;          // a "/" cell
    TCellStylePart Parts;       // in markup order
    bool SecondPicture = false; // an image part has a picture to flash to
};

// Parses a cell's display text placed in CellRect; `font` is the column's font, `posts` the ten
// text styles of the key css, `images` the pictures of the key imx (none: no image parts).
TCellStyleParse ParseCellStyleText(const QString &displayText, const QRect &CellRect, const QFont &font,
                                   const TStylePost (&posts)[10], const TImageList *images);
// Draws a text part's text as its flags say: aligned, vertically centred, one line, elided.
void DrawStyleText(QPainter *p, const QRect &rect, unsigned flags, const QString &text);
// The last part whose rectangle holds P (right and bottom edges excluded) decides.
TCellRectInfo GetCellRectInfo(const QPoint &P, const TCellStylePart &AParts);
// A title written "left \ right": the lower-left and upper-right halves with their texts and the
// diagonal's rectangle; false when the text holds no backslash.
bool SplitStyleTitle(const QRect &ARect, int XOffs, int YOffs, const QString &AText, QRect &LRect, QRect &RRect,
                     QRect &CRect, QString &LText, QString &RText);
