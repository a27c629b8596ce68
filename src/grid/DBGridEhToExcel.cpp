/*
 * Exports a data set to a workbook through a spreadsheet application. Execute adjusts the page
 * geometry, settles the file name, starts the application, writes every page, saves, closes the
 * application and opens the saved file. Records are read into FCacheRecord and flushed in blocks.
 * When a page's row budget FPageLines is reached, the block is flushed and the footer and
 * same-value merges are written; the next flush then opens a new sheet named PageN with the header
 * repeated. The multi-level header is built once from '|'-separated captions into FCacheHeader and
 * FMergedCells and reused on every sheet.
 */
#include "grid/DBGridEhToExcel.h"

#include "platform/data/DataErrors.h"
#include "platform/data/FieldValue.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/excel/Application.h"
#include "platform/excel/ExcelError.h"
#include "platform/excel/FileInUse.h"
#include "platform/excel/PastedText.h"
#include "platform/excel/Range.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Worksheet.h"
#include "platform/shell/Desktop.h"
#include "platform/text/CommaText.h"
#include "platform/text/DelimitedText.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int kCentred = 3;
constexpr int kContinuousLine = 1;
// Used when FFieldWidth gives no positive whole number for a field.
constexpr int kDefaultColumnWidth = 18;
// Column widths above this are cut down to it.
constexpr int kWidestColumn = 255;
const QString kCaption = QStringLiteral("Message");
// Applied to header cells, page texts and text-field columns so the spreadsheet keeps their
// entries as typed.
const QString kTextFormat = QStringLiteral("@");

bool IsBlankText(const QString &text)
{
    // Whitespace-only text counts as blank, so "  " and "" are treated alike.
    return text.trimmed().isEmpty();
}

int CountChar(const QString &text, QChar c)
{
    return static_cast<int>(text.count(c));
}

int IndexOfName(const QStringList &entries, const QString &name)
{
    // Compares the name part of each name=value entry without regard to case; the first match
    // wins, and -1 means no match.
    for (int i = 0; i < entries.size(); ++i)
        if (text::ItemName(entries[i]).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool SameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsTextField(TFieldType type)
{
    return type == ftWideString || type == ftWideMemo;
}

bool IsNumberField(TFieldType type)
{
    return type == ftInteger || type == ftLargeint || type == ftFloat || type == ftBCD;
}

// The parts of a path as the desktop names them: the folder with its final "/", the file name,
// and the file name's extension from its last point on.
qsizetype FileNameStart(const QString &path)
{
    // lastIndexOf gives -1 when there is no '/', so the name starts at 0: "a/b.xls" gives 2 and
    // "b.xls" gives 0.
    return path.lastIndexOf(u'/') + 1;
}

QString ExtractFilePath(const QString &path)
{
    return path.left(FileNameStart(path));
}

QString ExtractFileName(const QString &path)
{
    return path.mid(FileNameStart(path));
}

QString ExtractFileExt(const QString &path)
{
    const QString name = ExtractFileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // The point is looked for only in the name: "d.x/c" gives "" and "r.tar.xls" gives ".xls".
    return dot < 0 ? QString() : name.mid(dot);
}

QString ChangeFileExt(const QString &path, const QString &extension)
{
    // Cuts the old extension, if any, and appends the new one: "x.txt" with ".xls" gives "x.xls",
    // and "x" gives "x.xls".
    return path.left(path.size() - ExtractFileExt(path).size()) + extension;
}

QString ErrorText(const std::exception &error)
{
    // Spreadsheet errors carry their own message; every other exception goes through the data
    // layer's formatter.
    if (const auto *e = dynamic_cast<const excel::ExcelError *>(&error))
        return e->Message();
    return data::ErrorMessage(error);
}

// The caption table of the header block: one list of texts per header row.
using CaptionTable = std::vector<QStringList>;

void AppendRange(TExcelRangeList &list, int y1, int x1, int y2, int x2)
{
    list.push_back({{y1, x1}, {y2, x2}});
}

// Runs of equal, non-blank neighbours (ignoring case) in row j between columns a and b.
void FindRowRuns(const CaptionTable &table, int j, int a, int b, TExcelRangeList &list)
{
    // prev starts empty and blank cells never open a run, so a run never starts before column a.
    // Example: "A","A","B","B","B","C" over 0..5 yields runs 0..1 and 2..4.
    const QStringList &row = table[size_t(j)];
    QString prev;
    int start = -1;
    for (int c = a; c <= b; ++c) {
        const QString &cell = row[c];
        bool opened = false;
        if (start < 0 && !IsBlankText(cell) && SameText(cell, prev)) {
            start = c - 1;
            opened = true;
        }
        if (!opened && start >= 0 && !SameText(cell, prev)) {
            AppendRange(list, j, start, j, c - 1);
            start = -1;
        }
        // A run still open at b is closed there, including one that opened at b itself.
        if (start >= 0 && c == b) {
            AppendRange(list, j, start, j, b);
            start = -1;
        }
        prev = cell;
    }
}

// Horizontal merges: the first row's runs, then each lower row's runs only under a merged group
// of the row above; the last row stays unmerged. The merged-away cells are emptied.
TExcelRangeList MergeHeaderRows(CaptionTable &table, int rows, int cols)
{
    TExcelRangeList list;
    FindRowRuns(table, 0, 0, cols - 1, list);
    // i stops at rows-2, so with 3 rows only row 1 is searched below row 0, and the bottom row is
    // never merged across.
    for (int i = 1; i <= rows - 2; ++i) {
        // Only entries that existed before this row are scanned; the row-i test below also skips
        // the entries appended for row i.
        const size_t found = list.size();
        for (size_t k = 0; k < found; ++k) {
            // Copied by value because FindRowRuns appends to list, which may reallocate it and
            // invalidate a reference.
            const TExcelRange r = list[k];
            if (r.CA.Y == r.CB.Y && r.CB.X > r.CA.X && r.CA.Y == i - 1)
                FindRowRuns(table, i, r.CA.X, r.CB.X, list);
        }
    }
    // Only each run's first cell keeps its text. The emptied cells lie under emptied cells of the
    // run above, or in row 0, so they never start a vertical merge.
    for (const TExcelRange &r : list)
        if (r.CA.Y == r.CB.Y)
            for (int c = r.CA.X + 1; c <= r.CB.X; ++c)
                table[size_t(r.CA.Y)][c].clear();
    return list;
}

// Vertical merges: a text reaches down over the blank cells below it.
TExcelRangeList MergeHeaderCols(const CaptionTable &table, int rows, int cols)
{
    TExcelRangeList list;
    for (int i = 0; i < cols; ++i) {
        QString prev;
        int start = -1;
        for (int j = 0; j < rows; ++j) {
            const QString &cell = table[size_t(j)][i];
            bool opened = false;
            // Example: a column "Sales","","" opens at row 0 and closes at the last row, giving
            // 0..2. A column "A","","B" gives 0..1.
            if (start < 0 && IsBlankText(cell) && !IsBlankText(prev)) {
                start = j - 1;
                opened = true;
            }
            if (!opened && start >= 0 && !IsBlankText(cell)) {
                AppendRange(list, start, i, j - 1, i);
                start = -1;
            }
            if (start >= 0 && j == rows - 1) {
                AppendRange(list, start, i, rows - 1, i);
                start = -1;
            }
            prev = cell;
        }
    }
    return list;
}

} // namespace

// One merged column of MergeFieldRuns: MergedRow is the row of the first repeated value of
// the open run (its top cell is the row above), 0 when no run is open.
struct TDBGridEhToExcel::MergedRowInfo
{
    // Sheet column of the merged field, with FSpaceCols already added.
    int ColIndex = 0;
    int MergedRow = 0;
    // Text of the previous row and of the current row, read back from the sheet.
    QString LastStr;
    QString ThisStr;
};

TDBGridEhToExcel::TDBGridEhToExcel() = default;

TDBGridEhToExcel::~TDBGridEhToExcel()
{
    // Drops whatever workbook, sheet and application references remain; this is harmless after
    // CloseExcel has already cleared them.
    ClearExcelRefs();
}

int TDBGridEhToExcel::ShowMsgBox(const QString &text, int type, bool Silent)
{
    // With Silent set nothing is shown and 0 is returned, so the overwrite question counts as
    // declined.
    if (Silent)
        return 0;
    return ui::ShowMessageBox(FAPPHD, text, kCaption, type);
}

bool TDBGridEhToExcel::Execute()
{
    // A page header reserves one more top row, and a sub-header a second; WritePageHeader writes
    // into those rows.
    if (!IsBlankText(FPageHeader)) {
        ++FSpaceRows;
        if (!IsBlankText(FPageSubHeader))
            ++FSpaceRows;
    }
    // The footer takes one of the page's lines, so a positive FPageLines shrinks by one.
    if (!IsBlankText(FPageFooter) && FPageLines > 0)
        --FPageLines;
    // The name as given is kept so PrepareSaveFileName can tell whether a confirmed overwrite
    // still applies once the name has been cleaned or its extension changed.
    givenFileName_ = FFileName;
    if (!AskFileName())
        return false;
    if (!StartExcel()) {
        ShowMsgBox(QStringLiteral("没有检测到该计算机安装的 Microsoft Excel！"), ui::MB_ICONINFORMATION);
        return false;
    }
    // Any failure while writing or saving is reported and nothing counts as saved: a file left
    // from an earlier export is never opened as if it were this one.
    bool saved = false;
    try {
        QElapsedTimer timer;
        timer.start();
        ExportAll();
        saved = SaveWorkBook();
        // Milliseconds spent writing and saving.
        FUsedTimes = static_cast<std::uint32_t>(timer.elapsed());
    } catch (const std::exception &e) {
        ShowMsgBox(ErrorText(e), ui::MB_ICONERROR);
    }
    CloseExcel();
    // The file must also exist on disk after the application has closed.
    saved = saved && QFileInfo::exists(FFileName);
    if (saved)
        OpenSavedFile();
    return saved;
}

bool TDBGridEhToExcel::AskFileName()
{
    QString name = IsBlankText(FFileName) ? QStringLiteral("未命名") : FFileName;
    // Only the file name is cleaned: a folder such as "[2013]" stays the folder it names.
    QString file = ExtractFileName(name);
    // Example: "a[1]?.xls" becomes "a【1】.xls".
    file.replace(u'[', u'【').replace(u']', u'】').replace(u'<', u'《').replace(u'>', u'》');
    file.remove(u'?').remove(u'|').remove(u'*');
    FFileName = ExtractFilePath(name) + file;
    // A name with a folder part is used as it is. A bare file name, or one left blank after
    // cleaning such as "*?", goes to the save dialog, and cancelling the dialog ends the export.
    if (!IsBlankText(FFileName) && !SameText(ExtractFileName(FFileName), FFileName))
        return true;
    TSaveDialog dialog(FAPPHD);
    dialog.FileName = FFileName;
    if (!dialog.Execute())
        return false;
    FFileName = dialog.FileName;
    return true;
}

bool TDBGridEhToExcel::StartExcel()
{
    // On any failure the partly created application and workbook are released; Execute then
    // returns false without calling CloseExcel.
    try {
        FExcelApp = std::make_unique<excel::Application>();
        FVersion = excel::Application::Version();
        FExcelApp->SetVisible(false);
        FWorkBook = &FExcelApp->AddWorkbook();
        return true;
    } catch (const std::exception &) {
        ClearExcelRefs();
        return false;
    }
}

void TDBGridEhToExcel::ExportAll()
{
    NewSheet();
    WriteRecords();
}

void TDBGridEhToExcel::NewSheet()
{
    // FSheetIndex is 1-based after the increment. Sheets the workbook already has are reused in
    // order, and new ones are added once they run out.
    ++FSheetIndex;
    // Record rows are counted per sheet, so row positions restart under each sheet's header.
    FRecordRows = 0;
    if (FWorkBook->SheetCount() < FSheetIndex)
        FWorkSheet = &FWorkBook->AddSheet(FWorkSheet);
    else
        FWorkSheet = &FWorkBook->Sheet(FSheetIndex);
    FWorkSheet->SetName(QStringLiteral("Page%1").arg(FSheetIndex));
    FWorkSheet->Activate();
    FWorkSheet->Rows().SetFontName(QStringLiteral("黑体")).SetFontSize(10).SetRowHeight(26);
    // The FSpaceCols leading columns are narrow spacers; field columns start at FSpaceCols+1.
    for (int i = 1; i <= FSpaceCols; ++i)
        FWorkSheet->Column(i).SetColumnWidth(3);
    WriteHeader();
}

void TDBGridEhToExcel::WritePageText(int row, const QString &text, bool bold, double fontSize)
{
    const int first = FSpaceCols + 1;
    // Spans all field columns, and at least one, so the text has a cell even with no fields.
    const int last = FSpaceCols + std::max(FieldsCols(), 1);
    excel::Range range = FWorkSheet->RangeOf(row, first, row, last);
    range.SetFontBold(bold)
        .SetFontSize(fontSize)
        .SetHorizontalAlignment(kCentred)
        .SetBorderLineStyle(kContinuousLine)
        .SetNumberFormat(kTextFormat);
    FWorkSheet->Cells(row, first).SetCellValue(text).SetWrapText(true);
    range.Merge(true);
}

void TDBGridEhToExcel::WritePageHeader()
{
    if (IsBlankText(FPageHeader))
        return;
    const bool withSubHeader = !IsBlankText(FPageSubHeader);
    // With a sub-header, the header sits one row above it: FSpaceRows 2 puts the header in row 1
    // and the sub-header in row 2, just above the column header in row 3.
    const int row = withSubHeader ? FSpaceRows - 1 : FSpaceRows;
    FWorkSheet->Row(row).SetRowHeight(52);
    WritePageText(row, FPageHeader, true, 12);
    if (withSubHeader)
        WritePageText(FSpaceRows, FPageSubHeader, false, 10);
}

int TDBGridEhToExcel::GetHeaderRows() const
{
    // The depth is one more than the largest count of '|' in any caption: "Q1|Jan" and "Total"
    // give 2.
    int most = 0;
    for (const QString &entry : FFieldEXList)
        most = std::max(most, CountChar(text::ItemValue(entry), u'|'));
    return 1 + most;
}

void TDBGridEhToExcel::WriteHeader()
{
    WritePageHeader();
    // Without a field list, every data set field is listed as name=label. Later sheets find the
    // list already filled.
    if (FFieldEXList.isEmpty() && FDataSet)
        for (int i = 0; i < FDataSet->FieldCount(); ++i)
            FFieldEXList << FDataSet->Fields(i)->FieldName() + u'=' + FDataSet->Fields(i)->DisplayLabel();
    const int F = FieldsCols();
    if (F == 0)
        return;
    for (int i = 0; i < F; ++i) {
        const QString name = text::ItemName(FFieldEXList[i]);
        bool ok = false;
        // The width is looked up by field name in FFieldWidth. Zero, a negative value or a
        // non-number falls back to 18, and anything over 255 becomes 255.
        int width = text::CommaTextValue(FFieldWidth, name).trimmed().toInt(&ok);
        if (!ok || width < 1)
            width = kDefaultColumnWidth;
        excel::Range column = FWorkSheet->Column(FSpaceCols + 1 + i);
        column.SetColumnWidth(std::min(width, kWidestColumn)).SetWrapText(true);
        // A name with no matching field gets no number format.
        const TField *field = FDataSet ? FDataSet->FindField(name) : nullptr;
        if (field && IsTextField(field->DataType()))
            column.SetNumberFormat(kTextFormat);
        else if (field && field->DataType() == ftDateTime)
            column.SetNumberFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    // Depth and captions are worked out on the first sheet and reused. FMergedCells already holds
    // sheet rows and columns, which stay valid because FSpaceRows and FSpaceCols are the same on
    // every sheet.
    if (FHeaderRows == 0)
        FHeaderRows = GetHeaderRows();
    if (FCacheHeader.empty())
        BuildHeader();

    const int top = FSpaceRows + 1;
    const int left = FSpaceCols + 1;
    for (int j = 0; j < FHeaderRows; ++j)
        for (int i = 0; i < F; ++i)
            FWorkSheet->Cells(top + j, left + i).SetCellValue(FCacheHeader[size_t(j)][i]);
    FWorkSheet->RangeOf(top, left, top + FHeaderRows - 1, left + F - 1)
        .SetFontBold(false)
        .SetHorizontalAlignment(kCentred)
        .SetBorderLineStyle(kContinuousLine)
        .SetInteriorColor(FHeaderColor)
        .SetNumberFormat(kTextFormat);
    // Overlapping areas become one area over both (the sheet joins them).
    for (const TExcelRange &r : FMergedCells)
        FWorkSheet->RangeOf(r.CA.Y, r.CA.X, r.CB.Y, r.CB.X).Merge(r.CA.Y == r.CB.Y);
}

void TDBGridEhToExcel::BuildHeader()
{
    FMergedCells.clear();
    const int rows = FHeaderRows;
    const int cols = FieldsCols();
    // A rows-by-cols table of empty strings. Captions with fewer levels leave their lower cells
    // empty, and MergeHeaderCols then covers those cells from above.
    CaptionTable table(size_t(rows), QStringList(cols, QString()));
    const QString blank = QStringLiteral(" ");
    const QString escapedBlank = QStringLiteral("%20");
    for (int i = 0; i < cols; ++i) {
        // Blanks stay inside a level; "|" and the other control characters separate levels.
        QString caption = text::ItemValue(FFieldEXList[i]);
        // Example: "Q1 Sales|Jan" is split into "Q1 Sales" and "Jan".
        caption.replace(blank, escapedBlank);
        const QStringList parts = text::ParseDelimitedText(caption, u'|');
        for (int j = 0; j < rows && j < parts.size(); ++j)
            table[size_t(j)][i] = QString(parts[j]).replace(escapedBlank, blank);
    }
    // A single header row gets no merges, so FMergedCells stays empty.
    if (rows > 1) {
        TExcelRangeList merges = MergeHeaderRows(table, rows, cols);
        const TExcelRangeList down = MergeHeaderCols(table, rows, cols);
        // Row merges come first, then column merges. Both are shifted from table positions to
        // sheet rows and columns below.
        merges.insert(merges.end(), down.begin(), down.end());
        const int top = FSpaceRows + 1;
        const int left = FSpaceCols + 1;
        for (const TExcelRange &r : merges)
            FMergedCells.push_back({{r.CA.Y + top, r.CA.X + left}, {r.CB.Y + top, r.CB.X + left}});
    }
    FCacheHeader = std::move(table);
}

bool TDBGridEhToExcel::WriteRecords()
{
    // Returns false without writing any record or footer when the data set is missing, closed or
    // empty, or when there are no fields.
    if (!FDataSet || !FDataSet->Active() || FDataSet->IsEmpty() || FieldsCols() == 0)
        return false;
    std::vector<const TField *> fields;
    // Each field is resolved once by name; a name with no field gives null, which RecordCell
    // writes as empty text.
    for (const QString &entry : FFieldEXList)
        fields.push_back(FDataSet->FindField(text::ItemName(entry)));

    const int count = FDataSet->RecordCount();
    for (int row = 0; row < count; ++row) {
        std::vector<excel::CellValue> cells;
        cells.reserve(fields.size());
        for (const TField *field : fields)
            cells.push_back(RecordCell(field, row));
        FCacheRecord.push_back(std::move(cells));
        ++FCacheRecordIndex;
        // The page test comes first, so a page never runs past its last row.
        if (FSpaceRows + FHeaderRows + FRecordRows + FCacheRecordIndex >= FPageLines) {
            FlushRecords();
            WritePageFooter();
            // The next sheet is opened only by the next flush, so no empty sheet follows the last
            // record.
            FNeedNewPage = true;
            FRecordRows = 0;
        } else if (FCacheRecordIndex >= FCacheSize) {
            FlushRecords();
        }
    }
    // Writes the remaining rows and the last page's footer. After a page break with nothing left,
    // both return at once.
    FlushRecords();
    WritePageFooter();
    return true;
}

// Texts stay text, so a code such as "007" or a value holding a tab or a line break arrives
// as it is; numbers are read from the shown text as the spreadsheet reads typed input.
excel::CellValue TDBGridEhToExcel::RecordCell(const TField *field, int row) const
{
    // A field name that matched nothing gives an empty text cell.
    if (!field)
        return QString();
    const QVariant value = FDataSet->ViewValue(row, field->Index());
    const TFieldType type = field->DataType();
    // Text fields are tested before the null check, so even a null text value is passed through
    // ValueToText; nulls of other types give an empty cell.
    if (IsTextField(type))
        return data::ValueToText(type, value);
    if (value.isNull() || !value.isValid())
        return {};
    if (type == ftBoolean)
        return value.toBool() ? QStringLiteral("√") : QStringLiteral("×");
    if (type == ftDateTime)
        return excel::CellValueFromVariant(value.toDateTime());
    const QString text = field->DisplayTextOf(value);
    // When ReadTypedNumber finds no number in the displayed text, the text itself is written.
    if (IsNumberField(type))
        if (const auto number = excel::ReadTypedNumber(text))
            return *number;
    return text;
}

void TDBGridEhToExcel::FlushRecords()
{
    if (FCacheRecordIndex == 0)
        return;
    // The guard empties the cache on every exit, including an exception from the sheet, so a
    // failed block is not carried into the next flush.
    struct Clear
    {
        TDBGridEhToExcel &self;
        ~Clear()
        {
            self.FCacheRecord.clear();
            self.FCacheRecordIndex = 0;
        }
    } clear{*this};
    // A page break left by WriteRecords opens the next sheet, with its header, just before the
    // records that need it.
    if (FNeedNewPage) {
        FNeedNewPage = false;
        NewSheet();
    }
    // The 1-based row just below the header and the rows already written on this sheet: FSpaceRows
    // 2, FHeaderRows 2 and FRecordRows 0 give row 5.
    const int first = FSpaceRows + FHeaderRows + FRecordRows + 1;
    const int left = FSpaceCols + 1;
    for (int i = 0; i < FCacheRecordIndex; ++i) {
        const std::vector<excel::CellValue> &cells = FCacheRecord[size_t(i)];
        for (size_t k = 0; k < cells.size(); ++k)
            FWorkSheet->SetCellValue(first + i - 1, left + int(k) - 1, cells[k]);
    }
    // Borders and fill cover only the block just written.
    FWorkSheet->RangeOf(first, left, first + FCacheRecordIndex - 1, left + FieldsCols() - 1)
        .SetBorderLineStyle(kContinuousLine)
        .SetInteriorColor(FRecordColor);
    FRecordRows += FCacheRecordIndex;
}

void TDBGridEhToExcel::WritePageFooter()
{
    // After a page break the footer has already been written for that page.
    if (FNeedNewPage)
        return;
    MergeFieldRuns();
    if (IsBlankText(FPageFooter))
        return;
    // The footer sits in the row just below the last record.
    WritePageText(FSpaceRows + FHeaderRows + FRecordRows + 1, FPageFooter, false, 10);
}

void TDBGridEhToExcel::MergeFieldRuns()
{
    if (FFieldMerged.isEmpty() || FRecordRows <= 0)
        return;
    const int first = FSpaceRows + FHeaderRows + 1;
    const int last = FSpaceRows + FHeaderRows + FRecordRows;
    std::vector<MergedRowInfo> columns;
    for (const QString &name : FFieldMerged) {
        // Names match the field list without regard to case. Unknown names and repeats of a column
        // are skipped.
        const int i = IndexOfName(FFieldEXList, name);
        const int col = FSpaceCols + 1 + i;
        if (i >= 0 && std::none_of(columns.begin(), columns.end(), [&](const auto &c) { return c.ColIndex == col; }))
            columns.push_back({col, 0, {}, {}});
    }
    if (columns.empty())
        return;
    // Example: a column reading A,A,A,B,B in rows 5..9 clears rows 6, 7 and 9 and merges 5..7 and
    // 8..9. Comparison ignores case and uses the values' text.
    for (int r = first; r <= last; ++r) {
        for (MergedRowInfo &info : columns) {
            const QString text = excel::CellValueText(FWorkSheet->Value(r, info.ColIndex));
            if (r == first) {
                info.LastStr = text;
                info.MergedRow = 0;
                continue;
            }
            info.ThisStr = text;
            if (SameText(info.ThisStr, info.LastStr)) {
                FWorkSheet->Cells(r, info.ColIndex).ClearContents();
                if (info.MergedRow == 0)
                    info.MergedRow = r;
            } else {
                MergeRun(info, r);
            }
            // LastStr keeps the text even though the cell was cleared, so a long run keeps
            // matching.
            info.LastStr = info.ThisStr;
        }
    }
    // Closes runs that reach the last record row.
    for (MergedRowInfo &info : columns)
        MergeRun(info, last + 1);
}

// Merges the run that ends in the row above `row`: its first value stays in the top cell.
void TDBGridEhToExcel::MergeRun(MergedRowInfo &info, int row)
{
    if (info.MergedRow == 0)
        return;
    // From the run's top cell, the row before MergedRow, down to the row above row.
    FWorkSheet->RangeOf(info.MergedRow - 1, info.ColIndex, row - 1, info.ColIndex).Merge(false);
    info.MergedRow = 0;
}

bool TDBGridEhToExcel::SaveWorkBook()
{
    // The name may change here, or saving may be refused.
    if (!PrepareSaveFileName())
        return false;
    try {
        // Written under a temporary name and renamed: an old file stays whole until then.
        FWorkBook->SaveAs(FFileName);
        return true;
    } catch (const std::exception &e) {
        ShowMsgBox(ErrorText(e), ui::MB_ICONERROR);
        return false;
    }
}

bool TDBGridEhToExcel::PrepareSaveFileName()
{
    // The extension is settled before the existence test, so the file tested is the one that will
    // be written.
    FFileName = ExcelFileNameForVersion(FFileName, FVersion);
    if (!QFileInfo::exists(FFileName))
        return true;
    // The caller's confirmation covers only the exact name it gave. If cleaning or the version
    // changed it, for example "a.xls" to "a.xlsx", the user is asked.
    const bool confirmed = overwriteConfirmed_ && FFileName == givenFileName_;
    if (confirmed
        || ShowMsgBox(QStringLiteral("文件已经存在，是否覆盖该文件！"), ui::MB_YESNO | ui::MB_ICONQUESTION)
               == ui::IDYES) {
        // The old file is replaced only when the new one is saved.
        if (!excel::WorkbookFileInUse(FFileName))
            return true;
        ShowMsgBox(excel::FileInUseMessage(), ui::MB_ICONINFORMATION);
        return false;
    }
    // Declining keeps the old file and takes the first free copy name: "r.xlsx" tries "r -
    // 副本.xlsx", then "r - 副本 (2).xlsx", and so on.
    const QString folder = ExtractFilePath(FFileName);
    const QString extension = ExtractFileExt(FFileName);
    const QString file = ExtractFileName(FFileName);
    const QString base = file.left(file.size() - extension.size());
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? QStringLiteral("%1 - 副本").arg(base)
                                    : QStringLiteral("%1 - 副本 (%2)").arg(base, QString::number(n));
        FFileName = folder + name + extension;
        if (!QFileInfo::exists(FFileName))
            return true;
    }
}

void TDBGridEhToExcel::CloseExcel()
{
    try {
        if (FWorkBook) {
            // Marked as saved so that closing it does not ask to save.
            FWorkBook->SetSaved(true);
            FExcelApp->CloseWorkbook(*FWorkBook);
            FWorkBook = nullptr;
        }
        if (FExcelApp)
            FExcelApp->Quit();
    } catch (const std::exception &) {
    }
    // Errors while closing are ignored, and the references are dropped in any case.
    ClearExcelRefs();
}

void TDBGridEhToExcel::ClearExcelRefs()
{
    FMergedCells.clear();
    FWorkSheet = nullptr;
    FWorkBook = nullptr;
    FExcelApp.reset();
}

bool TDBGridEhToExcel::OpenSavedFile()
{
    try {
        shell::Desktop &desktop = shell::Current();
        // If opening with the default program fails, the file is revealed instead; any exception
        // only gives false.
        return desktop.Open(FFileName, QString(), QString()) || desktop.Reveal(FFileName);
    } catch (const std::exception &) {
        return false;
    }
}

QString ExcelFileNameForVersion(const QString &fileName, const QString &version)
{
    bool ok = false;
    // The major version is the number before the first point: "16.0" gives 16, and an unreadable
    // version gives 0.
    int major = version.section(u'.', 0, 0).toInt(&ok);
    if (!ok)
        major = 0;
    const QString xls = QStringLiteral(".xls");
    const QString xlsx = QStringLiteral(".xlsx");
    QString name = fileName;
    QString extension = ExtractFileExt(name);
    // Any other extension, or none, becomes .xls: "r.csv" and "r" both become "r.xls".
    if (!SameText(extension, xls) && !SameText(extension, xlsx)) {
        extension = xls;
        name = ChangeFileExt(name, xls);
    }
    // Versions 8..11 get .xls and 12 and up get .xlsx, so "16.0" turns "r.xls" into "r.xlsx".
    // Below 8 the name keeps .xls or .xlsx as given.
    if (major >= 8) {
        if (SameText(extension, xls) && major >= 12)
            name = ChangeFileExt(name, xlsx);
        else if (SameText(extension, xlsx) && major < 12)
            name = ChangeFileExt(name, xls);
    }
    return name;
}

bool ExportDataSetToExcel(QWidget *window, TDataSet *DataSet, const QStringList &FieldEXList,
                          const QStringList &FieldMerged, const QStringList &FieldWidth, const QString &PageHeader,
                          const QString &PageSubHeader, const QString &PageFooter, const QString &FileName,
                          QString *savedFileName, bool overwriteConfirmed)
{
    // Sets up a one-time exporter and runs it. savedFileName receives the final name, which
    // cleaning, the extension or a copy name may have changed, or empty when nothing was saved.
    TDBGridEhToExcel exporter;
    exporter.SetAppWindow(window);
    exporter.SetDataSet(DataSet);
    exporter.SetFieldEXList(FieldEXList);
    exporter.SetFieldMerged(FieldMerged);
    exporter.SetFieldWidth(FieldWidth);
    exporter.SetPageHeader(PageHeader);
    exporter.SetPageSubHeader(PageSubHeader);
    exporter.SetPageFooter(PageFooter);
    exporter.SetFileName(FileName);
    exporter.SetOverwriteConfirmed(overwriteConfirmed);
    const bool saved = exporter.Execute();
    if (savedFileName)
        *savedFileName = saved ? exporter.FileName() : QString();
    return saved;
}
