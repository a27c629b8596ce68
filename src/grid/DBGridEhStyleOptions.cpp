/*
 * Keeps the grid's cell-style settings and repaints the owning grid when one of them changes. Most
 * setters go through Store, which compares before writing, so setting an equal value causes no
 * repaint. The image list and the flash time are stored without comparing. Assignment copies every
 * setting, including the ten style posts, and then repaints once. The drawing entry points return
 * false, so the grid draws those cells and titles itself.
 */
#include "grid/DBGridEhStyleOptions.h"

#include "grid/DBGridEh.h"

TDBGridEhStyleOptions::TDBGridEhStyleOptions(TCustomDBGridEh *aGrid) : FGrid(aGrid) {}

TDBGridEhStyleOptions::~TDBGridEhStyleOptions() = default;

TDBGridEhStyleOptions &TDBGridEhStyleOptions::operator=(const TDBGridEhStyleOptions &other)
{
    if (this == &other)
        return *this;
    FImageList = other.FImageList;
    FDebugRect = other.FDebugRect;
    FShowStyle = other.FShowStyle;
    FFlashImage = other.FFlashImage;
    FFlashTimes = other.FFlashTimes;
    FColorOnSel = other.FColorOnSel;
    FColorOnNil = other.FColorOnNil;
    FColorOnTit = other.FColorOnTit;
    FNLineStyle = other.FNLineStyle;
    for (int i = 0; i < kPosts; ++i)
        FStylePosts[i] = other.FStylePosts[i];
    // One repaint after all fields are copied, instead of one per field as the setters would
    // cause.
    Refresh();
    return *this;
}

void TDBGridEhStyleOptions::Refresh()
{
    // A null grid is allowed; changes are then only stored.
    if (FGrid)
        FGrid->update();
}

template <class T>
void TDBGridEhStyleOptions::Store(T &field, const T &value)
{
    if (field != value) {
        field = value;
        Refresh();
    }
}

void TDBGridEhStyleOptions::SetImageList(TImageList *value)
{
    // The pointer is not compared, so setting the same list again still repaints.
    FImageList = value;
    Refresh();
}

void TDBGridEhStyleOptions::SetDebugRect(bool value)
{
    Store(FDebugRect, value);
}

void TDBGridEhStyleOptions::SetShowStyle(bool value)
{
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
    // An index outside 0..9 is ignored, and so is an equal value; neither causes a repaint.
    if (index < 0 || index >= kPosts || FStylePosts[index] == value)
        return;
    FStylePosts[index] = value;
    Refresh();
}

bool TDBGridEhStyleOptions::DrawCellParts(QPainter *, const QRect &, int, int, TColumnEh *, TGridDrawStateEh,
                                          const TCellPaintEh &)
{
    return false;
}

bool TDBGridEhStyleOptions::DrawTitleCell(QPainter *, const QRect &, TColumnEh *, const QString &)
{
    return false;
}

TCellRectInfo TDBGridEhStyleOptions::HitTest(int, int, const QRect &, const QPoint &) const
{
    return {};
}

void TDBGridEhStyleOptions::StartFlash() {}

void TDBGridEhStyleOptions::StopFlash() {}
