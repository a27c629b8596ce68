// The journal records of a change cost no I/O of their own: the codec issues no read of the database file
// while the engine journals, and an I/O error the engine meets during a change surfaces as the change's
// error, never as success. The fault layer under the shim counts the page reads of database files and fails
// the one it is told to.
#include "CipherTestSupport.h"
#include "common/FaultVfs.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace ciphertest;
using testvfs::Call;
using testvfs::Op;

bool IsDatabasePage(const Call &call)
{
    return call.IsMainDb() && call.amount >= 512;
}

constexpr int kRows = 2000;
constexpr const char *kChange = "BEGIN; UPDATE sample SET body=printf('%0120d', id*31); COMMIT;";

class JournalIo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source_ = dir_.File("source.db3");
        Db db = OpenPackage(source_, "secret");
        FillSampleRows(db.get(), kRows);
        before_ = SampleDigest(db.get());
        ASSERT_EQ(Exec(db.get(), kChange), SQLITE_OK);
        after_ = SampleDigest(db.get());
        db.reset();
        // The source holds the rows before the change again.
        std::filesystem::remove(source_);
        Db fresh = OpenPackage(source_, "secret");
        FillSampleRows(fresh.get(), kRows);
    }

    long DatabasePageReads() const { return vfs_.Count(Op::Read, IsDatabasePage); }

    testvfs::FaultVfs vfs_{CodecVfsName()};
    TempDir dir_;
    std::string source_;
    std::string before_;
    std::string after_;
};

TEST_F(JournalIo, JournalingPagesTheEngineHoldsReadsNothingFromTheFile)
{
    Db db = OpenPackage(source_, "secret");
    ASSERT_EQ(Exec(db.get(), "PRAGMA cache_size=-20000; BEGIN IMMEDIATE;"), SQLITE_OK);
    ASSERT_EQ(SampleDigest(db.get()), before_); // every page now in the engine's cache
    const long reads = DatabasePageReads();
    ASSERT_EQ(Exec(db.get(), "UPDATE sample SET body=printf('%0120d', id*31); COMMIT;"), SQLITE_OK);
    EXPECT_EQ(DatabasePageReads() - reads, 0);
    EXPECT_EQ(SampleDigest(db.get()), after_);
}

// Fails the 1st, 2nd, ... page read of the database file during a change with a small cache, until a run
// meets no failure: a change that met one must fail, and the file must then hold the rows before or after.
TEST_F(JournalIo, AReadErrorDuringAChangeIsTheChangesErrorAndLosesNothing)
{
    const std::string path = dir_.File("ZELM.DB3");
    int failedRuns = 0;
    for (long at = 1; at < 1000; ++at) {
        SCOPED_TRACE(at);
        std::filesystem::copy_file(source_, path, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(path + "-journal");
        Db db = OpenPackage(path, "secret");
        ASSERT_EQ(Exec(db.get(), "PRAGMA cache_size=10"), SQLITE_OK);
        vfs_.FailNth(Op::Read, at, SQLITE_IOERR_READ, IsDatabasePage);
        const int rc = Exec(db.get(), kChange);
        const bool failed = vfs_.Fired();
        vfs_.Disarm();
        if (!failed) {
            EXPECT_EQ(rc, SQLITE_OK);
            break;
        }
        ++failedRuns;
        EXPECT_NE(rc, SQLITE_OK) << "a read failed, yet the change reported success";
        Exec(db.get(), "ROLLBACK");
        db.reset();
        Db again = OpenPackage(path, "secret");
        const std::string rows = SampleDigest(again.get());
        EXPECT_TRUE(rows == before_ || rows == after_) << rows;
        EXPECT_EQ(Scalar(again.get(), "PRAGMA integrity_check"), "ok");
    }
    EXPECT_GT(failedRuns, 20);
}

} // namespace
