/*
 * Turns the platform's dialog properties into a Qt file dialog and back. TOpenDialog::Execute
 * packs its properties into a FileDialogRequest, and ExecFileDialog hands that to the hook when
 * one is set or otherwise builds a QFileDialog from it. The chosen file and 1-based filter index
 * come back in a FileDialogResult, which Execute copies into FileName and FilterIndex.
 * QtNameFilters translates the filter text and ProposedFolder picks the starting folder.
 */
#include "platform/ui/FileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace ui {

namespace {

// A function-local static, created on first use and empty until SetFileDialogHook sets it.
FileDialogHook &Hook()
{
    static FileDialogHook hook;
    return hook;
}

} // namespace

QStringList QtNameFilters(const QString &filter)
{
    QStringList parts = filter.split(QLatin1Char('|'));
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast(); // a trailing "|" ends the list
    QStringList result;
    // Parts are taken in description/patterns pairs, and an unpaired last part is skipped. For
    // example, "A|*.a;*.b" gives the one filter "A (*.a *.b)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        result.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns.simplified()));
    }
    return result;
}

FileDialogHook SetFileDialogHook(FileDialogHook hook)
{
    // Returns the previous hook so a test can put it back.
    return std::exchange(Hook(), std::move(hook));
}

QString ProposedFolder(const FileDialogRequest &request)
{
    // A non-empty initialDir is used even when it is not a folder, and then the proposed name's
    // folder is not tried. A bare name such as "report.txt" has the path ".", so it names no
    // folder.
    const QString named = !request.initialDir.isEmpty() ? request.initialDir
                          : QFileInfo(request.fileName).path() != QLatin1String(".")
                              ? QFileInfo(request.fileName).path()
                              : QString();
    if (!named.isEmpty() && QFileInfo(named).isDir())
        return QFileInfo(named).absoluteFilePath();
    // Never the program's own folder (the working folder): the documents folder, or home without one.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

std::optional<FileDialogResult> ExecFileDialog(const FileDialogRequest &request)
{
    if (Hook()) {
        // The hook is called through a copy, so it may replace itself with SetFileDialogHook while
        // it runs.
        const FileDialogHook hook = Hook();
        return hook(request);
    }
    QWidget *owner = request.owner ? request.owner : QApplication::activeWindow();
    QFileDialog dialog(owner, request.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog, false);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true); // callers ask themselves
    dialog.setAcceptMode(request.kind == FileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.kind == FileDialogKind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = QtNameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // An index out of range, such as 0, selects no filter here.
        if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
            dialog.selectNameFilter(filters[request.filterIndex - 1]);
    }
    if (!request.defaultExt.isEmpty())
        dialog.setDefaultSuffix(request.defaultExt);
    const QFileInfo proposed(request.fileName);
    dialog.setDirectory(ProposedFolder(request));
    // Only the name part is selected, because its folder has already gone to ProposedFolder.
    if (!request.fileName.isEmpty())
        dialog.selectFile(proposed.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    FileDialogResult result;
    result.fileName = dialog.selectedFiles().constFirst();
    // indexOf gives -1 for a filter not in the list; that becomes 0, which falls back to the
    // requested index.
    result.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (result.filterIndex < 1)
        result.filterIndex = request.filterIndex;
    return result;
}

} // namespace ui

// Only an accepted dialog changes FileName and FilterIndex. A cancel leaves them as they were set.
bool TOpenDialog::Execute()
{
    ui::FileDialogRequest request;
    request.kind = Kind();
    request.title = Title;
    request.fileName = FileName;
    request.initialDir = InitialDir;
    request.filter = Filter;
    request.filterIndex = FilterIndex;
    request.defaultExt = DefaultExt;
    request.owner = owner_;
    const auto result = ui::ExecFileDialog(request);
    if (!result)
        return false;
    FileName = result->fileName;
    FilterIndex = result->filterIndex;
    return true;
}
