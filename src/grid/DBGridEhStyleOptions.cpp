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
    Refresh();
    return *this;
}

void TDBGridEhStyleOptions::Refresh()
{
    if (FGrid)
        FGrid->update();
}

void TDBGridEhStyleOptions::SetImageList(TImageList *value)
{
    FImageList = value;
    Refresh();
}

void TDBGridEhStyleOptions::SetDebugRect(bool value)
{
    if (FDebugRect != value) {
        FDebugRect = value;
        Refresh();
    }
}

void TDBGridEhStyleOptions::SetShowStyle(bool value)
{
    if (FShowStyle != value) {
        FShowStyle = value;
        Refresh();
    }
}

void TDBGridEhStyleOptions::SetFlashImage(bool value)
{
    if (FFlashImage != value) {
        FFlashImage = value;
        Refresh();
    }
}

void TDBGridEhStyleOptions::SetColorOnSel(TColor value)
{
    if (FColorOnSel != value) {
        FColorOnSel = value;
        Refresh();
    }
}

void TDBGridEhStyleOptions::SetColorOnNil(TColor value)
{
    if (FColorOnNil != value) {
        FColorOnNil = value;
        Refresh();
    }
}

void TDBGridEhStyleOptions::SetColorOnTit(TColor value)
{
    if (FColorOnTit != value) {
        FColorOnTit = value;
        Refresh();
    }
}

void TDBGridEhStyleOptions::SetNLineStyle(TNullLineStyle value)
{
    if (FNLineStyle != value) {
        FNLineStyle = value;
        Refresh();
    }
}

void TDBGridEhStyleOptions::SetStylePost(int index, const TStylePost &value)
{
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
