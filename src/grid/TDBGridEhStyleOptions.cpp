/*
 * Keeps the grid's cell-style settings and draws with them. Each setter that changes a value
 * clears the parse cache and repaints the grid, so a cached parse never outlives the style posts
 * or image list it was built from. Parse caches one parse per text, rectangle and font, and
 * HitTest reuses it for the clicked cell, while DrawColumnParts draws the parts a column already
 * holds. An owned timer calls FlashTick every 100 ms, and after FlashTimes ticks StyleFlashToggle
 * swaps first and second pictures and repaints the views.
 */
#include "grid/TDBGridEhStyleOptions.h"

#include "grid/DBGridEh.h"
#include "grid/GridColors.h"
#include "platform/data/TDataSet.h"

#include <QPainter>
#include <QTimer>

// The grid pointer may be null; every member here that reaches the grid checks it first.
TDBGridEhStyleOptions::TDBGridEhStyleOptions(TCustomDBGridEh *aGrid) : FGrid(aGrid) {}

TDBGridEhStyleOptions::~TDBGridEhStyleOptions()
{
    // Deleting the timer also drops its connection, so the tick lambda, which captures this,
    // cannot run after destruction.
    StopFlash();
}

TDBGridEhStyleOptions &TDBGridEhStyleOptions::operator=(const TDBGridEhStyleOptions &other)
{
    if (this == &other)
        return *this;
    // Only the published settings are copied; the timer, flash phase, tick count and selected-cell
    // parts stay this object's own.
    FImageList = other.FImageList;
    FDebugRect = other.FDebugRect;
    // Default drawing is switched before FShowStyle changes, as in SetShowStyle; unlike Store, the
    // copy always ends in one Refresh, whatever changed.
    if (FGrid)
        FGrid->SetDefaultDrawing(!other.FShowStyle);
    FShowStyle = other.FShowStyle;
    FFlashImage = other.FFlashImage;
    FFlashTimes = other.FFlashTimes;
    FColorOnSel = other.FColorOnSel;
    FColorOnNil = other.FColorOnNil;
    FColorOnTit = other.FColorOnTit;
    FNLineStyle = other.FNLineStyle;
    for (int i = 0; i < kPosts; ++i)
        FStylePosts[i] = other.FStylePosts[i];
    Refresh();
    return *this;
}

// The cache key holds only text, rectangle and font, so every parse is dropped here. Otherwise a
// change to the style posts or image list would keep showing old parses. Both the grid and its
// main view's viewport are repainted.
void TDBGridEhStyleOptions::Refresh()
{
    parsed_.clear();
    if (FGrid) {
        FGrid->update();
        FGrid->View()->viewport()->update();
    }
}

// Refreshes only on a real change, so setting the same value again costs no reparse or repaint.
template <class T>
void TDBGridEhStyleOptions::Store(T &field, const T &value)
{
    if (field != value) {
        field = value;
        Refresh();
    }
}

// Refreshes without comparing, so setting the same list again still drops every cached parse and
// repaints.
void TDBGridEhStyleOptions::SetImageList(TImageList *value)
{
    FImageList = value;
    Refresh();
}

void TDBGridEhStyleOptions::SetDebugRect(bool value)
{
    Store(FDebugRect, value);
}

void TDBGridEhStyleOptions::SetShowStyle(bool value)
{
    // The markup takes the cell's place: the grid's stock text would be drawn under it.
    if (FGrid)
        FGrid->SetDefaultDrawing(!value);
    Store(FShowStyle, value);
}

void TDBGridEhStyleOptions::SetFlashImage(bool value)
{
    Store(FFlashImage, value);
}

void TDBGridEhStyleOptions::SetColorOnSel(TColor value)
{
    Store(FColorOnSel, value);
}

void TDBGridEhStyleOptions::SetColorOnNil(TColor value)
{
    Store(FColorOnNil, value);
}

void TDBGridEhStyleOptions::SetColorOnTit(TColor value)
{
    Store(FColorOnTit, value);
}

void TDBGridEhStyleOptions::SetNLineStyle(TNullLineStyle value)
{
    Store(FNLineStyle, value);
}

void TDBGridEhStyleOptions::SetStylePost(int index, const TStylePost &value)
{
    // Indexes outside 0..9 are ignored, as is an unchanged post; neither causes a refresh.
    if (index < 0 || index >= kPosts || FStylePosts[index] == value)
        return;
    FStylePosts[index] = value;
    Refresh();
}

const TCellStyleParse &TDBGridEhStyleOptions::Parse(const QString &text, const QRect &rect, const QFont &font) const
{
    // A cell at (10,20) of 80x18 gives a key starting "10,20,80,18|", then the font's key and the
    // text, so a moved or resized cell is parsed anew.
    const QString key = QStringLiteral("%1,%2,%3,%4|%5|%6")
                            .arg(rect.x())
                            .arg(rect.y())
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(font.key(), text);
    // The returned reference points into the hash, and an insert or clear can move or drop it;
    // callers use it before the next Parse.
    auto it = parsed_.find(key);
    if (it == parsed_.end()) {
        // Enough for every cell on screen; scrolling far just starts over.
        if (parsed_.size() > 4096)
            parsed_.clear();
        // The parse uses the current style posts and image list, which is why Refresh must clear
        // the cache when they change.
        it = parsed_.insert(key, ParseCellStyleText(text, rect, font, FStylePosts, FImageList));
    }
    return *it;
}

void TDBGridEhStyleOptions::DrawColumnParts(QPainter *p, const QRect &CellRect, const TColumnEh &column,
                                            TGridDrawStateEh state, const QColor &textColor, bool DrawFlash)
{
    // Copied for each cell drawn in the Current state, so with several such cells the last one
    // drawn is kept.
    if (state.Current)
        column.CopyCellStyle(FStyleSelPart);
    p->save();
    p->setBrush(Qt::NoBrush);
    // A dotted outline in the text colour, only with DebugRect on; the -1 adjustment keeps the
    // 1-pixel pen inside the rectangle.
    auto debugRect = [&](const QRect &r) {
        if (!FDebugRect)
            return;
        p->save();
        p->setPen(QPen(textColor, 1, Qt::DotLine));
        p->drawRect(r.adjusted(0, 0, -1, -1));
        p->restore();
    };
    if (column.FCellStyleNull) {
        const QRect &rect = CellRect;
        // A null cell draws no parts, only a mark in its middle third. For a 90x30 cell the inset
        // is 30 and 10 pixels, leaving 30x10.
        const QRect r = rect.adjusted(rect.width() / 3, rect.height() / 3, -(rect.width() / 3), -(rect.height() / 3));
        debugRect(r);
        p->setPen(ColorToQColor(FColorOnNil, FGrid ? FGrid->palette() : QPalette()));
        // right and bottom are left+width and top+height, one past QRect's right() and bottom().
        const int left = r.left(), right = r.left() + r.width(), top = r.top(), bottom = r.top() + r.height();
        // nsHLine draws a level line through the middle and nsILine a diagonal from bottom-left to
        // top-right. Any other style draws nothing.
        if (FNLineStyle == nsHLine) {
            const int middle = top + (bottom - top) / 2;
            p->drawLine(left, middle, right, middle);
        } else if (FNLineStyle == nsILine) {
            p->drawLine(left, bottom, right, top);
        }
    } else {
        for (const RCellStylePart &part : column.FCellStylePart) {
            if (part._TYPE == cpIMG) {
                // The second picture shows only when the caller asks for flashing, the phase is on
                // its second picture and the part has one; otherwise the first shows.
                const bool second = DrawFlash && FStyleFlashImg2 && !part._IMGB.isNull();
                const QPixmap &pix = second ? part._IMGB : part._IMGA;
                if (!pix.isNull())
                    p->drawPixmap(part._RECT, pix);
            } else if (part._TYPE == cpTXT) {
                p->setFont(part._FONT);
                // A text part without its own colour takes the cell's text colour.
                p->setPen(part._COLOR.isValid() ? part._COLOR : textColor);
                DrawStyleText(p, part._RECT, part._TFMT, part._TEXT);
            }
            debugRect(part._RECT);
        }
    }
    p->restore();
}

void TDBGridEhStyleOptions::DrawSplitTitle(QPainter *p, const QRect &LRect, const QRect &RRect, const QRect &CRect,
                                           const QString &LText, const QString &RText)
{
    // Both halves are centred on one line and cut with an ellipsis.
    DrawStyleText(p, LRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, LText);
    DrawStyleText(p, RRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, RText);
    const QPen old = p->pen();
    // The diagonal is drawn in ColorOnTit and the caller's pen is put back afterwards.
    p->setPen(ColorToQColor(FColorOnTit, FGrid ? FGrid->palette() : QPalette()));
    p->drawLine(CRect.topLeft(), QPoint(CRect.left() + CRect.width(), CRect.top() + CRect.height()));
    p->setPen(old);
}

TCellRectInfo TDBGridEhStyleOptions::HitTest(int row, TColumnEh *column, const QRect &cellRect, const QPoint &pos) const
{
    TCellRectInfo info;
    // A missing grid or column or a negative row gives an empty info.
    if (!FGrid || !column || row < 0)
        return info;
    // The clicked cell itself, whichever cell was drawn last.
    const TColCellParamsEh params = FGrid->CellParams(row, column->Index());
    // When the cell's text, rectangle and font match what drawing used, Parse finds the cached
    // result and no new parse is needed.
    column->GetCellRectInfo(pos, Parse(params.Text, cellRect, params.Font).Parts, info);
    return info;
}

void TDBGridEhStyleOptions::StartFlash()
{
    // A running timer is left alone, so repeated calls do not restart the count.
    if (FStyleFlash || !FGrid)
        return;
    FIndex = 0;
    // The timer has no parent and is owned here. The grid is only the connection's context, so the
    // lambda is also dropped if the grid goes first.
    FStyleFlash = std::make_unique<QTimer>();
    FStyleFlash->setInterval(100);
    QObject::connect(FStyleFlash.get(), &QTimer::timeout, FGrid, [this] { FlashTick(); });
    FStyleFlash->start();
}

void TDBGridEhStyleOptions::StopFlash()
{
    FStyleFlash.reset();
}

void TDBGridEhStyleOptions::FlashTick()
{
    // With FlashTimes 5, ticks one to four return and the fifth resets the count and toggles: one
    // swap every half second.
    if (++FIndex < FFlashTimes)
        return;
    FIndex = 0;
    StyleFlashToggle();
}

void TDBGridEhStyleOptions::StyleFlashToggle()
{
    TDataSet *ds = FGrid ? FGrid->DataSet() : nullptr;
    // Nothing swaps unless the data set is open, styles and flashing are on and some parsed cell
    // has had a second picture.
    if (!ds || !ds->Active() || !FShowStyle || !FFlashImage || !FStyleFlashOpen)
        return;
    FStyleFlashImg2 = !FStyleFlashImg2;
    FGrid->update();
    FGrid->View()->viewport()->update();
    // The frozen view is repainted as well, so flashing parts in fixed columns change too.
    FGrid->FrozenView()->viewport()->update();
}
