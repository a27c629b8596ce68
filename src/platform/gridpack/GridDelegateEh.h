#pragma once
// Draws the grid's data cells: colours, the current row, lines, tree indentation with
// expand buttons and node images, search hits, and the column's text in its format.
#include <QStyledItemDelegate>

class TBaseDBGridEh;

class GridDelegateEh : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegateEh(TBaseDBGridEh *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    static constexpr int kIndent = 16; // tree indentation per level
    static constexpr int kButton = 9;  // side of the expand/collapse box
    // The expand/collapse box of a tree cell at the given level.
    static QRect TreeButtonRect(const QRect &cell, int level);

private:
    TBaseDBGridEh *grid_;
};
