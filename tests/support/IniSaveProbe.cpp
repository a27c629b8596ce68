// Helper process of the settings-file tests: writes one value into the settings file named on its
// command line, as the program does, and reports the outcome (exit 0, or 1 with the error text).
#include "support/MSINIHelper.h"

#include <QString>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: IniSaveProbe settings-file value\n");
        return 2;
    }
    TMSINIHelper ini;
    ini.SetDefFileName(QString::fromLocal8Bit(argv[1]));
    try {
        ini.SetINIStr(QStringLiteral("SYS"), QStringLiteral("HIST"), QString::fromLocal8Bit(argv[2]));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
