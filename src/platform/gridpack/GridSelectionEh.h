#pragma once
// The grid's selection: listed rows (Ctrl+click), a rectangle of cells (Shift+click or
// dragging from the current cell), whole columns, or the whole grid (Ctrl+A). Rows and columns
// are the grid's data rows and column indexes. Every change is announced once, through the
// grid's selection-changed step.
#include "platform/gridpack/GridOptionsEh.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>

class QLabel;
class TBaseDBGridEh;

class GridSelectionEh : public QObject
{
    Q_OBJECT
public:
    explicit GridSelectionEh(TBaseDBGridEh *grid);

    TDBGridEhSelectionType SelectionType() const { return type_; }
    bool IsEmpty() const { return type_ == gstNon; }

    // Listed rows, in the order they were selected.
    const QList<int> &Rows() const { return rows_; }
    bool IsRowListed(int row) const { return rows_.contains(row); }
    void ToggleRow(int row);
    void SelectRow(int row);
    // The rectangle: top and bottom rows, and the column indexes of its left and right corner
    // columns as they are shown (inclusive); the columns between them are those shown between.
    struct Rect
    {
        int top = -1, left = -1, bottom = -1, right = -1;
    };
    const Rect &Rectangle() const { return rect_; }
    void SelectRectangle(int row1, int column1, int row2, int column2);
    // Whether a column stands, as shown, between the rectangle's corner columns.
    bool RectangleHasColumn(int column) const;
    // Whole columns, in the order they were selected.
    const QList<int> &SelectedColumns() const { return columns_; }
    void ToggleColumn(int column);
    void SelectAll();
    void Clear();
    // The grid's rows were reset (reloaded, reordered, controls re-enabled): listed rows and the
    // rectangle follow their records; records that went leave the selection.
    void DataReset();

    // Whether a data cell is in the selection.
    bool Contains(int row, int column) const;
    // The first selected column: the rectangle's left one, the first selected column, or 0 for
    // rows and the whole grid; -1 when nothing is selected.
    int LeftColumn() const;

    // The selected cells (the whole grid when `all`) as tab-separated text: one line per row,
    // the visible columns of the selection in display order, the texts as the cells show them.
    QString AsText(bool all) const;
    // Puts AsText on the clipboard; false when there is nothing to copy.
    bool CopyToClipboard(bool all) const;

    // The selection-aggregation item of the grid's extra panel: a text about the selection.
    void ShowInfo(bool visible);
    void SetInfoText(const QString &text);
    QString InfoText() const;

private:
    void Changed();
    // Empties the selection unless it is of the kind kept (gstNon keeps nothing).
    void Reset(TDBGridEhSelectionType keep);
    void Toggle(QList<int> &list, int index, TDBGridEhSelectionType type);
    // Records of rows, by their storage slots, so a selection outlives a reset of the rows.
    std::uint32_t SlotOf(int row) const;
    int RowOf(std::uint32_t slot) const;
    void RememberRecords();
    QList<int> VisibleColumnsInOrder() const;
    // A column's place as shown (columns may have been moved by their titles).
    int ShownPosition(int column) const;

    TBaseDBGridEh *grid_;
    TDBGridEhSelectionType type_ = gstNon;
    QList<int> rows_;
    Rect rect_;
    QList<int> columns_;
    QList<std::uint32_t> rowRecords_;
    std::uint32_t topRecord_ = 0, bottomRecord_ = 0;
    QLabel *info_ = nullptr;
};
