// login-once PACKAGE SETTINGS CODE: one start of the program's data module on PACKAGE and one login of
// the member with the credit code CODE (the purge of the other members' rows and the rewrite of the
// file), as the crash run needs it: exit 0 when the login went through.
#include "client/UData.h"
#include "support/MSINIHelper.h"
#include "support/MSSYS.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TDM dm;
    dm.MSSYS1->INI()->SetDefFileName(QString::fromLocal8Bit(argv[2]));
    if (!dm.DB3CON(QString::fromLocal8Bit(argv[1])))
        return 3;
    return dm.DB3Login(QString::fromLocal8Bit(argv[3])) ? 0 : 4;
}
