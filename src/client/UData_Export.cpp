// Grid exports of the data module. DBGridEH_SaveAs_Excel is what every editing form's "导出Excel"
// runs: the grid becomes a workbook, saved where the member says and opened in the desktop's
// spreadsheet program. DBGridEH_SaveAs saves a grid in a file format chosen in a save dialog.
#include "client/UData.h"

#include "client/GridExcelSheet.h"
#include "client/UData_App.h"
#include "grid/DBGridEh.h"
#include "platform/excel/FileInUse.h"
#include "platform/excel/SaveTarget.h"
#include "platform/excel/Workbook.h"
#include "platform/gridpack/GridExportEh.h"
#include "platform/text/UserError.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "support/MSFLEHelper.h"
#include "support/MSSYS.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <iterator>
#include <memory>
#include <optional>

namespace {

const QString kWorkbookExtension = QStringLiteral("xlsx");
const QString kWorkbookFilter = QStringLiteral("Microsoft Excel Workbook|*.XLSX");
const QString kSaveAsFilter = QStringLiteral("Text files|*.TXT|Comma separated values|*.CSV|HTML file|*.HTM|"
                                             "Rich Text Format|*.RTF|Microsoft Excel Workbook|*.XLSX");
constexpr int kSaveAsWorkbookIndex = 5;

// The file formats of the save dialog's filter, in its order; the last is the workbook.
template <typename Export>
std::unique_ptr<TDBGridEhExport> Make()
{
    return std::make_unique<Export>();
}
const struct
{
    const char *extension;
    std::unique_ptr<TDBGridEhExport> (*make)();
} kSaveAsFormats[] = {{"txt", Make<TDBGridEhExportAsText>},
                      {"csv", Make<TDBGridEhExportAsCSV>},
                      {"htm", Make<TDBGridEhExportAsHTML>},
                      {"rtf", Make<TDBGridEhExportAsRTF>},
                      {"xlsx", nullptr}};
static_assert(std::size(kSaveAsFormats) == kSaveAsWorkbookIndex);

QString OwnerCaption(const TDBGridEh *grid)
{
    const QWidget *window = grid->window();
    return window && window != grid ? window->windowTitle() : QString();
}

// The proposed name: the caption, with the characters a file name cannot hold on either
// desktop replaced, in the member's documents folder.
QString ProposedWorkbookName(const QString &caption)
{
    QString name = caption;
    for (QChar &c : name)
        if (c.unicode() < 32 || QStringView(u"\\/:*?\"<>|").contains(c))
            c = u'_';
    name = name.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("未命名");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(name + u'.' + kWorkbookExtension);
}

// The name ending in the extension: another export extension is replaced ("报表.xls" becomes
// "报表.xlsx"), anything else after a point is part of the name and kept ("A.B公司" becomes
// "A.B公司.xlsx").
QString WithExtension(const QString &fileName, const QString &extension)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(extension, Qt::CaseInsensitive) == 0)
        return fileName;
    static const QStringList exportExtensions = {QStringLiteral("txt"),  QStringLiteral("csv"), QStringLiteral("htm"),
                                                 QStringLiteral("html"), QStringLiteral("rtf"), QStringLiteral("xls"),
                                                 QStringLiteral("xlsx")};
    const QString base = exportExtensions.contains(suffix, Qt::CaseInsensitive)
                             ? fileName.left(fileName.size() - suffix.size() - 1)
                             : fileName;
    return base + u'.' + extension;
}

bool MayWrite(const TAPP &app, const QString &fileName)
{
    return !QFileInfo::exists(fileName)
           || app.ShowMsg(QStringLiteral("文件已经存在，是否覆盖该文件！"), ui::MB_YESNO | ui::MB_ICONQUESTION)
                  == ui::IDYES;
}

// A file the office program has open (its lock file beside it) is never replaced: the member
// is told, and the export stops.
bool TellInUse(const TAPP &app, const QString &fileName)
{
    if (!excel::WorkbookFileInUse(fileName))
        return false;
    app.ShowInf(excel::FileInUseMessage());
    return true;
}

// Asks where the workbook goes and saves it there; a file that cannot be written is reported
// and the member may choose another place. The saved name, or nothing when the member gave up.
std::optional<QString> SaveWorkbookWhereAsked(const TAPP &app, excel::Workbook &book, QWidget *owner, QString proposed)
{
    while (true) {
        TSaveDialog dialog(owner);
        dialog.Title = QStringLiteral("导出数据到Excel");
        dialog.Filter = kWorkbookFilter;
        dialog.DefaultExt = kWorkbookExtension;
        dialog.FileName = proposed;
        if (!dialog.Execute())
            return std::nullopt;
        const QString fileName = WithExtension(dialog.FileName, kWorkbookExtension);
        proposed = fileName;
        if (const QString unusable = excel::UnusableSaveTargetMessage(fileName); !unusable.isEmpty()) {
            app.ShowErr(unusable + QStringLiteral("\n请另选保存位置。"));
            continue;
        }
        if (!MayWrite(app, fileName))
            continue;
        if (TellInUse(app, fileName))
            return std::nullopt;
        try {
            book.SaveAs(fileName);
            return fileName;
        } catch (const text::UserError &e) {
            app.ShowErr(e.Message() + QStringLiteral("\n请另选保存位置。"));
        }
    }
}

// Opens the saved workbook in the desktop's spreadsheet program; without one, says where it is.
void OpenSavedWorkbook(const TAPP &app, const TMSFLEHelper &files, const QString &fileName)
{
    if (!files.RunFile(fileName, QString()))
        app.ShowInf(QStringLiteral("数据已导出到文件：\n%1\n本机没有可以打开它的电子表格程序。")
                        .arg(QDir::toNativeSeparators(fileName)));
}

// The workbook of a grid; the error's message is shown and nothing returned when it cannot be
// built (a column naming a field the dataset lacks, more rows than a sheet holds).
std::unique_ptr<excel::Workbook> GridWorkbook(const TAPP &app, TDBGridEh *grid)
{
    try {
        auto book = std::make_unique<excel::Workbook>();
        client::WriteGridSheet(book->Sheet(1), *grid, OwnerCaption(grid));
        return book;
    } catch (const text::UserError &e) {
        app.ShowErr(e.Message());
    } catch (const std::exception &e) {
        app.ShowErr(e);
    }
    return nullptr;
}

} // namespace

bool TDM::DBGridEH_SaveAs_Excel(TDBGridEh *Sender)
{
    if (!Sender)
        return false;
    const std::unique_ptr<excel::Workbook> book = GridWorkbook(*App, Sender);
    if (!book)
        return false;
    const std::optional<QString> saved =
        SaveWorkbookWhereAsked(*App, *book, Sender->window(), ProposedWorkbookName(OwnerCaption(Sender)));
    if (!saved)
        return false;
    OpenSavedWorkbook(*App, *MSSYS1->FLE(), *saved);
    return true;
}

bool TDM::DBGridEH_SaveAs(TDBGridEh *Sender, bool SaveAll, const QString &aFileName, bool aFileExec)
{
    if (!Sender)
        return false;
    TSaveDialog dialog(Sender->window());
    dialog.FileName = aFileName;
    dialog.Title = QStringLiteral("导出数据...");
    dialog.Filter = kSaveAsFilter;
    dialog.FilterIndex = kSaveAsWorkbookIndex;
    if (!dialog.Execute())
        return false;

    if (dialog.FilterIndex < 1 || dialog.FilterIndex > int(std::size(kSaveAsFormats)))
        return false;
    const auto &format = kSaveAsFormats[dialog.FilterIndex - 1];
    const std::unique_ptr<TDBGridEhExport> exporter = format.make ? format.make() : nullptr;
    const QString extension = QLatin1String(format.extension);
    const QString fileName = WithExtension(dialog.FileName, extension);
    if (const QString unusable = excel::UnusableSaveTargetMessage(fileName); !unusable.isEmpty()) {
        App->ShowErr(unusable);
        return false;
    }
    if (!exporter) {
        // The grid's workbook export asks about replacing the file and opens the saved workbook
        // itself; what counts is the file it actually saved.
        QString saved;
        return Sender->EX_SaveToFile_XLSX(fileName, true, &saved) && QFileInfo::exists(saved);
    }
    if (!MayWrite(*App, fileName) || TellInUse(*App, fileName))
        return false;
    try {
        exporter->ExportToFile(*Sender, fileName, SaveAll);
    } catch (const std::exception &e) {
        App->ShowErr(e);
        return false;
    }
    if (aFileExec)
        MSSYS1->FLE()->RunFile(fileName, QString());
    return true;
}
