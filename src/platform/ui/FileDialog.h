// Open and save dialogs with the platform's filter text ("Text files|*.TXT|..."),
// 1-based filter index and initial file name. Tests answer them through a hook.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace ui {

enum class FileDialogKind { Open, Save };

struct FileDialogRequest
{
    FileDialogKind kind = FileDialogKind::Save;
    QString title;
    QString fileName; // proposed name, possibly with a folder
    QString initialDir;
    QString filter;      // "description|patterns|description|patterns"
    int filterIndex = 1; // 1-based
    QString defaultExt;  // without the point; added when the chosen name has none
    QWidget *owner = nullptr;
};

struct FileDialogResult
{
    QString fileName;
    int filterIndex = 1;
};

// "Text files|*.TXT|Excel|*.xls;*.xlsx" -> {"Text files (*.TXT)", "Excel (*.xls *.xlsx)"}
QStringList QtNameFilters(const QString &filter);

// When set, every file dialog goes to the hook; nullopt means the user cancelled.
using FileDialogHook = std::function<std::optional<FileDialogResult>(const FileDialogRequest &)>;
FileDialogHook SetFileDialogHook(FileDialogHook hook);

std::optional<FileDialogResult> ExecFileDialog(const FileDialogRequest &request);

// The folder a dialog opens in: the initial folder or the proposed name's folder when it exists, else
// the documents folder when there is one, else the home folder.
QString ProposedFolder(const FileDialogRequest &request);

} // namespace ui

// The platform's dialog components: set the properties, call Execute, read FileName
// and FilterIndex. Execute is False when the user cancelled.
class TOpenDialog
{
public:
    explicit TOpenDialog(QWidget *owner = nullptr) : owner_(owner) {}
    virtual ~TOpenDialog() = default;

    QString FileName;
    QString Title;
    QString Filter;
    int FilterIndex = 1;
    QString InitialDir;
    QString DefaultExt;

    bool Execute();

protected:
    virtual ui::FileDialogKind Kind() const { return ui::FileDialogKind::Open; }

private:
    QWidget *owner_;
};

class TSaveDialog : public TOpenDialog
{
public:
    using TOpenDialog::TOpenDialog;

protected:
    ui::FileDialogKind Kind() const override { return ui::FileDialogKind::Save; }
};
