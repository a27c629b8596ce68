// Whether a saved workbook may be replaced: not while an office program holds it open, nor a
// folder of that name; a missing file is not in use.
#include "platform/excel/FileInUse.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(WorkbookFileInUse, TellsWhatCannotBeReplaced)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    auto touch = [&](const QString &name) {
        QFile f(d.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch(QStringLiteral("free.xlsx"));
    touch(QStringLiteral("open.xlsx"));
    touch(QStringLiteral(".~lock.open.xlsx#"));
    touch(QStringLiteral(".~lock.gone.xlsx#"));
    ASSERT_TRUE(d.mkdir(QStringLiteral("folder.xlsx")));
    const struct
    {
        const char *name;
        bool inUse;
    } cases[] = {
        {"free.xlsx", false},    {"open.xlsx", true},
        {"folder.xlsx", true},   {"gone.xlsx", false}, // a lock left behind for a file that is not there
        {"missing.xlsx", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(excel::WorkbookFileInUse(d.filePath(QString::fromLatin1(c.name))), c.inUse) << c.name;
}

} // namespace
