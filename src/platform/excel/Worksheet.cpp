/*
 * Worksheet stores cells sparsely as ragged rows that grow on write. It layers formats as pool
 * ids: a sheet format, per-column formats, per-row formats and per-cell formats, overlaid in that
 * order to give a cell's effective format. Merged areas live in a vector, with a hash index from
 * each covered cell to its area; AddMerge, RemoveMerge and DeleteColumns keep the two in step.
 * Public accessors take 1-based rows and columns and subtract one, and the methods used by Range
 * and the file writer take 0-based coordinates.
 */
#include "platform/excel/Worksheet.h"

#include "platform/excel/ExcelError.h"
#include "platform/excel/Range.h"
#include "platform/excel/Workbook.h"

namespace excel {

namespace {

bool IsValidSheetName(const QString &name, QString *why)
{
    // Rules are checked in order, and only the first one that fails fills why.
    if (name.isEmpty() || name.size() > 31) {
        *why = QStringLiteral("名称须为 1 到 31 个字符");
        return false;
    }
    for (const QChar ch : name) {
        if (QStringLiteral(":\\/?*[]").contains(ch)) {
            *why = QStringLiteral("名称不能含有 : \\ / ? * [ ]");
            return false;
        }
    }
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\''))) {
        *why = QStringLiteral("名称不能以单引号开头或结尾");
        return false;
    }
    return true;
}

} // namespace

Worksheet::Worksheet(Workbook &book, const QString &name) : book_(book), name_(name) {}

FormatPool &Worksheet::Pool() const
{
    return book_.Formats();
}

void Worksheet::SetName(const QString &name)
{
    QString why;
    if (!IsValidSheetName(name, &why))
        throw ExcelError(QStringLiteral("工作表名称“%1”无效：%2。").arg(name, why));
    // The sheet itself is excluded, so renaming "sheet1" to "Sheet1" is allowed even though
    // FindSheet ignores case.
    const Worksheet *other = book_.FindSheet(name);
    if (other && other != this)
        throw ExcelError(QStringLiteral("工作表名称“%1”已被占用。").arg(name));
    name_ = name;
}

void Worksheet::Activate()
{
    book_.Activate(*this);
}

Range Worksheet::Cells(int row, int col)
{
    return RangeOf(row, col, row, col);
}

Range Worksheet::RangeOf(int row1, int col1, int row2, int col2)
{
    // Corners are sorted and made 0-based, so RangeOf(5, 3, 2, 1) covers rows 2 to 5 and columns 1
    // to 3; Range's constructor then rejects anything below 1.
    return Range(*this, {std::min(row1, row2) - 1, std::min(col1, col2) - 1, std::max(row1, row2) - 1,
                         std::max(col1, col2) - 1});
}

Range Worksheet::Rows()
{
    // Spans every row and every column, so AllRows and AllColumns both hold, and Columns returns
    // the same range.
    return Range(*this, {0, 0, kMaxRows - 1, kMaxColumns - 1});
}

Range Worksheet::Columns()
{
    return Rows();
}

Range Worksheet::Row(int row)
{
    return RowSpan(row, row);
}

Range Worksheet::RowSpan(int row1, int row2)
{
    // The span is not sorted here; a reversed span fails CheckRect in Range.
    return Range(*this, {row1 - 1, 0, row2 - 1, kMaxColumns - 1});
}

Range Worksheet::Column(int col)
{
    return ColumnSpan(col, col);
}

Range Worksheet::ColumnSpan(int col1, int col2)
{
    return Range(*this, {0, col1 - 1, kMaxRows - 1, col2 - 1});
}

void Worksheet::CheckRect(const CellRect &rect)
{
    if (rect.r1 < 0 || rect.c1 < 0 || rect.r2 >= kMaxRows || rect.c2 >= kMaxColumns || rect.r1 > rect.r2
        || rect.c1 > rect.c2)
        throw ExcelError(QStringLiteral("单元格区域（行 %1-%2，列 %3-%4）超出工作表范围。")
                             .arg(rect.r1 + 1)
                             .arg(rect.r2 + 1)
                             .arg(rect.c1 + 1)
                             .arg(rect.c2 + 1));
}

Cell &Worksheet::At(int r, int c)
{
    // At grows the row list and the row itself to reach the cell, creating default cells on the
    // way; only writers call it, while readers use Find.
    if (static_cast<std::size_t>(r) >= rows_.size())
        rows_.resize(static_cast<std::size_t>(r) + 1);
    auto &row = rows_[static_cast<std::size_t>(r)];
    if (static_cast<std::size_t>(c) >= row.size())
        row.resize(static_cast<std::size_t>(c) + 1);
    return row[static_cast<std::size_t>(c)];
}

const Cell *Worksheet::Find(int r, int c) const
{
    // Find never allocates; a cell beyond the stored rows or row ends reads as absent.
    if (r < 0 || static_cast<std::size_t>(r) >= rows_.size())
        return nullptr;
    const auto &row = rows_[static_cast<std::size_t>(r)];
    if (c < 0 || static_cast<std::size_t>(c) >= row.size())
        return nullptr;
    return &row[static_cast<std::size_t>(c)];
}

CellValue Worksheet::Value(int row, int col) const
{
    const Cell *cell = Find(row - 1, col - 1);
    return cell ? cell->value : CellValue{};
}

int Worksheet::ColumnFormat(int c) const
{
    // Columns past the stored vector fall back to id 0, the same default a new Cell has.
    return static_cast<std::size_t>(c) < columnFormats_.size() ? columnFormats_[static_cast<std::size_t>(c)] : 0;
}

int Worksheet::EffectiveFormatId(int r, int c, int cellFormat) const
{
    FormatPool &pool = Pool();
    // Layers are overlaid from broadest to narrowest, so a cell's own format wins over its row,
    // the row over its column, and the column over the sheet.
    int id = pool.Overlay(sheetFormat_, ColumnFormat(c));
    // The empty check skips the map lookup on sheets with no row formats.
    if (!rowFormats_.empty()) {
        const auto row = rowFormats_.find(r);
        if (row != rowFormats_.end())
            id = pool.Overlay(id, row->second);
    }
    return pool.Overlay(id, cellFormat);
}

int Worksheet::EffectiveFormatId(int r, int c) const
{
    const Cell *cell = Find(r, c);
    return EffectiveFormatId(r, c, cell ? cell->format : 0);
}

CellFormat Worksheet::EffectiveFormat(int row, int col) const
{
    return Pool().At(EffectiveFormatId(row - 1, col - 1));
}

double Worksheet::RowHeight(int row) const
{
    const auto it = rowHeights_.find(row - 1);
    return it != rowHeights_.end() ? it->second : defaultRowHeight_;
}

double Worksheet::ColumnWidth(int col) const
{
    const auto c = static_cast<std::size_t>(col - 1);
    if (c < columnWidths_.size() && columnWidths_[c] > 0)
        return columnWidths_[c];
    return defaultColumnWidth_;
}

void Worksheet::SetValues(const CellRect &rect, const CellValue &value)
{
    // A whole row or column would create a cell for every position in it, so such rects are
    // refused.
    if (rect.AllRows() || rect.AllColumns())
        throw ExcelError(QStringLiteral("不能给整行或整列赋值。"));
    for (int r = rect.r1; r <= rect.r2; ++r)
        for (int c = rect.c1; c <= rect.c2; ++c)
            SetCellValue(r, c, value);
}

void Worksheet::SetCellValue(int r, int c, const CellValue &value)
{
    // Clearing only touches an existing non-empty cell, so it never grows the storage.
    if (IsEmptyValue(value)) {
        // Clearing never conflicts with a merged area: covered cells are empty anyway.
        if (const Cell *cell = Find(r, c); cell && !std::holds_alternative<std::monostate>(cell->value))
            At(r, c).value = std::monostate{};
        return;
    }
    // Only the top-left cell of a merged area may take a value; any other covered cell throws,
    // reported with 1-based coordinates.
    if (const CellRect *area = MergedAreaAt(r, c); area && (area->r1 != r || area->c1 != c))
        throw ExcelError(QStringLiteral("不能更改合并单元格的一部分（行 %1，列 %2）。").arg(r + 1).arg(c + 1));
    At(r, c).value = value;
}

void Worksheet::ApplyFormat(const CellRect &rect, int formatId)
{
    FormatPool &pool = Pool();
    // props is the set of properties the format touches; a format with none changes nothing.
    const std::uint16_t props = pool.At(formatId).set;
    if (props == 0)
        return;
    // clearCells strips those properties from the stored cells in scope, so older, narrower
    // settings do not hide the new broader value.
    auto clearCells = [&](auto inScope) {
        for (std::size_t r = 0; r < rows_.size(); ++r)
            for (std::size_t c = 0; c < rows_[r].size(); ++c)
                if (inScope(static_cast<int>(r), static_cast<int>(c)))
                    rows_[r][c].format = pool.Without(rows_[r][c].format, props);
    };
    if (rect.AllRows() && rect.AllColumns()) {
        // The whole sheet: what was set on columns, rows and cells gives way.
        sheetFormat_ = pool.Overlay(sheetFormat_, formatId);
        for (int &f : columnFormats_)
            f = pool.Without(f, props);
        for (auto &[row, f] : rowFormats_)
            f = pool.Without(f, props);
        clearCells([](int, int) { return true; });
    } else if (rect.AllRows()) {
        // Whole columns; rows that set the same property keep it only outside them.
        if (columnFormats_.size() <= static_cast<std::size_t>(rect.c2))
            columnFormats_.resize(static_cast<std::size_t>(rect.c2) + 1, 0);
        for (int c = rect.c1; c <= rect.c2; ++c)
            columnFormats_[static_cast<std::size_t>(c)] =
                pool.Overlay(columnFormats_[static_cast<std::size_t>(c)], formatId);
        clearCells([&](int, int c) { return c >= rect.c1 && c <= rect.c2; });
        // A row format with the same property would override the new column format in the overlay
        // order, so the new format is also written into that row's cells within the columns.
        // Example: row 4 has bold off, then column B gets bold on, so cell B4 gets bold on as its
        // own format.
        for (const auto &[row, f] : rowFormats_)
            if (pool.At(f).set & props)
                for (int c = rect.c1; c <= rect.c2; ++c)
                    At(row, c).format = pool.Overlay(At(row, c).format, formatId);
    } else if (rect.AllColumns()) {
        // Cells in these rows lose the properties, but column formats are left alone, because the
        // row layer already overrides them.
        for (int r = rect.r1; r <= rect.r2; ++r)
            rowFormats_[r] = pool.Overlay(rowFormats_[r], formatId);
        clearCells([&](int r, int) { return r >= rect.r1 && r <= rect.r2; });
    } else {
        // A plain block overlays the format onto each cell, creating cells as needed.
        for (int r = rect.r1; r <= rect.r2; ++r)
            for (int c = rect.c1; c <= rect.c2; ++c) {
                Cell &cell = At(r, c);
                cell.format = pool.Overlay(cell.format, formatId);
            }
    }
}

void Worksheet::SetRowHeights(const CellRect &rect, double points)
{
    // The negated range test also rejects NaN.
    if (!(points >= 0 && points <= 409))
        throw ExcelError(QStringLiteral("行高 %1 无效（应在 0 到 409 磅之间）。").arg(points));
    // A rect of all rows sets the default height and drops every row's own height; a whole-column
    // range counts as all rows.
    if (rect.AllRows()) {
        defaultRowHeight_ = points;
        rowHeights_.clear();
        return;
    }
    for (int r = rect.r1; r <= rect.r2; ++r)
        rowHeights_[r] = points;
}

void Worksheet::SetColumnWidths(const CellRect &rect, double characters)
{
    if (!(characters >= 0 && characters <= 255))
        throw ExcelError(QStringLiteral("列宽 %1 无效（应在 0 到 255 个字符之间）。").arg(characters));
    if (rect.AllColumns()) {
        defaultColumnWidth_ = characters;
        columnWidths_.clear();
        return;
    }
    // Columns in between are padded with 0, which ColumnWidth reads as the default width.
    if (columnWidths_.size() <= static_cast<std::size_t>(rect.c2))
        columnWidths_.resize(static_cast<std::size_t>(rect.c2) + 1, 0);
    for (int c = rect.c1; c <= rect.c2; ++c)
        columnWidths_[static_cast<std::size_t>(c)] = characters;
}

const CellRect *Worksheet::MergedAreaAt(int r, int c) const
{
    // Skips the hash lookup when the sheet has no merges.
    if (merges_.empty())
        return nullptr;
    const auto it = mergeIndex_.find(CellKey(r, c));
    return it == mergeIndex_.end() ? nullptr : &merges_[it->second];
}

void Worksheet::Merge(const CellRect &rect, bool across)
{
    if (rect.AllRows() || rect.AllColumns())
        throw ExcelError(QStringLiteral("不能合并整行或整列。"));
    if (!across) {
        AddMerge(rect);
        return;
    }
    for (int r = rect.r1; r <= rect.r2; ++r)
        AddMerge({r, rect.c1, r, rect.c2});
}

void Worksheet::AddMerge(CellRect rect)
{
    // Overlapping areas make a file that spreadsheet programs call damaged: the new
    // area swallows every area it touches, again and again until none is left.
    for (bool grown = true; grown;) {
        grown = false;
        // After each swallow the scan restarts over the grown rect, since it may now reach further
        // areas. Example: merging B2:C2 while B2:B3 and C2:D2 exist grows to B2:C3, then to B2:D3,
        // in two rounds.
        for (int r = rect.r1; r <= rect.r2 && !grown; ++r)
            for (int c = rect.c1; c <= rect.c2 && !grown; ++c) {
                const auto it = mergeIndex_.find(CellKey(r, c));
                if (it != mergeIndex_.end()) {
                    const std::size_t index = it->second;
                    rect = rect.United(merges_[index]);
                    RemoveMerge(index);
                    grown = true;
                }
            }
    }
    if (rect.IsSingleCell())
        return;
    // The area keeps one value, in its first cell: that cell's own, or else the first
    // value in reading order, so that merging never drops the only text of an area.
    const Cell *first = Find(rect.r1, rect.c1);
    bool haveValue = first && !IsEmptyValue(first->value);
    // Only stored cells are visited; cells past the stored rows or row ends are empty anyway.
    for (int r = rect.r1; r <= rect.r2; ++r) {
        if (static_cast<std::size_t>(r) >= rows_.size())
            break;
        auto &row = rows_[static_cast<std::size_t>(r)];
        for (int c = rect.c1; c <= rect.c2 && static_cast<std::size_t>(c) < row.size(); ++c) {
            if (r == rect.r1 && c == rect.c1)
                continue;
            CellValue &v = row[static_cast<std::size_t>(c)].value;
            if (!haveValue && !IsEmptyValue(v)) {
                At(rect.r1, rect.c1).value = v;
                haveValue = true;
            }
            v = std::monostate{};
        }
    }
    // The new area is appended, and each of its cells is indexed to its position.
    merges_.push_back(rect);
    IndexMerge(merges_.size() - 1);
}

void Worksheet::IndexMerge(std::size_t index)
{
    const CellRect &m = merges_[index];
    for (int r = m.r1; r <= m.r2; ++r)
        for (int c = m.c1; c <= m.c2; ++c)
            mergeIndex_[CellKey(r, c)] = index;
}

void Worksheet::RemoveMerge(std::size_t index)
{
    const CellRect m = merges_[index];
    for (int r = m.r1; r <= m.r2; ++r)
        for (int c = m.c1; c <= m.c2; ++c)
            mergeIndex_.erase(CellKey(r, c));
    // The last area moves into the freed slot and its cells are re-indexed, so the other areas
    // keep their indices; the order of merges_ is not preserved.
    const std::size_t last = merges_.size() - 1;
    if (index != last) {
        merges_[index] = merges_[last];
        IndexMerge(index);
    }
    merges_.pop_back();
}

void Worksheet::RebuildMergeIndex()
{
    mergeIndex_.clear();
    for (std::size_t i = 0; i < merges_.size(); ++i)
        IndexMerge(i);
}

void Worksheet::UnMerge(const CellRect &rect)
{
    // Walking backwards keeps the scan correct, since RemoveMerge only moves the last area,
    // already checked, into the removed slot.
    for (std::size_t i = merges_.size(); i-- > 0;)
        if (merges_[i].Overlaps(rect))
            RemoveMerge(i);
}

void Worksheet::DeleteColumns(int c1, int c2)
{
    const int count = c2 - c1 + 1;
    auto eraseSpan = [&](auto &vec) {
        // A per-column vector loses the deleted span only as far as it reaches; a shorter vector
        // keeps its size.
        if (vec.size() > static_cast<std::size_t>(c1))
            vec.erase(vec.begin() + c1,
                      vec.begin() + std::min<std::ptrdiff_t>(c2 + 1, static_cast<std::ptrdiff_t>(vec.size())));
    };
    for (auto &row : rows_)
        eraseSpan(row);
    eraseSpan(columnFormats_);
    eraseSpan(columnWidths_);
    std::vector<CellRect> kept;
    // Areas left of the span are kept, areas right of it shift left by count, and areas that cross
    // it are trimmed.
    for (CellRect m : merges_) {
        if (m.c2 < c1) {
            kept.push_back(m);
            continue;
        }
        if (m.c1 > c2) {
            m.c1 -= count;
            m.c2 -= count;
            kept.push_back(m);
            continue;
        }
        // The area loses the deleted columns it held and slides to close the gap.
        m.c2 = m.c2 > c2 ? m.c2 - count : c1 - 1;
        m.c1 = std::min(m.c1, c1);
        if (m.c2 >= m.c1 && !m.IsSingleCell())
            kept.push_back(m);
    }
    merges_ = std::move(kept);
    // Area positions have changed, so the index is rebuilt from scratch.
    RebuildMergeIndex();
}

} // namespace excel
