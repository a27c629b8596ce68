/*
 * Saves a grid to a text, CSV, HTML, RTF or workbook file. SaveToFile is the entry point: it stops
 * early when only the selection is wanted and none exists, asks for the kind in a first save
 * dialog for ekAsk, then hands over to SaveUnderName. SaveUnderName settles the final name
 * (folder, extension, cleaned characters, workbook version) and asks its questions before
 * ExportToExcel or ExportToText writes anything. The grid's EX_SaveToFile* methods only call
 * SaveToFile with a fixed kind.
 */
#include "grid/DBGridEhSaveAs.h"

#include "grid/DBGridEh.h"
#include "grid/DBGridEhToExcel.h"
#include "grid/GridFUN.h"
#include "platform/data/DataErrors.h"
#include "platform/excel/FileInUse.h"
#include "platform/excel/SaveTarget.h"
#include "platform/gridpack/GridExportEh.h"
#include "platform/shell/Desktop.h"
#include "platform/text/CommaText.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QFileInfo>
#include <QFont>

#include <memory>

namespace gridsaveas {

namespace {

// The spreadsheet version the workbook export emulates: its workbooks are .xlsx files.
const QString kExcelVersion = QStringLiteral("16.0");

// The extension without its dot, empty for ekAsk; for the workbook kind, ExcelFileNameForVersion
// decides the final extension later.
QString KindExtension(ExportKind kind)
{
    switch (kind) {
    case ekText: return QStringLiteral("txt");
    case ekCSV: return QStringLiteral("csv");
    case ekHTML: return QStringLiteral("html");
    case ekRTF: return QStringLiteral("rtf");
    case ekExcel: return QStringLiteral("xls");
    case ekAsk: break;
    }
    return {};
}

// Null for ekExcel and ekAsk. ExportToText is reached only with the four text kinds, because
// SaveUnderName branches to ExportToExcel first and ekAsk never arrives there.
std::unique_ptr<TDBGridEhExport> KindExporter(ExportKind kind)
{
    switch (kind) {
    case ekText: return std::make_unique<TDBGridEhExportAsText>();
    case ekCSV: return std::make_unique<TDBGridEhExportAsCSV>();
    case ekHTML: return std::make_unique<TDBGridEhExportAsHTML>();
    case ekRTF: return std::make_unique<TDBGridEhExportAsRTF>();
    case ekExcel:
    case ekAsk: break;
    }
    return nullptr;
}

// Compares without case whether the name part is the whole text: "report.txt" gives true,
// "C:/out/report.txt" gives false.
bool HasNoFolder(const QString &fileName)
{
    return QFileInfo(fileName).fileName().compare(fileName, Qt::CaseInsensitive) == 0;
}

bool ExportToExcel(TCustomDBGridEh &grid, const QString &fileName, QString *savedFileName)
{
    QStringList fields;
    // Each shown column becomes "FieldName=TitleCaption", in shown order, naming the field to
    // write and its heading.
    for (int k : grid.ShownColumns()) {
        const TColumnEh *c = grid.Columns()[k];
        fields << QStringLiteral("%1=%2").arg(c->FieldName, c->TitleCaption());
    }
    const TDBGridEhExcelOptions &options = grid.OptionsEhExcel();
    const QStringList merged = text::ParseCommaText(options.FieldMerged().trimmed());
    const QStringList widths = text::ParseCommaText(options.FieldWidth().trimmed());
    bool saved = false;
    grid.UpdateBegin();
    try {
        // The member was asked about replacing this very name already.
        saved = ExportDataSetToExcel(grid.window(), grid.DataSet(), fields, merged, widths, options.Header(),
                                     options.SubHeader(), options.Footer(), fileName, savedFileName, true);
    } catch (const std::exception &) {
        // A std::exception counts as not saved; UpdateEnd below still releases the grid.
        saved = false;
    }
    grid.UpdateEnd();
    return saved;
}

bool ExportToText(TCustomDBGridEh &grid, ExportKind kind, const QString &fileName, bool isSaveAll, bool showFile)
{
    const std::unique_ptr<TDBGridEhExport> exporter = KindExporter(kind);
    exporter->CellFont = SetExportCellFont;
    try {
        exporter->ExportToFile(grid, fileName, isSaveAll);
    } catch (const std::exception &e) {
        grid.AppShowMSG(data::ErrorMessage(e), ui::MB_ICONERROR);
        return false;
    }
    // Success is the file existing afterwards, and showFile opens it only then.
    const bool written = QFileInfo::exists(fileName);
    if (written && showFile)
        OpenSavedFile(fileName);
    return written;
}

bool SaveUnderName(TCustomDBGridEh &grid, ExportKind kind, bool fromFirstDialog, QString fileName, bool isSaveAll,
                   bool showFile, QString *savedFileName)
{
    const QString extension = KindExtension(kind);
    // A name from the first dialog without a folder is unusable, so the save stops there;
    // otherwise a second dialog for this kind asks, starting from "未命名.<ext>" or the bare name
    // given.
    if (StrIsEmpty(fileName) || HasNoFolder(fileName)) {
        if (fromFirstDialog) {
            grid.AppShowMSG(QStringLiteral("无效的文件名称，操作被取消！"), ui::MB_ICONINFORMATION);
            return false;
        }
        TSaveDialog dialog(grid.window());
        dialog.Title = QStringLiteral("另存为%1文件").arg(extension);
        dialog.Filter = QStringLiteral("%1|*.%1").arg(extension);
        dialog.FileName = StrIsEmpty(fileName) ? QStringLiteral("未命名.%1").arg(extension) : fileName;
        if (!dialog.Execute())
            return false;
        fileName = dialog.FileName;
    }
    // The extension is added before cleaning and the version extension after both, so the checks
    // below see the name really written.
    fileName = CleanFileName(CompleteExtension(fileName, kind));
    // The workbook export saves under its version's extension: that is the file asked about.
    if (kind == ekExcel)
        fileName = ExcelFileNameForVersion(fileName, kExcelVersion);
    // A pipe or a device under the name is never written (nor asked about): writing could wait for good.
    if (const QString unusable = excel::UnusableSaveTargetMessage(fileName); !unusable.isEmpty()) {
        grid.AppShowMSG(unusable, ui::MB_ICONERROR);
        return false;
    }
    if (QFileInfo::exists(fileName)
        && grid.AppShowMSG(QStringLiteral("文件已经存在，是否覆盖该文件！"), ui::MB_YESNO | ui::MB_ICONQUESTION)
               != ui::IDYES)
        return false;
    // The old file is replaced only once the new one is whole.
    if (excel::WorkbookFileInUse(fileName)) {
        grid.AppShowMSG(excel::FileInUseMessage(), ui::MB_ICONINFORMATION);
        return false;
    }
    // showFile is not passed on; the workbook export fills savedFileName itself.
    if (kind == ekExcel)
        return ExportToExcel(grid, fileName, savedFileName);
    const bool written = ExportToText(grid, kind, fileName, isSaveAll, showFile);
    if (savedFileName && written)
        *savedFileName = fileName;
    return written;
}

} // namespace

bool SaveToFile(TCustomDBGridEh &grid, ExportKind kind, const QString &fileName, bool isSaveAll, bool showFile,
                QString *savedFileName)
{
    // Cleared first, so every false return leaves it empty.
    if (savedFileName)
        savedFileName->clear();
    // isSaveAll skips this check, so EX_SaveToFile_XLSX is never stopped by it.
    if (!isSaveAll && grid.SelectionType() == gstNon) {
        grid.AppShowMSG(QStringLiteral("请先选取要操作的单元格！"), ui::MB_ICONINFORMATION);
        return false;
    }
    if (kind != ekAsk)
        return SaveUnderName(grid, kind, false, fileName, isSaveAll, showFile, savedFileName);
    TSaveDialog dialog(grid.window());
    dialog.FileName = StrIsEmpty(fileName) ? QStringLiteral("未命名") : fileName;
    dialog.Filter = QStringLiteral("Text Files (*.txt)|*.TXT|Comma Separated Values (*.csv)|*.CSV|HTM File "
                                   "(*.html)|*.HTML|Rich Text Format (*.rtf)|*.RTF|Microsoft Excel (*.xls)|*.XLS|");
    // The filter entries are 1-based in ExportKind order, so index n is kind n: 1 text through 5
    // workbook, which is preselected. Any other index cancels.
    dialog.FilterIndex = ekExcel;
    if (!dialog.Execute() || dialog.FilterIndex < ekText || dialog.FilterIndex > ekExcel)
        return false;
    return SaveUnderName(grid, ExportKind(dialog.FilterIndex), true, dialog.FileName, isSaveAll, showFile,
                         savedFileName);
}

QString CompleteExtension(const QString &fileName, ExportKind kind)
{
    const QString extension = KindExtension(kind);
    // Matches the bare extension without its dot: with ekCSV, "report" becomes "report.csv" and
    // "data.CSV" stays as it is.
    if (fileName.endsWith(extension, Qt::CaseInsensitive))
        return fileName;
    if (kind == ekExcel && fileName.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return fileName;
    return fileName + u'.' + extension;
}

QString CleanFileName(const QString &fileName)
{
    // cut is the position just after the last slash or backslash, or 0 when there is none
    // (lastIndexOf gives -1). Example: in "D:\out\a<b>?.txt" the cut is 7, so the result is
    // "D:\out\a《b》.txt".
    const int cut = int(std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'))) + 1;
    QString name = fileName.mid(cut);
    name.replace(u'[', u'【').replace(u']', u'】').replace(u'<', u'《').replace(u'>', u'》');
    name.remove(u'?').remove(u'|').remove(u'*');
    return fileName.left(cut) + name;
}

bool OpenSavedFile(const QString &fileName)
{
    try {
        shell::Desktop &desktop = shell::Current();
        // Reveal runs only when Open fails; a std::exception from the desktop layer also gives
        // false.
        return desktop.Open(fileName, QString(), QString()) || desktop.Reveal(fileName);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace gridsaveas

void SetExportCellFont(QFont &font)
{
    // Only the family changes; the exporter's size and style stay.
    font.setFamily(QStringLiteral("宋体"));
}

// ---- the grid's methods ---------------------------------------------------------------------------

using namespace gridsaveas;

bool TCustomDBGridEh::EX_SaveToFile(bool IsSaveAll, const QString &aFileName, bool ShowFile)
{
    return SaveToFile(*this, ekAsk, aFileName, IsSaveAll, ShowFile);
}

bool TCustomDBGridEh::EX_SaveToFile_TXT(const QString &aFileName, bool IsSaveAll, bool ShowFile)
{
    return SaveToFile(*this, ekText, aFileName, IsSaveAll, ShowFile);
}

bool TCustomDBGridEh::EX_SaveToFile_CSV(const QString &aFileName, bool IsSaveAll, bool ShowFile)
{
    return SaveToFile(*this, ekCSV, aFileName, IsSaveAll, ShowFile);
}

bool TCustomDBGridEh::EX_SaveToFile_HTM(const QString &aFileName, bool IsSaveAll, bool ShowFile)
{
    return SaveToFile(*this, ekHTML, aFileName, IsSaveAll, ShowFile);
}

bool TCustomDBGridEh::EX_SaveToFile_RTF(const QString &aFileName, bool IsSaveAll, bool ShowFile)
{
    return SaveToFile(*this, ekRTF, aFileName, IsSaveAll, ShowFile);
}

bool TCustomDBGridEh::EX_SaveToFile_XLS(const QString &aFileName, bool IsSaveAll, bool ShowFile, QString *savedFileName)
{
    return SaveToFile(*this, ekExcel, aFileName, IsSaveAll, ShowFile, savedFileName);
}

bool TCustomDBGridEh::EX_SaveToFile_XLSX(const QString &aFileName, bool ShowFile, QString *savedFileName)
{
    // isSaveAll is fixed to true, so the whole grid is saved whatever the selection.
    return SaveToFile(*this, ekExcel, aFileName, true, ShowFile, savedFileName);
}
