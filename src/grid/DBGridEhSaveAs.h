#pragma once
// The grid's save-as family: one dispatcher over the export kinds and one file-name procedure
// (a save dialog when no folder is given, the kind's extension, characters a file name should
// not hold replaced in the name, the question before replacing a file), then the stock text
// exporters or the workbook export. The grid's EX_SaveToFile* methods call in here.
#include <QString>

class QFont;
class TCustomDBGridEh;

namespace gridsaveas {

// Kinds of the dispatcher: 0 asks in a first dialog, then text, CSV, HTML, RTF, workbook.
enum ExportKind { ekAsk = 0, ekText = 1, ekCSV = 2, ekHTML = 3, ekRTF = 4, ekExcel = 5 };

// True when a file was written; `savedFileName`, when given, receives its name (the workbook's
// extension and a copy name may differ from the one asked for), or an empty text.
bool SaveToFile(TCustomDBGridEh &grid, ExportKind kind, const QString &fileName, bool isSaveAll, bool showFile,
                QString *savedFileName = nullptr);

// The name with the kind's extension added when it does not end in it ("reporttxt" keeps
// its letters); the workbook kind accepts a name ending in "xlsx" too.
QString CompleteExtension(const QString &fileName, ExportKind kind);
// The name with "[", "]", "<", ">" replaced by full-width brackets and "?", "|", "*" removed,
// in the file-name part only: the folder is where the member chose to write.
QString CleanFileName(const QString &fileName);
// Opens a saved file with the desktop's program, or shows it in its folder.
bool OpenSavedFile(const QString &fileName);

} // namespace gridsaveas

// The font of every exported data and footer cell, before the grid's own cell handlers see it.
void SetExportCellFont(QFont &font);
