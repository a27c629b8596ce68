/*
 * Keeps the grid's selection, which is either listed rows, a rectangle, toggled columns or
 * everything. Each change goes through Changed, which records the dataset slots of the selected
 * rows and then tells the grid. When the data is reset, DataReset maps those slots back to rows,
 * drops the records that are gone and signals only if something moved. AsText and CopyToClipboard
 * turn the selection into tab-separated text, and the info label is created in the grid's extra
 * panel the first time it is shown.
 */
#include "platform/gridpack/GridSelectionEh.h"

#include "platform/data/TDataSet.h"
#include "platform/gridpack/TBaseDBGridEh.h"
#include "platform/gridpack/TitleHeaderEh.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>

#include <algorithm>

GridSelectionEh::GridSelectionEh(TBaseDBGridEh *grid) : QObject(grid), grid_(grid) {}

void GridSelectionEh::Changed()
{
    RememberRecords();
    grid_->SelectionChangedStep();
}

std::uint32_t GridSelectionEh::SlotOf(int row) const
{
    const TDataSet *ds = grid_->DataSet();
    // Slots are stored one higher, so 0 stands for no record. Rows out of range and an inactive or
    // missing dataset give 0.
    return ds && ds->Active() && row >= 0 && row < ds->ViewRowCount() ? ds->ViewSlot(row) + 1 : 0;
}

int GridSelectionEh::RowOf(std::uint32_t slot) const
{
    const TDataSet *ds = grid_->DataSet();
    return ds && ds->Active() && slot > 0 ? ds->RowOfSlot(slot - 1) : -1;
}

void GridSelectionEh::RememberRecords()
{
    rowRecords_.clear();
    for (int row : rows_)
        rowRecords_.append(SlotOf(row));
    // Only a rectangle keeps its corner records; every other kind stores 0 for them.
    topRecord_ = type_ == gstRectangle ? SlotOf(rect_.top) : 0;
    bottomRecord_ = type_ == gstRectangle ? SlotOf(rect_.bottom) : 0;
}

void GridSelectionEh::DataReset()
{
    const TDataSet *ds = grid_->DataSet();
    if (type_ == gstNon)
        return;
    if (!ds || !ds->Active()) {
        Clear();
        return;
    }
    bool same = true;
    if (type_ == gstRecordBookmarks) {
        QList<int> rows;
        for (int i = 0; i < rows_.size(); ++i) {
            // A record that no longer has a row is dropped, and that alone counts as a change. If
            // every record is gone, the selection becomes empty.
            const int row = i < rowRecords_.size() ? RowOf(rowRecords_[i]) : -1;
            same = same && row == rows_[i];
            if (row >= 0)
                rows.append(row);
        }
        rows_ = rows;
        if (rows_.isEmpty())
            type_ = gstNon;
    } else if (type_ == gstRectangle) {
        const int top = RowOf(topRecord_), bottom = RowOf(bottomRecord_);
        same = top == rect_.top && bottom == rect_.bottom;
        if (top < 0 || bottom < 0) {
            type_ = gstNon;
            rect_ = {};
        } else {
            // Reordering can bring the bottom record above the top one, so the two are sorted
            // again.
            rect_.top = std::min(top, bottom);
            rect_.bottom = std::max(top, bottom);
        }
    }
    // Column and whole-grid selections do not depend on rows, so they never count as changed here.
    if (same)
        return;
    Changed();
}

void GridSelectionEh::Reset(TDBGridEhSelectionType keep)
{
    // Staying with the same kind keeps the current lists, so toggles add up. Any other kind starts
    // from nothing.
    if (type_ == keep)
        return;
    rows_.clear();
    columns_.clear();
    rect_ = {};
}

void GridSelectionEh::Toggle(QList<int> &list, int index, TDBGridEhSelectionType type)
{
    if (index < 0)
        return;
    Reset(type);
    // A second toggle of the same index takes it out again, and when the last one goes the
    // selection becomes empty.
    if (!list.removeOne(index))
        list.append(index);
    type_ = list.isEmpty() ? gstNon : type;
    Changed();
}

void GridSelectionEh::ToggleRow(int row)
{
    Toggle(rows_, row, gstRecordBookmarks);
}

void GridSelectionEh::SelectRow(int row)
{
    // A row already listed is left as it is; SelectRow only adds rows.
    if (row < 0 || (type_ == gstRecordBookmarks && rows_.contains(row)))
        return;
    Reset(gstRecordBookmarks);
    rows_.append(row);
    type_ = gstRecordBookmarks;
    Changed();
}

void GridSelectionEh::SelectRectangle(int row1, int column1, int row2, int column2)
{
    Reset(gstNon);
    // Left and right as the member sees them: a moved column is not where its index says.
    if (ShownPosition(column1) > ShownPosition(column2))
        std::swap(column1, column2);
    rect_ = {std::min(row1, row2), column1, std::max(row1, row2), column2};
    // A negative row, or a negative column whose shown position sorts it to the left, leaves no
    // selection.
    type_ = rect_.top < 0 || rect_.left < 0 ? gstNon : gstRectangle;
    if (type_ == gstNon)
        rect_ = {};
    Changed();
}

void GridSelectionEh::ToggleColumn(int column)
{
    Toggle(columns_, column, gstColumns);
}

void GridSelectionEh::SelectAll()
{
    Reset(gstNon);
    type_ = gstAll;
    Changed();
}

void GridSelectionEh::Clear()
{
    if (type_ == gstNon)
        return;
    Reset(gstNon);
    type_ = gstNon;
    Changed();
}

bool GridSelectionEh::Contains(int row, int column) const
{
    switch (type_) {
    case gstRecordBookmarks: return rows_.contains(row);
    case gstRectangle: return row >= rect_.top && row <= rect_.bottom && RectangleHasColumn(column);
    case gstColumns: return columns_.contains(column);
    case gstAll: return true;
    default: return false;
    }
}

int GridSelectionEh::ShownPosition(int column) const
{
    const TitleHeaderEh *title = grid_->TitleHeader();
    const int shown = title && column >= 0 && column < title->count() ? title->visualIndex(column) : -1;
    // Without a title header, or for an index it does not hold, the logical index serves as the
    // position.
    return shown >= 0 ? shown : column;
}

bool GridSelectionEh::RectangleHasColumn(int column) const
{
    if (type_ != gstRectangle || column < 0)
        return false;
    const int at = ShownPosition(column);
    // Compares shown positions, so with columns 2 and 5 swapped on screen a rectangle from 5 to 2
    // still covers what lies between them as drawn.
    return at >= ShownPosition(rect_.left) && at <= ShownPosition(rect_.right);
}

int GridSelectionEh::LeftColumn() const
{
    switch (type_) {
    case gstRectangle: return rect_.left;
    case gstColumns: return columns_.first();
    case gstRecordBookmarks:
    case gstAll: return 0;
    default: return -1;
    }
}

QList<int> GridSelectionEh::VisibleColumnsInOrder() const
{
    return grid_->ShownColumns();
}

QString GridSelectionEh::AsText(bool all) const
{
    const int rowCount = grid_->RowCount();
    QList<int> rows;
    QList<int> columns;
    const QList<int> visible = VisibleColumnsInOrder();
    const TDBGridEhSelectionType type = all ? gstAll : type_;
    switch (type) {
    case gstRecordBookmarks:
        rows = rows_;
        std::sort(rows.begin(), rows.end());
        columns = visible;
        break;
    case gstRectangle:
        for (int r = rect_.top; r <= rect_.bottom && r < rowCount; ++r)
            rows.append(r);
        for (int c : visible)
            if (RectangleHasColumn(c))
                columns.append(c);
        break;
    case gstColumns:
    case gstAll:
        for (int r = 0; r < rowCount; ++r)
            rows.append(r);
        for (int c : visible)
            if (type == gstAll || columns_.contains(c))
                columns.append(c);
        break;
    default:
        // With nothing selected only the current cell is copied, and only when there is a current
        // row and its column exists.
        if (grid_->Row() >= 0 && grid_->SelectedIndex() < grid_->Columns().Count()) {
            rows.append(grid_->Row());
            columns.append(grid_->SelectedIndex());
        }
        break;
    }
    QString out;
    for (int r : rows) {
        // Listed rows can lie past the end after rows were removed, so they are skipped here.
        if (r < 0 || r >= rowCount)
            continue;
        QStringList cells;
        for (int c : columns)
            cells.append(grid_->CellText(r, c));
        out += cells.join(u'\t') + QStringLiteral("\r\n");
    }
    return out;
}

bool GridSelectionEh::CopyToClipboard(bool all) const
{
    const QString text = AsText(all);
    // No rows means empty text, so the clipboard is left untouched and false is returned.
    if (text.isEmpty())
        return false;
    QGuiApplication::clipboard()->setText(text);
    return true;
}

void GridSelectionEh::ShowInfo(bool visible)
{
    // The label is made only when it is first shown; hiding it before then does nothing.
    if (!info_ && visible) {
        QWidget *panel = grid_->ExtraPanel();
        info_ = new QLabel(panel);
        info_->setContentsMargins(6, 0, 6, 0);
        if (panel->layout())
            panel->layout()->addWidget(info_);
    }
    if (info_)
        info_->setVisible(visible);
}

void GridSelectionEh::SetInfoText(const QString &text)
{
    ShowInfo(true);
    info_->setText(text);
}

QString GridSelectionEh::InfoText() const
{
    // Empty until the label has been created.
    return info_ ? info_->text() : QString();
}
