#include "grid/DBGridEh.h"

TCustomDBGridEh::TCustomDBGridEh(QWidget *parent) : TBaseDBGridEh(parent) {}

TCustomDBGridEh::~TCustomDBGridEh()
{
    // Flag the grid first: the base's detaching of its data must not reach the additions.
    BeginDestroy();
    FOptionsEhStyle.StopFlash();
    FOptionsEhColor.SaveKeyColorCnfg();
}

void TCustomDBGridEh::Loaded()
{
    TBaseDBGridEh::Loaded();
}

void TCustomDBGridEh::CreateWnd()
{
    TBaseDBGridEh::CreateWnd();
    FOptionsEhColor.LoadKeyColorCnfg();
}

void TCustomDBGridEh::LinkActivating(bool active)
{
    TBaseDBGridEh::LinkActivating(active);
}

void TCustomDBGridEh::LinkActive(bool active)
{
    TBaseDBGridEh::LinkActive(active);
    if (active) {
        FOptionsEhColor.ResetPartColor();
        FOptionsEhSort.DoLoadFirstSort();
    }
}

void TCustomDBGridEh::CellClick(const TGridCellHitEh &hit)
{
    TBaseDBGridEh::CellClick(hit);
    FOptionsEHSelect.CellClick(hit);
}

void TCustomDBGridEh::CellDblClick(const TGridCellHitEh &hit)
{
    TBaseDBGridEh::CellDblClick(hit);
}

void TCustomDBGridEh::DefaultApplySorting()
{
    FOptionsEhSort.BeforeApplySorting();
    TBaseDBGridEh::DefaultApplySorting();
}

void TCustomDBGridEh::GetCellColors(int row, int dataCol, TColumnEh *column, TGridDrawStateEh state,
                                    TCellPaintEh &paint)
{
    FOptionsEhColor.DrawColumnCellColors(row, dataCol, column, state, paint);
}

bool TCustomDBGridEh::DrawCellParts(QPainter *p, const QRect &rect, int row, int dataCol, TColumnEh *column,
                                    TGridDrawStateEh state, const TCellPaintEh &paint)
{
    return FOptionsEhStyle.DrawCellParts(p, rect, row, dataCol, column, state, paint);
}

bool TCustomDBGridEh::DrawTitleCell(QPainter *p, const QRect &textRect, int, TColumnEh *column, const QString &text)
{
    return FOptionsEhStyle.DrawTitleCell(p, textRect, column, text);
}
