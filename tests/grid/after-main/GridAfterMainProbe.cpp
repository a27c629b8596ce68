// A program whose grid outlives main: the grid and the application object are statics, so the
// grid is destroyed after main has returned and after the main thread's thread-locals, before
// the application object it was made after. Its destructor must still write its layout file.
// Argument: the folder that stands for the program's own (the layout goes into its "temp" folder).
#include "grid/DBGridEh.h"
#include "platform/shell/ProgramLocation.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    // Set first, so that the location outlives the grid made below.
    shell::SetExecutablePath(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/MIRDANE"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int appArgc = argc;
    static QApplication app(appArgc, argv);
    static TDBGridEh grid;
    grid.SetName(QStringLiteral("GridAfterMain"));
    TColumnEh *column = grid.Columns().Add();
    column->FieldName = QStringLiteral("CustName");
    column->Width = 155;
    grid.SetAutoSaveGridlayout(true);
    // Naming a settings file converts text in this thread. (The grid is never shown: a window
    // outliving main would outlive Qt's own statics too.)
    if (grid.GetCnfgFileName(QStringLiteral("GRIDSTYLE"), false).isEmpty())
        return 3;
    return 0;
}
