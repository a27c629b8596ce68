/*
 * Presents the grid as a flat Qt table model. Its row and column counts are cached and change only
 * inside Reset, between the begin and end reset signals, so views never see counts that differ
 * from what they were told. Cell texts come from the grid on each request, and RowChanged repaints
 * one row.
 */
#include "platform/gridpack/GridModelEh.h"

#include "platform/gridpack/GridDataLinkEh.h"
#include "platform/gridpack/TBaseDBGridEh.h"

GridModelEh::GridModelEh(TBaseDBGridEh *grid, GridDataLinkEh *link)
    : QAbstractTableModel(grid), grid_(grid), link_(link)
{
}

int GridModelEh::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int GridModelEh::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : cols_;
}

QVariant GridModelEh::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_ || index.column() >= cols_)
        return {};
    // The tooltip shows the same text as the cell, so a cut-off value can be read in full.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return grid_->CellText(index.row(), index.column());
    return {};
}

QVariant GridModelEh::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < grid_->Columns().Count())
        return grid_->Columns()[section]->TitleCaption();
    return {};
}

void GridModelEh::Reset()
{
    beginResetModel();
    rows_ = link_->Active() ? link_->RowCount() : 0;
    cols_ = grid_->Columns().Count();
    endResetModel();
}

void GridModelEh::RowChanged(int row)
{
    // Rows outside the cached range, and a model with no columns, send no signal.
    if (row >= 0 && row < rows_ && cols_ > 0)
        emit dataChanged(index(row, 0), index(row, cols_ - 1));
}
