// The make-demo-package program: what it prints, what it writes, and how it refuses.
#include "PackageDb.h"

#include "cipher/CodecApi.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QProcess>

namespace {

// An exitCode of -1 means the tool did not finish in time, could not start, or crashed.
struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun RunTool(const QStringList &arguments)
{
    // Tools and tests are built into the same folder; the variable names it under CTest.
    QString bin = qEnvironmentVariable("MIRDANE_BIN_DIR");
    // Without the variable, the tool is looked for beside the test binary.
    if (bin.isEmpty())
        bin = QCoreApplication::applicationDirPath();
    QProcess process;
    process.start(QDir(bin).filePath(QStringLiteral("make-demo-package")), arguments);
    ToolRun run;
    // A start failure also makes `waitForFinished` return false, so it lands here with the default
    // run.
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << "make-demo-package did not run from " << bin.toStdString();
        return run;
    }
    // A crash gives -1, so a crash code is never taken for a real exit code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(MakeDemoPackageTool, PrintsEachMembersCodeAndCustCode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELM.DB3"));
    // As the run script calls it: encrypted, as the client opens it.
    const ToolRun run = RunTool({QStringLiteral("--members"), QStringLiteral("4"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());

    // Each non-empty line is one member: an 18-character credit code, a tab, then its CustCode.
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    PackageDb db(path, CodecVfsName(), kDemoPackagePassword);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    EXPECT_EQ(db.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    for (const QString &line : lines) {
        const QStringList fields = line.split(u'\t');
        ASSERT_EQ(fields.size(), 2) << line.toStdString();
        EXPECT_EQ(fields[0].size(), 18);
        const QString digest =
            QString::fromLatin1(QCryptographicHash::hash(fields[0].toLatin1(), QCryptographicHash::Md5).toHex());
        // Both sides are uppercased, so the lookup finds a member whichever case its digest was
        // stored in.
        EXPECT_EQ(db.value(QStringLiteral("SELECT CustCode FROM Rept_Cust_Info WHERE upper(OrganizationCode)='%1'")
                               .arg(digest.toUpper()))
                      .toString(),
                  fields[1]);
    }
}

TEST(MakeDemoPackageTool, RefusesBadArguments)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELM.DB3"));
    struct Case
    {
        QStringList arguments;
        int exitCode;
    };
    // Exit code 2 stands for usage errors (no path, a missing or non-numeric count, an unknown
    // option, two paths), 1 for build failures.
    const Case cases[] = {
        {{}, 2},
        {{QStringLiteral("--members")}, 2},
        {{QStringLiteral("--members"), QStringLiteral("many"), path}, 2},
        {{QStringLiteral("--colour"), path}, 2},
        {{path, path}, 2},
        {{QStringLiteral("--plain"), QStringLiteral("--members"), QStringLiteral("0"), path}, 1},
        {{QStringLiteral("--plain"), dir.filePath(QStringLiteral("missing/ZELM.DB3"))}, 1},
    };
    for (const Case &c : cases) {
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(u' ').toStdString();
        // Every refusal must explain itself on stderr and print nothing on stdout.
        EXPECT_FALSE(run.err.isEmpty());
        EXPECT_TRUE(run.out.isEmpty());
    }
    // No refusal may leave a file behind.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

} // namespace
