// A crash at any moment of a login must leave a package that opens, passes the engine's integrity
// check and holds either every member's rows (before the login) or only the member's (after it).
// The file layer copies the package and its journal before every write, truncation and journal
// deletion of the login; each copy is opened as the next start of the program would open it.
#include "PackageFixture.h"
#include "SnapshotVfs.h"

#include "cipher/CodecApi.h"
#include "client/UData.h"
#include "common/TestHooks.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(DB3LoginCrash, EveryMomentLeavesTheStateBeforeOrAfter)
{
    PackageFixture f;
    const QMap<QString, int> before = f.RowCounts();
    QTemporaryDir snapshotRoot;
    ASSERT_TRUE(snapshotRoot.isValid());
    QStringList snapshots;
    {
        SnapshotVfs shim(CodecVfsName(), QStringLiteral("ZELM.DB3"), snapshotRoot.path());
        ui::MessageBoxRecorder boxes;
        TDM &dm = f.DM();
        ASSERT_TRUE(dm.DB3CON(f.PackagePath()));
        ASSERT_TRUE(dm.DB3Login(f.Members()[0].creditCode));
        f.Restart();
        snapshots = shim.Snapshots();
    }
    const QMap<QString, int> after = f.RowCounts();
    ASSERT_NE(before, after);
    ASSERT_GT(snapshots.size(), 20);

    int withJournal = 0;
    int beforeStates = 0;
    int afterStates = 0;
    for (const QString &folder : snapshots) {
        const QString package = folder + QStringLiteral("/ZELM.DB3");
        if (QFileInfo::exists(package + QStringLiteral("-journal")))
            ++withJournal;
        QMap<QString, int> counts;
        QString integrity;
        try {
            integrity = PackageFixture::Scalar(package, QStringLiteral("PRAGMA integrity_check")).toString();
            counts = PackageFixture::RowCounts(package);
        } catch (const std::exception &error) {
            ADD_FAILURE() << folder.toStdString() << ": " << error.what();
            continue;
        }
        EXPECT_EQ(integrity, QStringLiteral("ok")) << folder.toStdString();
        EXPECT_TRUE(counts == before || counts == after) << folder.toStdString();
        beforeStates += counts == before;
        afterStates += counts == after;
    }
    // The copies span the purge and the rewrite of the file, with a journal in flight.
    EXPECT_GT(withJournal, 10);
    EXPECT_GT(beforeStates, 0);
    EXPECT_GT(afterStates, 0);
}

} // namespace
