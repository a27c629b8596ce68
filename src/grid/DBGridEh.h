#pragma once
// The data grid of the client's forms. TCustomDBGridEh is where the grid additions live;
// they act in the five steps of a grid's life, which the platform base runs as hooks:
// construction (this constructor), Loaded, CreateWnd, LinkActive and destruction (this
// destructor, which runs before the base's). The five option objects are held by value; their
// property setters copy.
#include "grid/DBGridEhColorOptions.h"
#include "grid/DBGridEhExcelOptions.h"
#include "grid/DBGridEhSelectOptions.h"
#include "grid/DBGridEhSortOptions.h"
#include "grid/DBGridEhStyleOptions.h"
#include "platform/gridpack/BaseDBGridEh.h"

class TCustomDBGridEh : public TBaseDBGridEh
{
    Q_OBJECT
public:
    explicit TCustomDBGridEh(QWidget *parent = nullptr);
    ~TCustomDBGridEh() override;

    // ---- option objects ---------------------------------------------------------------------
    TDBGridEhSelectOptions &OptionsEHSelect() { return FOptionsEHSelect; }
    void SetOptionsEHSelect(const TDBGridEhSelectOptions &value) { FOptionsEHSelect = value; }
    TDBGridEhColorOptions &OptionsEhColor() { return FOptionsEhColor; }
    void SetOptionsEhColor(const TDBGridEhColorOptions &value) { FOptionsEhColor = value; }
    TDBGridEhExcelOptions &OptionsEhExcel() { return FOptionsEhExcel; }
    void SetOptionsEhExcel(const TDBGridEhExcelOptions &value) { FOptionsEhExcel = value; }
    TDBGridEhSortOptions &OptionsEhSort() { return FOptionsEhSort; }
    void SetOptionsEhSort(const TDBGridEhSortOptions &value) { FOptionsEhSort = value; }
    TDBGridEhStyleOptions &OptionsEhStyle() { return FOptionsEhStyle; }
    void SetOptionsEhStyle(const TDBGridEhStyleOptions &value) { FOptionsEhStyle = value; }

    bool DrawTitleCell(QPainter *p, const QRect &textRect, int dataCol, TColumnEh *column,
                       const QString &text) override;

protected:
    void Loaded() override;
    void CreateWnd() override;
    void LinkActivating(bool active) override;
    void LinkActive(bool active) override;
    void CellClick(const TGridCellHitEh &hit) override;
    void CellDblClick(const TGridCellHitEh &hit) override;
    void DefaultApplySorting() override;
    void GetCellColors(int row, int dataCol, TColumnEh *column, TGridDrawStateEh state, TCellPaintEh &paint) override;
    bool DrawCellParts(QPainter *p, const QRect &rect, int row, int dataCol, TColumnEh *column, TGridDrawStateEh state,
                       const TCellPaintEh &paint) override;

private:
    TDBGridEhSelectOptions FOptionsEHSelect{this};
    TDBGridEhColorOptions FOptionsEhColor{this};
    TDBGridEhExcelOptions FOptionsEhExcel;
    TDBGridEhSortOptions FOptionsEhSort{this};
    TDBGridEhStyleOptions FOptionsEhStyle{this};
};

class TDBGridEh : public TCustomDBGridEh
{
    Q_OBJECT
public:
    explicit TDBGridEh(QWidget *parent = nullptr) : TCustomDBGridEh(parent) {}
};
