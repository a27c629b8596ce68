// A key change cut off after every single write it makes: the fault layer under the shim sees what reaches
// the disk, so after each write (and after the journal's deletion, the commit point) the package and its
// journal are copied aside exactly as a crash at that moment would leave them. Every copy must open
// whole with the old key or with the new one.
#include "CipherTestSupport.h"
#include "common/FaultVfs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using namespace ciphertest;

struct Snapshots
{
    std::string package;
    std::filesystem::path folder;
    int count = 0;

    void Take()
    {
        const std::string name = (folder / ("cut" + std::to_string(count++) + ".db3")).string();
        std::filesystem::copy_file(package, name);
        if (std::filesystem::exists(package + "-journal"))
            std::filesystem::copy_file(package + "-journal", name + "-journal");
    }
};

// From now on every write and deletion through the codec is followed by a snapshot.
void SnapshotAfterEveryWrite(testvfs::FaultVfs &vfs, Snapshots &snapshots)
{
    vfs.After([&snapshots](const testvfs::Call &call) {
        if (call.op == testvfs::Op::Write || call.op == testvfs::Op::Delete)
            snapshots.Take();
    });
}

struct Change
{
    const char *name;
    const char *from; // "" = plain
    const char *to;
};

void PrintTo(const Change &c, std::ostream *os)
{
    *os << c.name;
}

const char *OrNull(const char *key)
{
    return *key ? key : nullptr;
}

bool OpensWhole(const std::string &path, const char *key, const std::string &digest)
{
    Db db = OpenPackage(path, key);
    return Scalar(db.get(), "PRAGMA integrity_check") == "ok" && SampleDigest(db.get()) == digest;
}

class CodecCrashPoint : public ::testing::TestWithParam<Change>
{
};

TEST_P(CodecCrashPoint, KeyChangeCutAfterAnyWriteOpensWithTheOldOrTheNewKey)
{
    const Change &c = GetParam();
    TempDir dir;
    Snapshots snapshots{dir.File("ZELM.DB3"), dir.Path() / "cuts"};
    std::filesystem::create_directory(snapshots.folder);
    std::string digest;
    {
        Db db = OpenPackage(snapshots.package, OrNull(c.from));
        FillSampleRows(db.get(), 600);
        digest = SampleDigest(db.get());
    }
    {
        testvfs::FaultVfs vfs(CodecVfsName());
        Db db = OpenPackage(snapshots.package, OrNull(c.from));
        ASSERT_EQ(Exec(db.get(), "PRAGMA cache_size=4"), SQLITE_OK); // pages reach the file before the commit
        SnapshotAfterEveryWrite(vfs, snapshots);
        ASSERT_EQ(sqlite3_rekey(db.get(), c.to, static_cast<int>(std::strlen(c.to))), 0);
    }
    ASSERT_GT(snapshots.count, 20);
    int withOld = 0, withNew = 0;
    for (int i = 0; i < snapshots.count; ++i) {
        SCOPED_TRACE("cut after write " + std::to_string(i));
        const std::string cut = (snapshots.folder / ("cut" + std::to_string(i) + ".db3")).string();
        // The old key first: its journal restores an interrupted change, and it cannot harm a finished one.
        if (OpensWhole(cut, OrNull(c.from), digest)) {
            ++withOld;
            continue;
        }
        EXPECT_TRUE(OpensWhole(cut, OrNull(c.to), digest)) << "neither key opens the file whole";
        ++withNew;
    }
    EXPECT_GT(withOld, 0);
    EXPECT_GT(withNew, 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, CodecCrashPoint,
                         ::testing::Values(Change{"SameMode", "alpha", "beta"},
                                           Change{"Aes256ToCounter", "alpha", "aes-ctr-128:gamma"},
                                           Change{"Aes256ToPlain", "alpha", ""},
                                           Change{"CounterToPlain", "aes-ctr-256:delta", ""},
                                           Change{"PlainToAes256", "", "alpha"}),
                         [](const ::testing::TestParamInfo<Change> &param) { return std::string(param.param.name); });

TEST(CodecCrashPointWrite, TransactionCutAfterAnyWriteLeavesTheStateBeforeOrAfterIt)
{
    TempDir dir;
    Snapshots snapshots{dir.File("ZELM.DB3"), dir.Path() / "cuts"};
    std::filesystem::create_directory(snapshots.folder);
    std::string before, after;
    {
        testvfs::FaultVfs vfs(CodecVfsName());
        Db db = OpenPackage(snapshots.package, "secret");
        FillSampleRows(db.get(), 600);
        before = SampleDigest(db.get());
        ASSERT_EQ(Exec(db.get(), "PRAGMA cache_size=4"), SQLITE_OK);
        SnapshotAfterEveryWrite(vfs, snapshots);
        ASSERT_EQ(Exec(db.get(), "BEGIN; UPDATE sample SET body=upper(body)||'x' WHERE id%3=0;"
                                 "DELETE FROM sample WHERE id%7=0; INSERT INTO sample(code, body)"
                                 " SELECT code||'n', body FROM sample WHERE id<100; COMMIT;"),
                  SQLITE_OK);
        after = SampleDigest(db.get());
    }
    ASSERT_GT(snapshots.count, 20);
    int atBefore = 0, atAfter = 0;
    for (int i = 0; i < snapshots.count; ++i) {
        SCOPED_TRACE("cut after write " + std::to_string(i));
        Db db = OpenPackage((snapshots.folder / ("cut" + std::to_string(i) + ".db3")).string(), "secret");
        ASSERT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
        const std::string digest = SampleDigest(db.get());
        atBefore += digest == before;
        atAfter += digest == after;
        EXPECT_TRUE(digest == before || digest == after) << digest;
    }
    EXPECT_GT(atBefore, 0);
    EXPECT_EQ(atAfter, 1) << "only the journal's deletion commits";
}

} // namespace
