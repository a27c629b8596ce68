// make-demo-package [--members N] [--plain] OUT
// Writes a demo data package to OUT and prints, one member a line, the member's unified
// social credit code (what it types at login) and its CustCode, separated by a tab.
#include "make-demo-package/DemoPackage.h"

#include <QString>

#include <cstdio>

namespace {

int Usage()
{
    std::fputs("usage: make-demo-package [--members N] [--plain] OUT\n"
               "  --members N  number of members (default 3; 1100 give about 10 MB)\n"
               "  --plain      write an unencrypted SQLite file\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    DemoPackageOptions options;
    QString out;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--plain")) {
            options.encrypted = false;
        } else if (arg == QLatin1String("--members")) {
            bool ok = false;
            if (i + 1 < argc)
                options.members = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            if (!ok) {
                std::fputs("make-demo-package: --members needs a whole number\n", stderr);
                return Usage();
            }
        } else if (arg.startsWith(u'-') || !out.isEmpty()) {
            std::fprintf(stderr, "make-demo-package: unexpected argument %s\n", argv[i]);
            return Usage();
        } else {
            out = arg;
        }
    }
    if (out.isEmpty())
        return Usage();

    try {
        for (const DemoMember &member : WriteDemoPackage(out, options))
            std::printf("%s\t%s\n", member.creditCode.toUtf8().constData(), member.custCode.toUtf8().constData());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make-demo-package: %s\n", e.what());
        return 1;
    }
    return 0;
}
