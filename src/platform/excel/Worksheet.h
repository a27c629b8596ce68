// One sheet of the in-memory workbook: typed cell values, layered formats, row
// heights, column widths and merged areas. The public interface counts rows and
// columns from 1, as automation code does.
#pragma once

#include "platform/excel/CellFormat.h"
#include "platform/excel/CellRect.h"
#include "platform/excel/CellValue.h"

#include <QString>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace excel {

class FormatPool;
class Range;
class Workbook;

struct Cell
{
    CellValue value;
    int format = 0; // id in the workbook's FormatPool
};

class Worksheet
{
public:
    Worksheet(Workbook &book, const QString &name);
    Worksheet(const Worksheet &) = delete;
    Worksheet &operator=(const Worksheet &) = delete;

    Workbook &Parent() const { return book_; }
    const QString &Name() const { return name_; }
    // Sheet names: 1 to 31 characters, none of : \ / ? * [ ], not starting or ending
    // with an apostrophe, unique in the workbook without regard to case.
    void SetName(const QString &name);
    void Activate();

    Range Cells(int row, int col);
    Range RangeOf(int row1, int col1, int row2, int col2);
    Range Rows();    // every row: the whole sheet
    Range Columns(); // every column: the whole sheet
    Range Row(int row);
    Range RowSpan(int row1, int row2);
    Range Column(int col);
    Range ColumnSpan(int col1, int col2);

    CellValue Value(int row, int col) const;
    CellFormat EffectiveFormat(int row, int col) const;
    double RowHeight(int row) const;   // points; 0 = the program's default
    double ColumnWidth(int col) const; // characters; 0 = the program's default
    std::vector<CellRect> MergedAreas() const { return merges_; }

    // --- used by Range and by the file writer (0-based) ---
    static void CheckRect(const CellRect &rect);
    void SetValues(const CellRect &rect, const CellValue &value);
    void SetCellValue(int r, int c, const CellValue &value);
    void ApplyFormat(const CellRect &rect, int formatId);
    void SetRowHeights(const CellRect &rect, double points);
    void SetColumnWidths(const CellRect &rect, double characters);
    void Merge(const CellRect &rect, bool across);
    void UnMerge(const CellRect &rect);
    void DeleteColumns(int c1, int c2);
    const CellRect *MergedAreaAt(int r, int c) const;
    int EffectiveFormatId(int r, int c) const;
    int EffectiveFormatId(int r, int c, int cellFormat) const;

    const std::vector<std::vector<Cell>> &CellRows() const { return rows_; }
    int SheetFormat() const { return sheetFormat_; }
    int ColumnFormat(int c) const;
    const std::vector<int> &ColumnFormats() const { return columnFormats_; }
    const std::map<int, int> &RowFormats() const { return rowFormats_; }
    const std::map<int, double> &RowHeights() const { return rowHeights_; }
    const std::vector<double> &ColumnWidths() const { return columnWidths_; }
    double DefaultRowHeight() const { return defaultRowHeight_; }
    double DefaultColumnWidth() const { return defaultColumnWidth_; }

private:
    FormatPool &Pool() const;
    Cell &At(int r, int c);
    const Cell *Find(int r, int c) const;
    void AddMerge(CellRect rect);
    void RemoveMerge(std::size_t index);
    void IndexMerge(std::size_t index);
    void RebuildMergeIndex();
    static std::uint64_t CellKey(int r, int c)
    {
        return static_cast<std::uint64_t>(r) * kMaxColumns + static_cast<std::uint64_t>(c);
    }

    Workbook &book_;
    QString name_;
    std::vector<std::vector<Cell>> rows_;
    int sheetFormat_ = 0;
    std::vector<int> columnFormats_;
    std::map<int, int> rowFormats_;
    std::map<int, double> rowHeights_;
    std::vector<double> columnWidths_;
    double defaultRowHeight_ = 0;
    double defaultColumnWidth_ = 0;
    std::vector<CellRect> merges_;
    std::unordered_map<std::uint64_t, std::size_t> mergeIndex_; // cell -> its merged area
};

} // namespace excel
