#pragma once
// The Qt model behind the grid's views: one row per visible record of the dataset, one
// column per grid column. It holds no data: every value is read from the dataset through
// the data link when a view asks for it, and views ask only for the rows they show.
#include <QAbstractTableModel>

class TBaseDBGridEh;
class GridDataLinkEh;

class GridModelEh : public QAbstractTableModel
{
    Q_OBJECT
public:
    GridModelEh(TBaseDBGridEh *grid, GridDataLinkEh *link);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Called by the grid when its rows or columns changed as a whole.
    void Reset();
    void RowChanged(int row);

private:
    TBaseDBGridEh *grid_;
    GridDataLinkEh *link_;
    int rows_ = 0;
    int cols_ = 0;
};
