// TBaseDBGridEh's rows and cells: the current row and column, cell texts and their parameters, where a
// point falls, and the clicks on cells.
#include "platform/gridpack/TBaseDBGridEh.h"

#include "platform/gridpack/GridDelegateEh.h"
#include "platform/gridpack/GridModelEh.h"
#include "platform/gridpack/GridViewEh.h"
#include "platform/gridpack/IndicatorHeaderEh.h"
#include "platform/gridpack/TitleHeaderEh.h"

#include <QScrollBar>

#include <algorithm>

// ---- rows and cells -------------------------------------------------------------------------------

int TBaseDBGridEh::Row() const
{
    // The current row follows the data link: -1 while the link is inactive, so SetSelectedIndex
    // then runs the current-row step with -1.
    return link_->Active() ? link_->CurrentRow() : -1;
}

int TBaseDBGridEh::RowCount() const
{
    return model_->rowCount();
}

void TBaseDBGridEh::GotoRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    // The index keeps the selected column, clamped into the column range (0 with no columns); for
    // example, selectedIndex_ 7 with 5 columns lands on column 4.
    const QModelIndex idx = model_->index(row, std::clamp(selectedIndex_, 0, std::max(0, columns_.Count() - 1)));
    // NoUpdate moves only the current index and leaves the user's row and cell selection as it
    // was.
    view_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    // Only a visible view is scrolled to the row.
    if (view_->isVisible())
        view_->scrollTo(idx, QAbstractItemView::EnsureVisible);
}

void TBaseDBGridEh::SaveBookmark()
{
    TDataSet *ds = DataSet();
    // Without an active dataset and a current record the bookmark is emptied, so HasSavedBookmark
    // turns false and RestoreBookmark does nothing.
    if (!ds || !ds->Active() || !ds->HasCurrentRecord()) {
        savedBookmark_ = TBookmark();
        return;
    }
    savedBookmark_ = ds->GetBookmark();
    // The offset is the current row's distance from the top visible row: current row 12 with row
    // 10 at the top saves 2.
    savedTopOffset_ = Row() - view_->rowAt(0);
}

void TBaseDBGridEh::RestoreBookmark()
{
    TDataSet *ds = DataSet();
    // An empty or no longer valid bookmark leaves the dataset where it is; the saved bookmark and
    // offset are kept either way.
    if (savedBookmark_.IsEmpty() || !ds || !ds->Active() || !ds->BookmarkValid(savedBookmark_))
        return;
    ds->GotoBookmark(savedBookmark_);
    // The row goes back to its place on screen.
    const int top = std::max(0, Row() - savedTopOffset_);
    // Worked case: offset 2 with the record now on row 30 gives top 28; the scroll value is 28 per
    // item, or 28 times row 0's height per pixel (28 × 20 = 560), so equal row heights are
    // assumed; a maximum below top leaves the scroll bar alone.
    if (view_->verticalScrollBar()->maximum() >= top)
        view_->verticalScrollBar()->setValue(
            top
            * (view_->verticalScrollMode() == QAbstractItemView::ScrollPerItem ? 1 : std::max(1, view_->rowHeight(0))));
}

void TBaseDBGridEh::SetSelectedIndex(int column)
{
    // Negative columns become 0; a column past the last is kept, and SelectedColumn then answers
    // nullptr.
    selectedIndex_ = std::max(0, column);
    OnCurrentChanged(Row());
}

TColumnEh *TBaseDBGridEh::SelectedColumn() const
{
    return selectedIndex_ < columns_.Count() ? columns_[selectedIndex_] : nullptr;
}

QString TBaseDBGridEh::CellText(int row, int column) const
{
    // An out-of-range column, an inactive link or a column without a field gives an empty text.
    if (column < 0 || column >= columns_.Count() || !link_->Active())
        return {};
    const TColumnEh *col = columns_[column];
    if (col->FieldName.isEmpty())
        return {};
    // Without a key list or display format the field's own display text is shown; otherwise the
    // column maps the raw value, given the display text too.
    if (col->KeyList.isEmpty() && col->DisplayFormat.isEmpty())
        return link_->DisplayText(row, col->FieldName);
    return col->DisplayTextFor(link_->Value(row, col->FieldName), link_->DisplayText(row, col->FieldName));
}

TColCellParamsEh TBaseDBGridEh::CellParams(int row, int column) const
{
    TColCellParamsEh params;
    params.Row = row;
    params.Text = CellText(row, column);
    params.Font = CellFont();
    params.TextColor = palette().color(QPalette::Text);
    TColumnEh *col = column < columns_.Count() ? columns_[column] : nullptr;
    // Defaults are the cell font, the palette's text colour, and the column's colour when valid,
    // else the grid's.
    params.Background = col && col->Color.isValid() ? col->Color : color_;
    if (!col)
        return params;
    params.ReadOnly = readOnly_ || col->ReadOnly;
    auto *self = const_cast<TBaseDBGridEh *>(this);
    // The grid-wide handler runs first, so the column's handler sees its choices and can override
    // them.
    if (OnGetCellParams)
        OnGetCellParams(self, col, params);
    if (col->OnGetCellParams)
        col->OnGetCellParams(col, false, params);
    return params;
}

int TBaseDBGridEh::CellAlignment(int column) const
{
    // No bounds check: column must be a valid index.
    const TColumnEh *col = columns_[column];
    int flags = col->Layout == tlTop ? Qt::AlignTop : col->Layout == tlBottom ? Qt::AlignBottom : Qt::AlignVCenter;
    TAlignmentEh a = col->Alignment;
    if (!col->AlignmentSet)
        a = link_->IsNumericField(col->FieldName) && col->KeyList.isEmpty() ? taRightJustify : taLeftJustify;
    flags |= a == taCenter ? Qt::AlignHCenter : a == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
    return flags;
}

bool TBaseDBGridEh::IsTreeColumn(int column) const
{
    if (!link_->TreeActive())
        return false;
    // The tree column is the first visible column in shown order, so moving columns by their
    // titles moves the tree with them.
    for (int v = 0; v < title_->count(); ++v) {
        const int logical = title_->logicalIndex(v);
        if (logical < columns_.Count() && columns_[logical]->Visible)
            return logical == column;
    }
    return false;
}

TGridCoordEh TBaseDBGridEh::MouseCoord(const QPoint &pos) const
{
    TGridCoordEh coord;
    // Negative viewport coordinates lie in the title row above or the indicator to the left.
    const QPoint vp = view_->viewport()->mapFrom(this, pos);
    const int titleOffset = options_.Contains(dgTitles) ? 1 : 0;
    const int indicatorOffset = options_.Contains(dgIndicator) ? 1 : 0;
    // Above the viewport only the title band counts, as row 0 when titles are shown; anything
    // higher leaves Y at -1.
    if (vp.y() < 0) {
        if (titleOffset && vp.y() >= -title_->height())
            coord.Y = 0;
    } else {
        const int row = view_->rowAt(vp.y());
        if (row >= 0)
            coord.Y = row - view_->rowAt(0) + titleOffset;
    }
    if (vp.x() < 0) {
        if (indicatorOffset && vp.x() >= -indicator_->width())
            coord.X = 0;
    } else {
        int logical = -1;
        // Points in the frozen part are resolved through the frozen view's header, others through
        // the main title header.
        if (view_->FrozenCount() > 0 && vp.x() < view_->FrozenWidth())
            logical = view_->FrozenTitle()->logicalIndexAt(vp.x());
        else
            logical = title_->logicalIndexAt(vp.x());
        if (logical >= 0) {
            int visible = 0;
            // X counts the visible columns before this one in shown order, plus the indicator:
            // with A, hidden B, C, a point on C gives 1, or 2 with the indicator.
            for (int v = 0; v < title_->visualIndex(logical); ++v)
                if (!title_->isSectionHidden(title_->logicalIndex(v)))
                    ++visible;
            coord.X = visible + indicatorOffset;
        }
    }
    return coord;
}

QRect TBaseDBGridEh::CellRect(int row, int column) const
{
    const QModelIndex idx = model_->index(row, column);
    if (!idx.isValid())
        return {};
    // A column whose visual index lies within the frozen count is measured in the frozen view.
    const bool frozen = view_->FrozenCount() > 0 && title_->visualIndex(column) < view_->FrozenCount();
    QTableView *v = frozen ? view_->Frozen() : view_;
    const QRect r = v->visualRect(idx);
    // A cell scrolled out of its viewport gives an empty rectangle.
    if (r.isEmpty() || !v->viewport()->rect().intersects(r))
        return {};
    return QRect(v->viewport()->mapTo(this, r.topLeft()), r.size());
}

// ---- clicks ------------------------------------------------------------------------------------

TGridCellHitEh TBaseDBGridEh::HitAt(const QPoint &pos) const
{
    TGridCellHitEh hit;
    hit.Pos = pos;
    hit.Coord = MouseCoord(pos);
    const QPoint vp = view_->viewport()->mapFrom(this, pos);
    // Points outside the main viewport keep Row and Column at -1 but still carry Coord, so clicks
    // on fixed cells reach CellClick.
    if (vp.x() < 0 || vp.y() < 0 || vp.x() >= view_->viewport()->width() || vp.y() >= view_->viewport()->height())
        return hit;
    const bool inFrozen = view_->FrozenCount() > 0 && vp.x() < view_->FrozenWidth();
    const int logical = inFrozen ? view_->FrozenTitle()->logicalIndexAt(vp.x()) : title_->logicalIndexAt(vp.x());
    const int row = view_->rowAt(vp.y());
    // Unlike Coord, Row and Column are the data row and the column index.
    if (logical < 0 || logical >= columns_.Count() || row < 0)
        return hit;
    hit.Row = row;
    hit.Column = logical;
    hit.CellRect = CellRect(row, logical);
    hit.TreeAreaWidth = TreeAreaWidth(row, logical);
    return hit;
}

int TBaseDBGridEh::TreeAreaWidth(int row, int column) const
{
    if (!IsTreeColumn(column) || row < 0)
        return 0;
    // A 3-pixel margin on each side, one indent per tree level and the button; the text starts
    // after this area.
    return 3 + link_->TreeLevel(row) * GridDelegateEh::kIndent + GridDelegateEh::kButton + 3;
}

void TBaseDBGridEh::OnDoubleClicked(const QPoint &gridPos)
{
    // OnDblClick runs first; destroying_ is checked after it, so no hook runs once destruction has
    // begun.
    if (OnDblClick)
        OnDblClick(this);
    if (!destroying_)
        CellDblClick(HitAt(gridPos));
}

void TBaseDBGridEh::OnCellReleased(const QPoint &gridPos)
{
    if (!destroying_)
        CellClick(HitAt(gridPos));
}

void TBaseDBGridEh::CellClick(const TGridCellHitEh &hit)
{
    // Only a hit on a data cell fires OnCellClick; fixed cells and empty areas pass silently.
    if (OnCellClick && hit.Column >= 0 && hit.Row >= 0)
        OnCellClick(this, columns_[hit.Column]);
}

void TBaseDBGridEh::CellDblClick(const TGridCellHitEh &) {}
