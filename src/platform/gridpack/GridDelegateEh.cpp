/*
 * Item delegate for the grid. Painting works out the current, focused and selected state and
 * passes the cell to the grid's own DrawDataCell. A left click on a tree column's button toggles
 * that row's node through the data link.
 */
#include "platform/gridpack/GridDelegateEh.h"

#include "platform/gridpack/TBaseDBGridEh.h"

#include <QMouseEvent>

GridDelegateEh::GridDelegateEh(TBaseDBGridEh *grid) : QStyledItemDelegate(grid), grid_(grid) {}

// The button is a kButton square, centred on the cell's vertical middle, starting 3 pixels plus
// one kIndent per tree level from the cell's left edge.
QRect GridDelegateEh::TreeButtonRect(const QRect &cell, int level)
{
    const int left = cell.left() + 3 + level * kIndent;
    return QRect(left, cell.center().y() - kButton / 2, kButton, kButton);
}

void GridDelegateEh::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int row = index.row();
    const int colIndex = index.column();
    TGridDrawStateEh state;
    state.Current = row == grid_->Row();
    const bool currentCell = state.Current && colIndex == grid_->SelectedIndex();
    const bool focused = grid_->hasFocus() || grid_->View()->hasFocus();
    // Only the current cell is drawn focused, and only when the grid or its view has focus.
    state.Focused = currentCell && focused;
    // A cell counts as selected when the grid selects it. The current cell also counts when
    // focused, or when dgAlwaysShowSelection is set.
    state.Selected = grid_->IsCellSelected(row, colIndex)
                     || (currentCell && (focused || grid_->Options().Contains(dgAlwaysShowSelection)));
    grid_->DrawDataCell(p, option.rect, row, colIndex, grid_->Columns()[colIndex], state);
}

bool GridDelegateEh::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    // Only presses in the tree column are checked. The hit area is the button widened by 2 pixels
    // on each side. A toggle returns true, so the base delegate does not also handle the press.
    if (event->type() == QEvent::MouseButtonPress && grid_->IsTreeColumn(index.column())) {
        auto *me = static_cast<QMouseEvent *>(event);
        const int row = index.row();
        GridDataLinkEh *link = grid_->DataLink();
        if (me->button() == Qt::LeftButton && link->HasChildren(row)
            && TreeButtonRect(option.rect, link->TreeLevel(row))
                   .adjusted(-2, -2, 2, 2)
                   .contains(me->position().toPoint())) {
            link->SetExpanded(row, !link->Expanded(row));
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
