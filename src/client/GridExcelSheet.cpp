/*
 * Exports a data grid to a worksheet. CollectExportRecords picks the rows, the leaves of an active
 * tree or every viewed row, and, for trees or grids with Tag 99, a path per row from the first
 * column. WriteGridSheet lays those paths and the column titles out as merged areas under a
 * caption row, then writes one framed cell per row and exported column. Cell formats are interned
 * once per sheet in the workbook's pool and shared by index; ExportValue decides per field type
 * whether a cell holds a number, text, date or nothing.
 */
#include "client/GridExcelSheet.h"

#include "platform/data/FieldValue.h"
#include "platform/data/TField.h"
#include "platform/data/TMemTableEh.h"
#include "platform/excel/ExcelError.h"
#include "platform/excel/FormatPool.h"
#include "platform/excel/Range.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Worksheet.h"
#include "platform/gridpack/TBaseDBGridEh.h"
#include "platform/text/DelimitedText.h"

#include <cmath>
#include <cstdlib>

namespace client {

namespace {

// A grid whose Tag is 99 carries its paths as "|"-separated text in its first column.
constexpr int kTagPathsInText = 99;
// Whole numbers beyond 15 digits would lose their tail in a spreadsheet number.
constexpr qlonglong kLargestExactWhole = 999'999'999'999'999LL;

// A table counts as a tree only with both key and parent field names set and its tree list active;
// otherwise the rows are exported flat.
const TMemTableEh *ShownTree(const TDataSet *ds)
{
    const auto *table = dynamic_cast<const TMemTableEh *>(ds);
    if (!table || table->TreeList().KeyFieldName.isEmpty() || table->TreeList().RefParentFieldName.isEmpty()
        || !table->TreeListActive())
        return nullptr;
    return table;
}

// Keys are the case-folded levels so far, each closed by 0x1F, so "A|x" and "a|y" share the first
// key; the last level is keyed by 0x1E and the record index instead. Parts A and B of record 3
// give "a\x1F" and "\x1E3".
PathRow TextPath(const QString &text, int record)
{
    const QStringList parts = text::SplitTitleLevels(text);
    PathRow path;
    QString prefix;
    for (int j = 0; j < parts.size(); ++j) {
        prefix += parts[j].toCaseFolded();
        prefix += QChar(0x1F);
        // The record's own part is its own: records are never merged with each other.
        const QString key = j + 1 == parts.size() ? QStringLiteral("\x1E%1").arg(record) : prefix;
        path.push_back({key, parts[j]});
    }
    return path;
}

// One exported column: its field's index in the dataset, its type and the format its cells start
// with.
struct ExportColumn
{
    int field = 0;
    TFieldType type = ftUnknown;
    int format = 0; // framed, and for texts framed and formatted as text
};

struct Formats
{
    int framed = 0;
    int text = 0;
    int date = 0;
    int dateTime = 0;
};

// Four pool indexes: thin-bordered cells, and bordered cells with the text "@", date or date-time
// number format.
Formats MakeFormats(excel::FormatPool &pool)
{
    using excel::CellFormat;
    CellFormat framed;
    framed.set = CellFormat::Border;
    framed.border = excel::LineStyle::Thin;
    auto withNumberFormat = [&](const char *format) {
        CellFormat f = framed;
        f.set |= CellFormat::NumberFormat;
        f.numberFormat = QString::fromLatin1(format);
        return pool.Intern(f);
    };
    return {pool.Intern(framed), withNumberFormat("@"), withNumberFormat("yyyy-mm-dd"),
            withNumberFormat("yyyy-mm-dd hh:mm:ss")};
}

bool IsTextType(TFieldType type)
{
    // ftUnknown counts as text, so cells of unknown type get the text format.
    return type == ftWideString || type == ftWideMemo || type == ftUnknown;
}

// The cell of one field value: numbers as numbers with a zero left empty, texts as text.
excel::CellValue ExportValue(TFieldType type, const QVariant &value, const Formats &formats, int &format)
{
    // Nulls and zeros give an empty cell; only dates switch `format`, the others keep the column's
    // format.
    if (data::IsNullValue(value))
        return {};
    switch (type) {
    case ftInteger:
    case ftLargeint: {
        const qlonglong n = value.toLongLong();
        if (n == 0)
            return {};
        // Whole numbers beyond 15 digits go out as text so no digit is lost: 1234567890123456 is
        // written as its text.
        if (std::llabs(n) > kLargestExactWhole)
            return QString::number(n);
        return double(n);
    }
    case ftFloat: {
        const double d = value.toDouble();
        if (d == 0)
            return {};
        // Infinity and NaN are not written as numbers but through ValueToText.
        if (!std::isfinite(d))
            return data::ValueToText(type, value);
        return d;
    }
    case ftBCD: {
        const auto decimal = data::DecimalFromVariant(value);
        // A BCD value is read through its decimal form when it has one, else as a double; either
        // way the cell gets a double.
        const double d = decimal ? decimal->ToDouble() : value.toDouble();
        if (d == 0)
            return {};
        return d;
    }
    case ftBoolean: return value.toBool();
    case ftDateTime: {
        // Only a time of exactly 00:00:00.000 counts as date-only and gets yyyy-mm-dd; any other
        // time gets the date-time format.
        const bool hasTime = value.toDateTime().time().msecsSinceStartOfDay() != 0;
        format = hasTime ? formats.dateTime : formats.date;
        return excel::CellValueFromVariant(value);
    }
    case ftBlob: return {};
    default: return data::ValueToText(type, value);
    }
}

void PutArea(excel::Worksheet &sheet, int row0, int col0, const SheetArea &area, int format)
{
    // Area coordinates are relative to (row0, col0): a 2x3 area at (1, 2) with origin (1, 0)
    // covers rows 2 to 3 and columns 2 to 4.
    const excel::CellRect rect{row0 + area.row, col0 + area.col, row0 + area.row + area.rows - 1,
                               col0 + area.col + area.cols - 1};
    // Text goes only into the top-left cell; the format covers the whole rectangle before it is
    // merged.
    if (!area.text.isEmpty())
        sheet.SetCellValue(rect.r1, rect.c1, area.text);
    sheet.ApplyFormat(rect, format);
    if (!rect.IsSingleCell())
        sheet.Merge(rect, false);
}

} // namespace

int CountLeafNodes(const TMemTableEh &table)
{
    // An inactive tree has no leaves to count.
    if (!table.TreeListActive())
        return 0;
    int leaves = 0;
    // A leaf is any record without children, taken in tree order.
    for (TDataSet::Slot s : table.AllRecordsInTreeOrder())
        if (!table.TreeNodeHasChildren(s))
            ++leaves;
    return leaves;
}

PathRow BuildLeafPath(const TMemTableEh &table, TDataSet::Slot slot, const TField &field)
{
    PathRow path;
    // One path entry per node of the chain, keyed by its slot number, so leaves under the same
    // node share that node's key.
    for (TDataSet::Slot node : table.TreeNodeChain(slot))
        path.push_back(
            {QString::number(node), data::ValueToText(field.DataType(), table.SlotValue(node, field.Index()))});
    return path;
}

ExportRecords CollectExportRecords(const TBaseDBGridEh &grid)
{
    ExportRecords out;
    const TDataSet *ds = grid.DataSet();
    if (!ds || !ds->Active())
        return out;
    const TMemTableEh *tree = ShownTree(ds);
    // In a tree only leaves become rows; flat data export every viewed row in view order.
    if (tree) {
        for (TDataSet::Slot s : tree->AllRecordsInTreeOrder())
            if (!tree->TreeNodeHasChildren(s))
                out.recordSlots.push_back(s);
    } else {
        out.recordSlots.reserve(size_t(ds->RecordCount()));
        for (int row = 0; row < ds->RecordCount(); ++row)
            out.recordSlots.push_back(ds->ViewSlot(row));
    }

    const bool textPaths = grid.Tag == kTagPathsInText;
    // Without a tree or Tag 99, or with no columns, rows carry no paths and `paths` stays empty.
    if ((!tree && !textPaths) || grid.Columns().Count() == 0)
        return out;
    // Paths come from the grid's first column, shown or not.
    const TField &field = *ds->FieldByName(grid.Columns()[0]->FieldName);
    out.paths.reserve(out.recordSlots.size());
    for (size_t i = 0; i < out.recordSlots.size(); ++i) {
        if (textPaths)
            out.paths.push_back(TextPath(
                data::ValueToText(field.DataType(), ds->SlotValue(out.recordSlots[i], field.Index())), int(i)));
        else
            out.paths.push_back(BuildLeafPath(*tree, out.recordSlots[i], field));
    }
    return out;
}

void WriteGridSheet(excel::Worksheet &sheet, const TBaseDBGridEh &grid, const QString &caption)
{
    const ExportRecords records = CollectExportRecords(grid);
    const PathLayout paths = LayoutPaths(records.paths);
    const int depth = paths.depth;

    // With paths the first column is replaced by them; its title stands in the corner above.
    std::vector<const TColumnEh *> columns;
    std::vector<QStringList> titles;
    // In the order the member sees them; with paths the grid's first column gives way to them.
    for (int k : grid.ShownColumns()) {
        const TColumnEh *col = grid.Columns()[k];
        // With paths, the grid's first column is left out here.
        if (depth > 0 && k == 0)
            continue;
        columns.push_back(col);
        titles.push_back(text::SplitTitleLevels(col->TitleCaption()));
    }
    // The corner takes the first column's title, and its level count is passed to LayoutHeader.
    const QStringList corner = depth > 0 ? text::SplitTitleLevels(grid.Columns()[0]->TitleCaption()) : QStringList();
    const HeaderLayout header = LayoutHeader(titles, int(corner.size()));
    const int levels = header.levels;
    const int width = depth + int(columns.size());
    // Row 0 holds the caption, rows 1 to levels the header: with 2 header levels and 100 rows,
    // data fill rows 3 to 102.
    const int firstDataRow = 1 + levels;
    // Checked before anything is written, so an export too big for the sheet throws with its row
    // and column counts and leaves the sheet as it was.
    if (qsizetype(firstDataRow) + qsizetype(records.recordSlots.size()) > excel::kMaxRows || width > excel::kMaxColumns)
        throw excel::ExcelError(
            QStringLiteral("要导出的 %1 行 %2 列超出了工作表的范围。").arg(records.recordSlots.size()).arg(width));

    const TDataSet *ds = grid.DataSet();
    const Formats formats = MakeFormats(sheet.Parent().Formats());
    std::vector<ExportColumn> fields;
    // For an inactive dataset `fields` stays empty, and only the caption, headers and paths are
    // written.
    if (ds && ds->Active()) {
        for (const TColumnEh *col : columns) {
            const TField *f = ds->FieldByName(col->FieldName);
            // Each exported column's field must exist in the dataset, as its lookup is used
            // directly.
            fields.push_back({f->Index(), f->DataType(), IsTextType(f->DataType()) ? formats.text : formats.framed});
        }
    }

    sheet.SetName(QStringLiteral("第一页"));
    // Sheet-wide defaults: rows 26 high in 10-point 黑体, columns 15 wide with wrapped text and
    // horizontal alignment value 3.
    sheet.Rows().SetRowHeight(26).SetFontName(QStringLiteral("黑体")).SetFontSize(10);
    sheet.Columns().SetColumnWidth(15).SetWrapText(true).SetHorizontalAlignment(3);

    // The caption spans the full width, at least one column when there are none.
    PutArea(sheet, 0, 0, {0, 0, 1, std::max(width, 1), caption}, formats.framed);
    if (depth > 0 && levels > 0)
        PutArea(sheet, 1, 0, {0, 0, levels, depth, corner.value(0)}, formats.framed);
    for (const SheetArea &area : header.areas)
        PutArea(sheet, 1, depth, area, formats.framed);
    for (const SheetArea &area : paths.areas)
        PutArea(sheet, firstDataRow, 0, area, formats.framed);

    if (fields.empty())
        return;
    for (size_t i = 0; i < records.recordSlots.size(); ++i) {
        const int row = firstDataRow + int(i);
        for (size_t k = 0; k < fields.size(); ++k) {
            const ExportColumn &c = fields[k];
            // Each cell starts with its column's format; ExportValue may change it for dates.
            int format = c.format;
            const excel::CellValue value =
                ExportValue(c.type, ds->SlotValue(records.recordSlots[i], c.field), formats, format);
            const int col = depth + int(k);
            sheet.SetCellValue(row, col, value);
            // Formats are applied cell by cell, so cells left empty for zeros or nulls still get
            // their frame.
            sheet.ApplyFormat({row, col, row, col}, format);
        }
    }
}

} // namespace client
