/*
 * Turns a cell's display text into placed text and picture parts, draws their text and answers hit
 * tests on them. ParseCellStyleText trims the markup, swaps inner spaces for a marker and splits
 * it into parts at ';' (tabs and line breaks count too). It then reads each part's comma keys and
 * places the part either from one of the ten style posts or from its own pts and fts values,
 * clipped two pixels inside the cell. DrawStyleText turns a part's DT_ flags into Qt alignment,
 * GetCellRectInfo searches the parts from last to first, and SplitStyleTitle divides a title at a
 * backslash.
 */
#include "grid/CellStyleMarkup.h"

#include "grid/GridColors.h"
#include "platform/text/CommaText.h"
#include "platform/text/DelimitedText.h"
#include "platform/ui/TImageList.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QPainter>

namespace {

// Takes the place of each space while the markup is split and parsed; only txt values get their
// spaces back, so other keys still hold this marker text.
const QString kBlank = QStringLiteral("^20%^");

// Rectangles kept as their four edges, right and bottom outside, as the markup counts them.
struct Edges
{
    int left, top, right, bottom;
    // Right and bottom lie outside, so left 10 and right 40 give width 30.
    QRect ToRect() const { return QRect(left, top, right - left, bottom - top); }
};

// Decimal, or hex after '$': "12" gives 12, " $FF " gives 255; anything unparsable gives nullopt.
// Hex goes through unsigned, so "$FFFFFFFF" comes out as -1.
std::optional<int> ToInt(const QString &text)
{
    bool ok = false;
    const QString t = text.trimmed();
    const int v = t.startsWith(u'$') ? int(t.mid(1).toUInt(&ok, 16)) : t.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

QString ItemValue(const QStringList &items, const char *key)
{
    return text::CommaTextValue(items, QString::fromLatin1(key)).trimmed();
}

// Items split at '-' are left offset, top offset, width, height and alignment, so negative numbers
// cannot be written. Width and height count from the already shifted edges: cell 0..100 inset to
// 2..98 with "0-0-30-14-L" gives 2..32 by 2..16, left aligned. Empty or unparsable items keep the
// current value.
void ApplyPts(const QString &pts, Edges &r, unsigned &flags)
{
    const QStringList items = pts.split(u'-');
    for (int i = 0; i < items.size(); ++i) {
        const QString item = items[i].trimmed();
        if (item.isEmpty())
            continue;
        if (i == 4) {
            // Any letter other than L, C or R leaves the alignment as it was.
            if (item.compare(u"L", Qt::CaseInsensitive) == 0)
                flags = DT_LEFT;
            else if (item.compare(u"C", Qt::CaseInsensitive) == 0)
                flags = DT_CENTER;
            else if (item.compare(u"R", Qt::CaseInsensitive) == 0)
                flags = DT_RIGHT;
            continue;
        }
        const std::optional<int> v = ToInt(item);
        if (!v)
            continue;
        switch (i) {
        case 0: r.left += *v; break;
        case 1: r.top += *v; break;
        case 2: r.right = r.left + *v; break;
        case 3: r.bottom = r.top + *v; break;
        default: break;
        }
    }
}

// Items are family, point size (at least 1), colour number and style letters, e.g.
// "Arial-10-$FF-BU". The letters are upper case only and only switch styles on, never off.
void ApplyFts(const QString &fts, QFont &font, QColor &color)
{
    const QStringList items = fts.split(u'-');
    for (int i = 0; i < items.size() && i < 4; ++i) {
        const QString item = items[i].trimmed();
        if (item.isEmpty())
            continue;
        if (i == 0) {
            font.setFamily(item);
        } else if (i == 1) {
            if (const auto size = ToInt(item))
                font.setPointSize(std::max(1, *size));
        } else if (i == 2) {
            if (const auto c = ToInt(item))
                color = ColorToQColor(TColor(*c));
        } else {
            if (item.contains(u'B'))
                font.setBold(true);
            if (item.contains(u'I'))
                font.setItalic(true);
            if (item.contains(u'U'))
                font.setUnderline(true);
            if (item.contains(u'S'))
                font.setStrikeOut(true);
        }
    }
}

// Pictures are drawn with white as their transparent colour.
QPixmap TransparentPicture(const TImageList &images, int index)
{
    QPixmap pix = images.Pixmap(index);
    if (!pix.isNull())
        pix.setMask(pix.createMaskFromColor(Qt::white));
    return pix;
}

// Gives -1 for a missing, unparsable or out-of-range index: with 5 pictures, "7" gives -1.
int ImageIndex(const QString &text, int count)
{
    const std::optional<int> v = ToInt(text);
    return v && *v >= 0 && *v < count ? *v : -1;
}

} // namespace

TCellStyleParse ParseCellStyleText(const QString &displayText, const QRect &CellRect, const QFont &font,
                                   const TStylePost (&posts)[10], const TImageList *images)
{
    TCellStyleParse result;
    QString markup = displayText.trimmed();
    // Trimming comes first, so only inner spaces are swapped.
    markup.replace(u' ', kBlank);
    if (markup.trimmed() == u"/") {
        result.Null = true;
        return result;
    }
    const Edges cell{CellRect.left(), CellRect.top(), CellRect.left() + CellRect.width(),
                     CellRect.top() + CellRect.height()};
    int count = 0;
    QString split = markup;
    split.replace(u'\t', u';').replace(u'\r', u';').replace(u'\n', u';');
    for (const QString &part : text::ParseDelimitedText(split, u';')) {
        if (part.trimmed().isEmpty())
            continue;
        const QStringList items = text::ParseCommaText(part);
        const QString txt = ItemValue(items, "txt"), css = ItemValue(items, "css"), fts = ItemValue(items, "fts"),
                      pts = ItemValue(items, "pts"), imx = ItemValue(items, "imx"), idx = ItemValue(items, "idx");
        // Without a post or pts, a part fills the cell less a two-pixel margin, centred.
        unsigned flags = DT_CENTER;
        Edges r{cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2};
        QFont partFont = font;
        QColor color;
        const std::optional<int> post = ToInt(css);
        // A css of 0 to 9 takes position, font, colour and alignment from that post, and the
        // part's pts and fts are then ignored.
        if (post && *post >= 0 && *post <= 9) {
            const TStylePost &p = posts[*post];
            partFont = RowFontToQFont(p.Font);
            color = ColorToQColor(p.Font.Color);
            r.left += p.Rect.Left;
            r.top += p.Rect.Top;
            r.right = r.left + p.Rect.Width;
            r.bottom = r.top + p.Rect.Height;
            flags = p.Post == tpLeft ? DT_LEFT : p.Post == tpRight ? DT_RIGHT : DT_CENTER;
        } else {
            ApplyPts(pts, r, flags);
            ApplyFts(fts, partFont, color);
        }
        flags |= DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
        // Only right and bottom are clipped: in a cell ending at 100, a right edge of 120 becomes
        // 98. Left and top can still pass the edges.
        if (r.right + 2 > cell.right)
            r.right = cell.right - 2;
        if (r.bottom + 2 > cell.bottom)
            r.bottom = cell.bottom - 2;
        RCellStylePart piece;
        piece._FLAG = idx;
        piece._RECT = r.ToRect();
        piece._TFMT = flags;
        // txt wins when both txt and imx are given. A part with neither, or with imx but no image
        // list, is dropped.
        if (!txt.isEmpty()) {
            piece._TYPE = cpTXT;
            piece._TEXT = QString(txt).replace(kBlank, QStringLiteral(" "));
            piece._FONT = partFont;
            piece._COLOR = color;
            result.Parts.append(piece);
        } else if (!imx.isEmpty() && images) {
            // "2-5" gives first picture 2 and flash picture 5. A second index equal to the first
            // is dropped, and an invalid first index drops the whole part without using an image
            // number.
            const QStringList ab = imx.split(u'-');
            const int a = ImageIndex(ab.value(0), images->Count());
            int b = ImageIndex(ab.value(1), images->Count());
            if (b == a)
                b = -1;
            if (a == -1)
                continue;
            piece._TYPE = cpIMG;
            // Image parts are numbered from 1 in markup order; clicks report this number.
            piece._IMNO = ++count;
            piece._IMGA = TransparentPicture(*images, a);
            if (!piece._IMGA.isNull()) {
                piece._IMXA = a;
                if (b != -1) {
                    piece._IMGB = TransparentPicture(*images, b);
                    if (!piece._IMGB.isNull())
                        piece._IMXB = b;
                    result.SecondPicture = true;
                }
            }
            result.Parts.append(piece);
        }
    }
    return result;
}

void DrawStyleText(QPainter *p, const QRect &rect, unsigned flags, const QString &text)
{
    Qt::Alignment align = Qt::AlignLeft;
    // DT_RIGHT wins over DT_CENTER, and anything else draws left aligned.
    if (flags & DT_RIGHT)
        align = Qt::AlignRight;
    else if (flags & DT_CENTER)
        align = Qt::AlignHCenter;
    if (flags & DT_VCENTER)
        align |= Qt::AlignVCenter;
    QString shown = text;
    if (flags & DT_SINGLELINE)
        shown.replace(u'\n', u' ').replace(u'\r', u' ');
    if (flags & DT_END_ELLIPSIS)
        shown = QFontMetrics(p->font()).elidedText(shown, Qt::ElideRight, std::max(0, rect.width()));
    // Drawn as one line whatever the flags say.
    p->drawText(rect, int(align) | Qt::TextSingleLine, shown);
}

TCellRectInfo GetCellRectInfo(const QPoint &P, const TCellStylePart &AParts)
{
    TCellRectInfo info;
    // Searches from the end because later parts are drawn over earlier ones. Parts of type cpNil
    // are skipped, and an empty info is returned when no part holds P.
    for (auto it = AParts.crbegin(); it != AParts.crend(); ++it) {
        if (it->_TYPE == cpNil || !it->_RECT.contains(P))
            continue;
        if (it->_TYPE == cpIMG) {
            info.ISIMG = true;
            info.IMGNO = it->_IMNO;
            info.IMGXA = it->_IMXA;
            info.IMGXB = it->_IMXB;
        } else {
            info.ISTXT = true;
            info.TEXT_ = it->_TEXT;
        }
        info.FLAG_ = it->_FLAG;
        break;
    }
    return info;
}

bool SplitStyleTitle(const QRect &ARect, int XOffs, int YOffs, const QString &AText, QRect &LRect, QRect &RRect,
                     QRect &CRect, QString &LText, QString &RText)
{
    // Only the first backslash splits; any later ones stay in the right text.
    const int slash = AText.indexOf(u'\\');
    if (slash < 0)
        return false;
    const Edges a{ARect.left(), ARect.top(), ARect.left() + ARect.width(), ARect.top() + ARect.height()};
    const int w = a.right - a.left, h = a.bottom - a.top;
    CRect = Edges{a.left + XOffs, a.top + YOffs, a.right - XOffs, a.bottom - YOffs}.ToRect();
    // For ARect 0,0 sized 100 by 40: left half x 0..50, y 16..40; right half x 50..100, y 0..24.
    // The diagonal's rectangle is ARect inset by XOffs and YOffs.
    LRect = Edges{a.left, a.top + int(h * 0.4), a.left + int(w * 0.5), a.bottom}.ToRect();
    LText = AText.left(slash).trimmed();
    RRect = Edges{a.left + int(w * 0.5), a.top, a.right, a.top + int(h * 0.6)}.ToRect();
    RText = AText.mid(slash + 1).trimmed();
    return true;
}
