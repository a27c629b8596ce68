// TBaseDBGridEh's selection and keys: selected rows and cells, the copy, and the keys the views pass on.
#include "platform/gridpack/TBaseDBGridEh.h"

#include "platform/gridpack/GridModelEh.h"
#include "platform/gridpack/GridSelectionEh.h"
#include "platform/gridpack/GridViewEh.h"
#include "platform/gridpack/TitleHeaderEh.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

// ---- selection ----------------------------------------------------------------------------------

bool TBaseDBGridEh::IsRowSelected(int row) const
{
    return selection_->SelectionType() == gstRecordBookmarks && selection_->IsRowListed(row);
}

QList<int> TBaseDBGridEh::SelectedRows() const
{
    QList<int> rows = selection_->SelectionType() == gstRecordBookmarks ? selection_->Rows() : QList<int>();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TBaseDBGridEh::ClearSelection()
{
    selection_->Clear();
}

TDBGridEhSelectionType TBaseDBGridEh::SelectionType() const
{
    return selection_->SelectionType();
}

bool TBaseDBGridEh::IsCellSelected(int row, int column) const
{
    return selection_->Contains(row, column);
}

bool TBaseDBGridEh::CopyToClipboard(bool all)
{
    return CanCopy() && selection_->CopyToClipboard(all);
}

void TBaseDBGridEh::SelectionChangedStep()
{
    if (destroying_ || !view_)
        return;
    view_->viewport()->update();
    view_->Frozen()->viewport()->update();
    SelectionChanged();
    if (OnSelectionChanged)
        OnSelectionChanged(this);
}

bool TBaseDBGridEh::ColumnsOutOfStep() const
{
    if (model_->columnCount() != columns_.Count())
        return true;
    for (int c = 0; c < columns_.Count(); ++c) {
        const TColumnEh *col = columns_[c];
        if (view_->isColumnHidden(c) == col->Visible)
            return true;
        if (!autoFit_ && col->Visible && title_->sectionSize(c) != std::max({col->Width, col->MinWidth, 4}))
            return true;
    }
    return false;
}

bool TBaseDBGridEh::eventFilter(QObject *watched, QEvent *e)
{
    // The views send events while they go: they are no views by then.
    if (destroying_ || !view_)
        return QWidget::eventFilter(watched, e);
    // Columns are plain settings a form may change at any time: a paint that finds them out
    // of step with the view brings the view along (a few columns, no rows involved).
    if (e->type() == QEvent::Paint && watched == view_->viewport() && !syncing_ && updateLock_ == 0
        && ColumnsOutOfStep())
        QTimer::singleShot(0, this, [this] { LayoutChanged(); });
    const bool dataViewport = watched == view_->viewport() || watched == view_->Frozen()->viewport();
    // Only the left button picks a cell: the grid has no menu, and a right or middle click
    // must not move the member off the record chosen.
    if (dataViewport
        && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick
            || e->type() == QEvent::MouseButtonRelease)
        && static_cast<QMouseEvent *>(e)->button() != Qt::LeftButton)
        return true;
    if (dataViewport && e->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        auto *vp = static_cast<QWidget *>(watched);
        const QPoint pos = vp->mapTo(this, static_cast<QMouseEvent *>(e)->position().toPoint());
        // After the views have moved the current cell.
        QTimer::singleShot(0, this, [this, pos] { OnCellReleased(pos); });
    }
    if (e->type() == QEvent::MouseButtonPress && options_.Contains(dgMultiSelect) && dataViewport) {
        auto *me = static_cast<QMouseEvent *>(e);
        const int row = view_->rowAt(me->position().toPoint().y());
        if (me->button() == Qt::LeftButton && row >= 0) {
            if (me->modifiers() & Qt::ControlModifier) {
                selection_->ToggleRow(row);
            } else if ((me->modifiers() & Qt::ShiftModifier) && !options_.Contains(dgRowSelect) && Row() >= 0) {
                auto *vp = static_cast<QWidget *>(watched);
                const TGridCellHitEh hit = HitAt(vp->mapTo(this, me->position().toPoint()));
                if (hit.Column >= 0)
                    selection_->SelectRectangle(Row(), selectedIndex_, row, hit.Column);
            }
        }
    }
    if (watched == view_ && e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        if (ke->matches(QKeySequence::SelectAll) && EditActions.Contains(geaSelectAllEh)
            && options_.Contains(dgMultiSelect)) {
            selection_->SelectAll();
            return true;
        }
        if (ke->matches(QKeySequence::Copy) && CanCopy()) {
            CopyToClipboard(false);
            return true;
        }
    }
    if (watched == view_ && e->type() == QEvent::KeyRelease && !destroying_)
        KeyUp(static_cast<QKeyEvent *>(e));
    return QWidget::eventFilter(watched, e);
}
