/*
 * Writes in-memory worksheets to an .xlsx file through libxlsxwriter, first under a temporary name
 * in the target folder and then renamed over the target. WriteXlsxFile checks the target and
 * creates the temporary file, then runs one Builder over the sheets in order. For each sheet the
 * Builder writes column records, then row records, then merged ranges, then cells. It turns
 * format-pool ids into library formats only when first needed and caches them by id. After
 * workbook_close has written the archive, the file is synced, given the user's usual permissions
 * and renamed, and then the folder is synced. Each failure is thrown as an ExcelError that names
 * the file and the reason.
 */
#include "platform/excel/XlsxFile.h"

#include "platform/excel/ExcelError.h"
#include "platform/excel/FormatPool.h"
#include "platform/excel/Worksheet.h"
#include "platform/text/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace excel {

namespace {

constexpr int kMaxCellText = 32767;

// Gives every save error the same form: the file in the platform's native separators, then the
// reason.
ExcelError Failure(const QString &fileName, const QString &reason)
{
    return ExcelError(QStringLiteral("无法保存文件“%1”：%2。").arg(QDir::toNativeSeparators(fileName), reason));
}

// The library reports file trouble in its own English words; the system's error number, when one was left,
// says more, and in words the member can act on.
QString LibraryReason(lxw_error e, int errorNumber = 0)
{
    // For the file and zip codes, the system text for the error number is used when one was
    // passed, else a generic message. Every other code keeps the library's own text.
    switch (e) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return QStringLiteral("内存不足");
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return errorNumber != 0 ? text::SystemErrorText(errorNumber) : QStringLiteral("写入文件时出错");
    default: return QString::fromUtf8(lxw_strerror(e));
    }
}

lxw_color_t LxwColor(std::uint32_t rgb)
{
    return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb; // 0 means "no colour" to the library
}

// LineStyle::None, and any value not listed, falls through to LXW_BORDER_NONE. MakeFormat never
// calls this for None.
std::uint8_t LxwBorder(LineStyle s)
{
    switch (s) {
    case LineStyle::Thin: return LXW_BORDER_THIN;
    case LineStyle::Dash: return LXW_BORDER_DASHED;
    case LineStyle::Dot: return LXW_BORDER_DOTTED;
    case LineStyle::Double: return LXW_BORDER_DOUBLE;
    case LineStyle::DashDot: return LXW_BORDER_DASH_DOT;
    case LineStyle::DashDotDot: return LXW_BORDER_DASH_DOT_DOT;
    case LineStyle::SlantDashDot: return LXW_BORDER_SLANT_DASH_DOT;
    case LineStyle::None: break;
    }
    return LXW_BORDER_NONE;
}

// General falls through to LXW_ALIGN_NONE, which leaves the library's default. MakeFormat skips
// General before calling this.
std::uint8_t LxwAlign(HAlign a)
{
    switch (a) {
    case HAlign::Left: return LXW_ALIGN_LEFT;
    case HAlign::Center: return LXW_ALIGN_CENTER;
    case HAlign::Right: return LXW_ALIGN_RIGHT;
    case HAlign::Fill: return LXW_ALIGN_FILL;
    case HAlign::Justify: return LXW_ALIGN_JUSTIFY;
    case HAlign::CenterAcross: return LXW_ALIGN_CENTER_ACROSS;
    case HAlign::Distributed: return LXW_ALIGN_DISTRIBUTED;
    case HAlign::General: break;
    }
    return LXW_ALIGN_NONE;
}

std::uint8_t LxwAlign(VAlign a)
{
    switch (a) {
    case VAlign::Top: return LXW_ALIGN_VERTICAL_TOP;
    case VAlign::Center: return LXW_ALIGN_VERTICAL_CENTER;
    case VAlign::Justify: return LXW_ALIGN_VERTICAL_JUSTIFY;
    case VAlign::Distributed: return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    case VAlign::Bottom: break;
    }
    return LXW_ALIGN_NONE;
}

// An empty mask, "General" in any letter case, or the Chinese spelling of General all count as no
// number format, so the library's default stays.
bool IsGeneralFormat(const QString &f)
{
    return f.isEmpty() || f.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0
           || f == QStringLiteral("G/通用格式");
}

// Frees a workbook that was never closed, for example when a Builder throws part way. After a
// successful build the pointer is released to workbook_close, so the workbook is not freed twice.
struct WorkbookDeleter
{
    void operator()(lxw_workbook *wb) const { lxw_workbook_free(wb); }
};

// One pass over the in-memory sheets into a library workbook.
class Builder
{
public:
    // The workbook is not owned. The pool is held by reference and must outlive the builder.
    Builder(lxw_workbook *wb, FormatPool &pool, const QString &fileName) : wb_(wb), pool_(pool), fileName_(fileName) {}

    // Merges are written before the cells, so each cell written afterwards replaces what
    // worksheet_merge_range put into its area with the empty text and null format.
    void AddSheet(const Worksheet &sheet, bool active)
    {
        // The sheet name goes to the library as UTF-8. A null result becomes a failure that names
        // the sheet.
        lxw_worksheet *ws = workbook_add_worksheet(wb_, sheet.Name().toUtf8().constData());
        if (!ws)
            throw Failure(fileName_, QStringLiteral("工作表“%1”无法写入").arg(sheet.Name()));
        // Only the sheet whose index equals activeSheet is activated. If no index matches, the
        // library's default choice stays.
        if (active)
            worksheet_activate(ws);
        WriteColumns(ws, sheet);
        WriteRows(ws, sheet);
        for (const CellRect &m : sheet.MergedAreas())
            Check(worksheet_merge_range(ws, static_cast<lxw_row_t>(m.r1), static_cast<lxw_col_t>(m.c1),
                                        static_cast<lxw_row_t>(m.r2), static_cast<lxw_col_t>(m.c2), "", nullptr),
                  m.r1, m.c1);
        WriteCells(ws, sheet);
    }

    int Truncated() const { return truncated_; }

private:
    // Turns a pool id into a library format, making it once and caching it by id, so cells with
    // the same id share one library format. kEmpty maps to null, the library's default format.
    lxw_format *Format(int id)
    {
        if (id == FormatPool::kEmpty)
            return nullptr;
        // The cache grows to the pool's present size plus 16 spare slots, so later, higher ids
        // seldom force another resize. With a pool of 40, id 40 grows it to 56 slots.
        if (static_cast<std::size_t>(id) >= formats_.size())
            formats_.resize(pool_.Size() + 16, nullptr);
        lxw_format *&slot = formats_[static_cast<std::size_t>(id)];
        if (!slot)
            slot = MakeFormat(pool_.At(id));
        return slot;
    }

    // A property is applied only when the CellFormat marks it as set. Flags must also be true, and
    // the default values (General, Bottom, no border, general number format) are skipped, so the
    // library keeps its own defaults.
    lxw_format *MakeFormat(const CellFormat &f)
    {
        lxw_format *x = workbook_add_format(wb_);
        if (!x)
            throw Failure(fileName_, QStringLiteral("单元格格式过多"));
        using F = CellFormat;
        if (f.Has(F::FontName))
            format_set_font_name(x, f.fontName.toUtf8().constData());
        if (f.Has(F::FontSize))
            format_set_font_size(x, f.fontSize);
        if (f.Has(F::FontBold) && f.bold)
            format_set_bold(x);
        if (f.Has(F::FontItalic) && f.italic)
            format_set_italic(x);
        if (f.Has(F::FontUnderline) && f.underline)
            format_set_underline(x, LXW_UNDERLINE_SINGLE);
        if (f.Has(F::FontColor))
            format_set_font_color(x, LxwColor(f.fontColor));
        if (f.Has(F::HorizontalAlignment) && f.hAlign != HAlign::General)
            format_set_align(x, LxwAlign(f.hAlign));
        // The same call takes the vertical constants. The library keeps horizontal and vertical
        // alignment apart, so this does not undo the horizontal one.
        if (f.Has(F::VerticalAlignment) && f.vAlign != VAlign::Bottom)
            format_set_align(x, LxwAlign(f.vAlign));
        if (f.Has(F::WrapText) && f.wrap)
            format_set_text_wrap(x);
        if (f.Has(F::NumberFormat) && !IsGeneralFormat(f.numberFormat))
            format_set_num_format(x, f.numberFormat.toUtf8().constData());
        if (f.Has(F::Border) && f.border != LineStyle::None)
            format_set_border(x, LxwBorder(f.border));
        if (f.Has(F::Fill))
            format_set_bg_color(x, LxwColor(f.fill));
        return x;
    }

    // Turns any library error into a failure with 1-based coordinates: r = 0, c = 2 reads as row
    // 1, column 3.
    void Check(lxw_error e, int r, int c)
    {
        if (e != LXW_NO_ERROR)
            throw Failure(fileName_,
                          QStringLiteral("第 %1 行第 %2 列：%3").arg(r + 1).arg(c + 1).arg(LibraryReason(e)));
    }

    // Each column's width is its own positive width, else the sheet default, else the library
    // default. Its format is the column format laid over the sheet format. Runs of neighbouring
    // columns that are equal in both are written as one column record.
    void WriteColumns(lxw_worksheet *ws, const Worksheet &sheet)
    {
        const double defaultWidth = sheet.DefaultColumnWidth() > 0 ? sheet.DefaultColumnWidth() : LXW_DEF_COL_WIDTH;
        const int known = static_cast<int>(std::max(sheet.ColumnWidths().size(), sheet.ColumnFormats().size()));
        auto widthOf = [&](int c) {
            const auto &w = sheet.ColumnWidths();
            return static_cast<std::size_t>(c) < w.size() && w[static_cast<std::size_t>(c)] > 0
                       ? w[static_cast<std::size_t>(c)]
                       : defaultWidth;
        };
        auto formatOf = [&](int c) { return pool_.Overlay(sheet.SheetFormat(), sheet.ColumnFormat(c)); };
        // A sheet-wide default width or format must also reach the columns past the known ones, so
        // those columns need a record too.
        const bool sheetWide = sheet.DefaultColumnWidth() > 0 || sheet.SheetFormat() != FormatPool::kEmpty;
        // Runs of equal columns become one column record; the rest of the sheet one more.
        bool restCovered = false;
        for (int c = 0; c < known;) {
            int e = c;
            while (e + 1 < known && widthOf(e + 1) == widthOf(c) && formatOf(e + 1) == formatOf(c))
                ++e;
            int last = e;
            // The last run is stretched to the final column when it already equals the sheet
            // defaults. Example: known = 3, widths 12, 12 and the default, all formats equal to
            // the sheet's: the records are 0–1 at 12, then 2 to kMaxColumns - 1 at the default.
            if (e == known - 1 && sheetWide && widthOf(c) == defaultWidth && formatOf(c) == sheet.SheetFormat()) {
                last = kMaxColumns - 1;
                restCovered = true;
            }
            SetColumns(ws, c, last, widthOf(c), formatOf(c), defaultWidth);
            c = e + 1;
        }
        // Otherwise one more record covers every column from known to the end with the sheet
        // defaults.
        if (sheetWide && !restCovered && known < kMaxColumns)
            SetColumns(ws, known, kMaxColumns - 1, defaultWidth, sheet.SheetFormat(), defaultWidth);
    }

    // Writes nothing when width, format and the sheet default all equal the library's defaults. An
    // error is reported at row 1 and the run's first column.
    void SetColumns(lxw_worksheet *ws, int first, int last, double width, int format, double defaultWidth)
    {
        if (width == LXW_DEF_COL_WIDTH && format == FormatPool::kEmpty && defaultWidth == LXW_DEF_COL_WIDTH)
            return;
        Check(worksheet_set_column(ws, static_cast<lxw_col_t>(first), static_cast<lxw_col_t>(last), width,
                                   Format(format)),
              0, first);
    }

    void WriteRows(lxw_worksheet *ws, const Worksheet &sheet)
    {
        // A default row height is set only when the sheet has one. LXW_FALSE keeps unused rows
        // visible.
        const double defaultHeight = sheet.DefaultRowHeight() > 0 ? sheet.DefaultRowHeight() : LXW_DEF_ROW_HEIGHT;
        if (sheet.DefaultRowHeight() > 0)
            worksheet_set_default_row(ws, defaultHeight, LXW_FALSE);
        // Merges row heights and row formats into one record per row, kept in ascending row order
        // by the map. Heights {3: 20} and formats {3: A, 5: B} give row 3 → (20, sheet+A) and row
        // 5 → (default height, sheet+B).
        std::map<int, std::pair<double, int>> rows; // row -> height, format
        for (const auto &[r, h] : sheet.RowHeights())
            rows[r] = {h, FormatPool::kEmpty};
        for (const auto &[r, f] : sheet.RowFormats()) {
            auto it = rows.find(r);
            const int format = pool_.Overlay(sheet.SheetFormat(), f);
            if (it == rows.end())
                rows[r] = {defaultHeight, format};
            else
                it->second.second = format;
        }
        for (const auto &[r, hf] : rows)
            Check(worksheet_set_row(ws, static_cast<lxw_row_t>(r), hf.first, Format(hf.second)), r, 0);
    }

    // A cell's format is built up as sheet, then column, then row, then the cell's own, each laid
    // over the one before. columnBase holds the sheet and column part per column. It grows to the
    // widest row seen so far, so each column is overlaid only once.
    void WriteCells(lxw_worksheet *ws, const Worksheet &sheet)
    {
        const auto &rows = sheet.CellRows();
        const auto &rowFormats = sheet.RowFormats();
        std::vector<int> columnBase; // sheet format with each column's laid over it
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto &row = rows[r];
            if (columnBase.size() < row.size())
                for (std::size_t c = columnBase.size(); c < row.size(); ++c)
                    columnBase.push_back(pool_.Overlay(sheet.SheetFormat(), sheet.ColumnFormat(static_cast<int>(c))));
            const auto rf = rowFormats.find(static_cast<int>(r));
            const int rowFormat = rf == rowFormats.end() ? FormatPool::kEmpty : rf->second;
            for (std::size_t c = 0; c < row.size(); ++c) {
                const Cell &cell = row[c];
                const bool empty = std::holds_alternative<std::monostate>(cell.value);
                // A cell with no value and no format of its own is skipped. Its column and row
                // records already give it the shared format.
                if (empty && cell.format == FormatPool::kEmpty)
                    continue;
                const int id = pool_.Overlay(pool_.Overlay(columnBase[c], rowFormat), cell.format);
                WriteCell(ws, static_cast<int>(r), static_cast<int>(c), cell.value, Format(id));
            }
        }
    }

    // Writes the value by its variant alternative. An empty value is written as a blank only when
    // it has a format; otherwise nothing is written.
    void WriteCell(lxw_worksheet *ws, int r, int c, const CellValue &value, lxw_format *format)
    {
        const auto row = static_cast<lxw_row_t>(r);
        const auto col = static_cast<lxw_col_t>(c);
        if (const auto *d = std::get_if<double>(&value)) {
            Check(worksheet_write_number(ws, row, col, *d, format), r, c);
        } else if (const auto *s = std::get_if<QString>(&value)) {
            // size() counts UTF-16 code units, and the limit is applied to that count.
            if (s->size() <= kMaxCellText) {
                Check(worksheet_write_string(ws, row, col, s->toUtf8().constData(), format), r, c);
                return;
            }
            // A cell holds at most 32,767 characters: keep the head, say so in a note.
            QString head = s->left(kMaxCellText);
            // If the cut splits a surrogate pair, the lone high surrogate is dropped so the UTF-8
            // stays valid. A 40000-unit text with a high surrogate at unit 32767 keeps 32766
            // units, and its note reports 40000 and 32766.
            if (head.back().isHighSurrogate())
                head.chop(1);
            Check(worksheet_write_string(ws, row, col, head.toUtf8().constData(), format), r, c);
            const QString note =
                QStringLiteral("原文共 %1 个字符，超过单元格能容纳的 32767 个字符，这里只保留了前 %2 个。")
                    .arg(s->size())
                    .arg(head.size());
            // The note is attached to the same cell. truncated_ counts such cells for
            // WriteXlsxFile's result.
            Check(worksheet_write_comment(ws, row, col, note.toUtf8().constData()), r, c);
            ++truncated_;
        } else if (const auto *b = std::get_if<bool>(&value)) {
            Check(worksheet_write_boolean(ws, row, col, *b ? 1 : 0, format), r, c);
        } else if (format) {
            Check(worksheet_write_blank(ws, row, col, format), r, c);
        }
    }

    lxw_workbook *wb_;
    FormatPool &pool_;
    QString fileName_;
    // Indexed by pool id. A null slot means that format has not been made yet.
    std::vector<lxw_format *> formats_;
    int truncated_ = 0;
};

// Opens the path read-only only to fsync it. This works for the finished file and, given a folder,
// for its entries. Errors are ignored.
void SyncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// umask can only be read by setting it, so it is set to 0 and put back at once. With umask 022 the
// file gets mode 0644.
void GiveUsualPermissions(const QString &path)
{
    // The temporary file was made private; the saved file gets the mode a new file
    // of this user gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask);
}

} // namespace

int WriteXlsxFile(const std::vector<const Worksheet *> &sheets, FormatPool &formats, int activeSheet,
                  const QString &fileName)
{
    // The target is checked in order: a blank name, an extension other than xlsx in any letter
    // case, a missing folder, an existing folder of that name, or a read-only existing file.
    if (fileName.trimmed().isEmpty())
        throw ExcelError(QStringLiteral("无法保存文件：没有给出文件名。"));
    const QFileInfo target(fileName);
    if (target.suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        throw Failure(fileName, QStringLiteral("只能保存为 .xlsx 格式"));
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        throw Failure(fileName, QStringLiteral("文件夹“%1”不存在").arg(QDir::toNativeSeparators(folder.path())));
    if (target.isDir())
        throw Failure(fileName, QStringLiteral("已有同名的文件夹"));
    if (target.exists() && !target.isWritable())
        throw Failure(fileName, QStringLiteral("文件是只读的"));

    // The temporary file is in the target folder, so the final rename stays within one file
    // system. QTemporaryFile fills in the XXXXXX part.
    QTemporaryFile temp(folder.filePath(QStringLiteral(".~xlsx-XXXXXX.tmp")));
    // errno is cleared first so a value left over from earlier calls is not reported as the
    // reason. Without one, Qt's own error text is used.
    errno = 0;
    if (!temp.open()) {
        const int error = errno;
        throw Failure(fileName, QStringLiteral("无法在文件夹中创建文件（%1）")
                                    .arg(error != 0 ? text::SystemErrorText(error) : temp.errorString()));
    }
    const QString tempName = temp.fileName();
    temp.close(); // the library writes the file by its name; the object still removes it on failure

    int truncated = 0;
    {
        // Zeroed options give the library's default behaviour.
        lxw_workbook_options options{};
        std::unique_ptr<lxw_workbook, WorkbookDeleter> wb(
            workbook_new_opt(QFile::encodeName(tempName).constData(), &options));
        if (!wb)
            throw Failure(fileName, QStringLiteral("内存不足"));
        // An exception from the builder leaves this block: unique_ptr frees the workbook, and temp
        // deletes the temporary file.
        Builder builder(wb.get(), formats, fileName);
        for (std::size_t i = 0; i < sheets.size(); ++i)
            builder.AddSheet(*sheets[i], static_cast<int>(i) == activeSheet);
        truncated = builder.Truncated();
        // Cleared so LibraryReason sees only an error number set by workbook_close.
        errno = 0;
        const lxw_error e = workbook_close(wb.release()); // frees the workbook in every case
        if (e != LXW_NO_ERROR)
            throw Failure(fileName, LibraryReason(e, errno));
    }
    SyncFile(tempName);
    GiveUsualPermissions(tempName);
    // On POSIX, rename replaces an existing target in one step. If it fails, temp still has
    // auto-removal on and deletes the temporary file.
    if (std::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(target.absoluteFilePath()).constData())
        != 0)
        throw Failure(fileName, text::SystemErrorText(errno));
    // The file now lives under the target name, so the temporary-file object must not try to
    // remove it.
    temp.setAutoRemove(false);
    // Syncing the folder puts the rename itself on disk.
    SyncFile(folder.absolutePath());
    return truncated;
}

} // namespace excel
