/*
 * Paints the main window's background into a new image of the given size. The image is a white
 * field with a blue gradient band across the top whose lower edge is a wave, and a translucent
 * ribbon laid over that edge. It also draws the name and a subtitle in the band, a thin rule and a
 * pale footer strip. The band, ribbon and rule stretch with the width and the footer sits against
 * the bottom; the text and the rule's height are at fixed pixel positions.
 */
#include "client/MainBackground.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QImage MakeMainBackground(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Header band with a gentle wave as its lower edge.
    const double bandBottom = 168;
    QPainterPath band;
    band.moveTo(0, 0);
    band.lineTo(width, 0);
    band.lineTo(width, bandBottom - 26);
    // The right edge stops 26 above bandBottom (y 142), and the curve ends on the left edge at y
    // 168; its control points dip below and rise above that line to make the wave.
    band.cubicTo(width * 0.70, bandBottom + 22, width * 0.32, bandBottom - 52, 0, bandBottom);
    band.closeSubpath();
    QLinearGradient blue(0, 0, width, bandBottom);
    blue.setColorAt(0.0, QColor(0x12, 0x4E, 0x86));
    blue.setColorAt(1.0, QColor(0x1E, 0x8F, 0xC8));
    p.fillPath(band, blue);

    QPainterPath veil;
    veil.moveTo(0, bandBottom + 12);
    veil.cubicTo(width * 0.35, bandBottom - 36, width * 0.68, bandBottom + 30, width, bandBottom - 10);
    veil.lineTo(width, bandBottom + 6);
    // The ribbon's upper curve runs from y 180 on the left to 158 on the right, and its lower
    // curve runs back from 174 to 196; the alpha of 70 lets the band show through.
    veil.cubicTo(width * 0.68, bandBottom + 46, width * 0.35, bandBottom - 18, 0, bandBottom + 28);
    veil.closeSubpath();
    p.fillPath(veil, QColor(0x6F, 0xD6, 0xF7, 70));

    QFont latin(QStringLiteral("DejaVu Sans"));
    latin.setPixelSize(30);
    latin.setBold(true);
    latin.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(latin);
    p.setPen(Qt::white);
    p.drawText(QRect(40, 34, 400, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("MIRDANE"));
    QFont cjk(QStringLiteral("Noto Sans CJK SC"));
    cjk.setPixelSize(17);
    p.setFont(cjk);
    p.setPen(QColor(0xD6, 0xEE, 0xFB));
    p.drawText(QRect(42, 78, 400, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("上报端"));

    // A thin rule between the two rows of buttons and a quiet footer.
    p.setPen(QPen(QColor(0xE3, 0xEC, 0xF4), 1));
    // The half-pixel y keeps the one-pixel antialiased line on a single row of pixels instead of
    // spreading it over two.
    p.drawLine(QPointF(96, 360.5), QPointF(width - 96, 360.5));
    p.fillRect(QRect(0, height - 28, width, 28), QColor(0xF3, 0xF7, 0xFB));
    p.setPen(QPen(QColor(0xE3, 0xEC, 0xF4), 1));
    p.drawLine(QPointF(0, height - 28.5), QPointF(width, height - 28.5));
    return image;
}
