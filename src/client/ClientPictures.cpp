/*
 * Paints the client's two pictures at run time with QPainter. MakeLoginPicture draws a fixed
 * 550x389 image in layers: background gradient and glows, then title, chart, input panel and
 * frame, each later layer over the earlier ones. MakeMainBackground draws a band, veil, rule and
 * footer sized to the width and height it is given. Both share PaintProgramName, so the name and
 * subtitle look alike, only sized and coloured differently.
 */
#include "client/ClientPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// The program's name as both pictures show it: "MIRDANE" and "上报端" below it.
void PaintProgramName(QPainter &p, QPoint at, int latinSize, int cjkSize, const QColor &subtitle)
{
    // Fonts are asked for by family name; Qt falls back to another family when one is not
    // installed, so the look can differ between machines.
    QFont latin(QStringLiteral("DejaVu Sans"));
    latin.setPixelSize(latinSize);
    latin.setBold(true);
    latin.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(latin);
    p.setPen(Qt::white);
    // The Latin line's box is 10 px taller than its pixel size, and the subtitle starts 2 px below
    // that box: at size 34 the subtitle's top is 46 px below `at`.
    const int latinHeight = latinSize + 10;
    p.drawText(QRect(at.x(), at.y(), 400, latinHeight), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("MIRDANE"));

    QFont cjk(QStringLiteral("Noto Sans CJK SC"));
    cjk.setPixelSize(cjkSize);
    p.setFont(cjk);
    p.setPen(subtitle);
    p.drawText(QRect(at.x() + 2, at.y() + latinHeight + 2, 400, cjkSize + 8), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("上报端"));
}

// The login picture's size; background, glows and frame are laid out over exactly this area.
constexpr int kWidth = 550;
constexpr int kHeight = 389;

void PaintBackground(QPainter &p)
{
    // Diagonal gradient from the top left to the bottom right, darkening through the middle stop
    // at 0.55.
    QLinearGradient sky(0, 0, kWidth, kHeight);
    sky.setColorAt(0.0, QColor(0x12, 0x4E, 0x86));
    sky.setColorAt(0.55, QColor(0x0B, 0x36, 0x63));
    sky.setColorAt(1.0, QColor(0x06, 0x22, 0x42));
    p.fillRect(0, 0, kWidth, kHeight, sky);

    // Two faint light discs give the flat gradient some depth.
    QRadialGradient glow(QPointF(470, 40), 220);
    // Alpha 46 at the centre fading to 0 at radius 220, so only the top right brightens; beyond
    // the radius the fill is fully transparent.
    glow.setColorAt(0.0, QColor(255, 255, 255, 46));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(0, 0, kWidth, kHeight, glow);
    // Its centre at y 400 lies below the 389-pixel image, so only the upper part of this disc
    // shows along the bottom left.
    QRadialGradient low(QPointF(60, 400), 260);
    low.setColorAt(0.0, QColor(0x3F, 0xB8, 0xE0, 40));
    low.setColorAt(1.0, QColor(0x3F, 0xB8, 0xE0, 0));
    p.fillRect(0, 0, kWidth, kHeight, low);
}

void PaintTitle(QPainter &p)
{
    // The name box starts at (30, 26); the subtitle box ends at 26 + 44 + 2 + 26 = 98, so the
    // accent line at y 106 sits 8 px under it.
    PaintProgramName(p, QPoint(30, 26), 34, 18, QColor(0xA9, 0xD8, 0xF5));
    p.setPen(QPen(QColor(0x3F, 0xB8, 0xE0), 3));
    p.drawLine(32, 106, 92, 106);
}

// A small report sheet with a bar chart and a rising line: the program's business at a glance.
void PaintChart(QPainter &p)
{
    // The shadow is the same rounded rectangle shifted 6 px right and down, drawn first so the
    // lighter sheet covers most of it.
    const QRectF sheet(34, 140, 222, 196);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 28));
    p.drawRoundedRect(sheet.translated(6, 6), 10, 10);
    p.setBrush(QColor(255, 255, 255, 44));
    p.drawRoundedRect(sheet, 10, 10);

    const double base = sheet.bottom() - 22;
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    for (int i = 0; i < 4; ++i) {
        const double y = base - i * 34;
        p.drawLine(QPointF(sheet.left() + 18, y), QPointF(sheet.right() - 16, y));
    }

    // Six bars 31 px apart and 20 wide: the first starts at x 60, the last ends at 60 + 5 * 31 +
    // 20 = 235, inside the sheet's right edge at 256.
    const double heights[] = {44, 70, 58, 96, 82, 124};
    const double barWidth = 20;
    const double step = 31;
    p.setPen(Qt::NoPen);
    QPainterPath line;
    for (int i = 0; i < 6; ++i) {
        const double x = sheet.left() + 26 + i * step;
        // Each bar's gradient spans its own height, so every bar goes from light at its top to
        // dark at its base whatever its height.
        QLinearGradient bar(0, base - heights[i], 0, base);
        bar.setColorAt(0.0, QColor(0x6F, 0xD6, 0xF7));
        bar.setColorAt(1.0, QColor(0x1E, 0x8F, 0xC8));
        p.setBrush(bar);
        p.drawRoundedRect(QRectF(x, base - heights[i], barWidth, heights[i]), 3, 3);
        // The line's points float 14 px above each bar's top centre; the first opens the path, the
        // others extend it.
        const QPointF top(x + barWidth / 2, base - heights[i] - 14);
        if (i == 0)
            line.moveTo(top);
        else
            line.lineTo(top);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xFF, 0xC8, 0x57), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(line);
    p.setBrush(QColor(0xFF, 0xC8, 0x57));
    p.setPen(Qt::NoPen);
    // One dot per path element, which here are the six points added by moveTo and lineTo.
    for (int i = 0; i < line.elementCount(); ++i)
        p.drawEllipse(QPointF(line.elementAt(i).x, line.elementAt(i).y), 3.5, 3.5);
}

// The calm panel behind the input controls; dark enough for the white label and check box.
void PaintInputPanel(QPainter &p)
{
    // The panel covers x 280 to 492 and y 168 to 350; the heading's box is inset 15 px from its
    // left edge.
    const QRectF panel(280, 168, 212, 182);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.setBrush(QColor(0x04, 0x1A, 0x33, 150));
    p.drawRoundedRect(panel, 8, 8);

    QFont cjk(QStringLiteral("Noto Sans CJK SC"));
    cjk.setPixelSize(15);
    cjk.setBold(true);
    p.setFont(cjk);
    p.setPen(Qt::white);
    p.drawText(QRectF(295, 176, 181, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("会员登录"));
}

void PaintFrame(QPainter &p)
{
    // The window has no border of its own: a thin light edge keeps it apart from the desktop.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x6F, 0xB4, 0xE6), 1));
    // The half-pixel offsets put the 1 px pen on whole pixels, so the edge lies crisply on the
    // outermost pixel rows and columns.
    p.drawRect(QRectF(0.5, 0.5, kWidth - 1, kHeight - 1));
}

} // namespace

QImage MakeLoginPicture()
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // Black under everything; the opaque background gradient painted next covers all of it.
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    PaintBackground(p);
    PaintTitle(p);
    PaintChart(p);
    PaintInputPanel(p);
    PaintFrame(p);
    return image;
}

QImage MakeMainBackground(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Header band with a gentle wave as its lower edge.
    const double bandBottom = 168;
    // The band's lower edge drops from y 142 on the right along a curve to y 168 on the left;
    // control points at 70% and 32% of the width swing it below and above to form the wave.
    QPainterPath band;
    band.moveTo(0, 0);
    band.lineTo(width, 0);
    band.lineTo(width, bandBottom - 26);
    band.cubicTo(width * 0.70, bandBottom + 22, width * 0.32, bandBottom - 52, 0, bandBottom);
    band.closeSubpath();
    QLinearGradient blue(0, 0, width, bandBottom);
    blue.setColorAt(0.0, QColor(0x12, 0x4E, 0x86));
    blue.setColorAt(1.0, QColor(0x1E, 0x8F, 0xC8));
    p.fillPath(band, blue);

    // A translucent ribbon along the wave: its top edge runs from y 180 on the left to 158 on the
    // right, its bottom edge back from 174 to 196, filled at alpha 70.
    QPainterPath veil;
    veil.moveTo(0, bandBottom + 12);
    veil.cubicTo(width * 0.35, bandBottom - 36, width * 0.68, bandBottom + 30, width, bandBottom - 10);
    veil.lineTo(width, bandBottom + 6);
    veil.cubicTo(width * 0.68, bandBottom + 46, width * 0.35, bandBottom - 18, 0, bandBottom + 28);
    veil.closeSubpath();
    p.fillPath(veil, QColor(0x6F, 0xD6, 0xF7, 70));

    PaintProgramName(p, QPoint(40, 34), 30, 17, QColor(0xD6, 0xEE, 0xFB));

    // A thin rule between the two rows of buttons and a quiet footer.
    p.setPen(QPen(QColor(0xE3, 0xEC, 0xF4), 1));
    // The rule's y of 360.5 is fixed whatever the height, inset 96 px from each side; the .5 keeps
    // the 1 px line on one pixel row.
    p.drawLine(QPointF(96, 360.5), QPointF(width - 96, 360.5));
    // The footer fills the bottom 28 px; the line at height - 28.5 lies on the last pixel row
    // above it.
    p.fillRect(QRect(0, height - 28, width, 28), QColor(0xF3, 0xF7, 0xFB));
    p.setPen(QPen(QColor(0xE3, 0xEC, 0xF4), 1));
    p.drawLine(QPointF(0, height - 28.5), QPointF(width, height - 28.5));
    return image;
}
