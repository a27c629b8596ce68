#pragma once
// The placed pieces of a data cell drawn as cell-style markup, as a column keeps them for the
// cell it drew last, and what a click among them hit. The grid additions parse and draw the
// markup; the column only holds the result.
#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>

// What a click hit among a cell's style parts.
struct TCellRectInfo
{
    bool ISIMG = false;
    bool ISTXT = false;
    int IMGNO = -1;
    int IMGXA = -1;
    int IMGXB = -1;
    QString FLAG_;
    QString TEXT_;
};

// The text-drawing flags a part keeps: the horizontal alignment with vertical centring, one line
// and an ellipsis at the end of a text that does not fit.
inline constexpr unsigned DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_SINGLELINE = 0x20,
                          DT_END_ELLIPSIS = 0x8000;

enum TCellStylePartType { cpNil, cpIMG, cpTXT };

// One placed piece of a cell; pictures and fonts are values, shared cheaply between copies.
struct RCellStylePart
{
    TCellStylePartType _TYPE = cpNil;
    QString _FLAG;
    QRect _RECT;
    QPixmap _IMGA;
    QPixmap _IMGB;
    int _IMNO = -1;
    int _IMXA = -1;
    int _IMXB = -1;
    QFont _FONT;
    QColor _COLOR; // the text colour of the part's font; invalid: the cell's own
    QString _TEXT;
    unsigned _TFMT = 0;
};
using TCellStylePart = QList<RCellStylePart>;
