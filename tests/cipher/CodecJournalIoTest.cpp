// The journal records of a change cost no I/O of their own: the codec issues no read of the database file
// while the engine journals, and an I/O error the engine meets during a change surfaces as the change's
// error, never as success. A VFS registered as the default before the shim is created sits below it, counts
// the page reads of database files and fails the one it is told to.
#include "CipherTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <new>

namespace {

using namespace ciphertest;

std::atomic<long> gDatabasePageReads{0};
std::atomic<long> gFailReadAt{-1}; // the number of the page read to fail, counted from 1; -1: none
std::atomic<bool> gFailed{false};

sqlite3_vfs gFaulty{};
sqlite3_vfs *gDefault = nullptr;

struct FaultyFile
{
    sqlite3_file base;
    sqlite3_file *real;
    bool database;
};

sqlite3_file *Real(sqlite3_file *file)
{
    return reinterpret_cast<FaultyFile *>(file)->real;
}

int Read(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    if (reinterpret_cast<FaultyFile *>(file)->database && amount >= 512) {
        const long n = ++gDatabasePageReads;
        if (n == gFailReadAt) {
            gFailed = true;
            return SQLITE_IOERR_READ;
        }
    }
    return Real(file)->pMethods->xRead(Real(file), buffer, amount, offset);
}

// Every other method goes straight to the file below.
int Close(sqlite3_file *f)
{
    return Real(f)->pMethods->xClose(Real(f));
}
int Write(sqlite3_file *f, const void *b, int n, sqlite3_int64 o)
{
    return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int Truncate(sqlite3_file *f, sqlite3_int64 s)
{
    return Real(f)->pMethods->xTruncate(Real(f), s);
}
int Sync(sqlite3_file *f, int flags)
{
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file *f, sqlite3_int64 *s)
{
    return Real(f)->pMethods->xFileSize(Real(f), s);
}
int Lock(sqlite3_file *f, int l)
{
    return Real(f)->pMethods->xLock(Real(f), l);
}
int Unlock(sqlite3_file *f, int l)
{
    return Real(f)->pMethods->xUnlock(Real(f), l);
}
int CheckReservedLock(sqlite3_file *f, int *r)
{
    return Real(f)->pMethods->xCheckReservedLock(Real(f), r);
}
int FileControl(sqlite3_file *f, int op, void *arg)
{
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file *f)
{
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file *f)
{
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}

const sqlite3_io_methods gFaultyMethods = {
    .iVersion = 1,
    .xClose = Close,
    .xRead = Read,
    .xWrite = Write,
    .xTruncate = Truncate,
    .xSync = Sync,
    .xFileSize = FileSize,
    .xLock = Lock,
    .xUnlock = Unlock,
    .xCheckReservedLock = CheckReservedLock,
    .xFileControl = FileControl,
    .xSectorSize = SectorSize,
    .xDeviceCharacteristics = DeviceCharacteristics,
    .xShmMap = nullptr,
    .xShmLock = nullptr,
    .xShmBarrier = nullptr,
    .xShmUnmap = nullptr,
    .xFetch = nullptr,
    .xUnfetch = nullptr,
};

int Open(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *self = new (file) FaultyFile{};
    self->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + (sizeof(FaultyFile) + 7) / 8 * 8);
    self->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = gDefault->xOpen(gDefault, name, self->real, flags, outFlags);
    file->pMethods = rc == SQLITE_OK ? &gFaultyMethods : nullptr;
    return rc;
}

// Registered before main, so the shim (created on first use) stacks on top of it.
const bool gRegistered = [] {
    sqlite3_initialize();
    gDefault = sqlite3_vfs_find(nullptr);
    gFaulty = *gDefault;
    gFaulty.iVersion = 1; // no system-call overrides: every file of it has the methods above
    gFaulty.zName = "faulty";
    gFaulty.szOsFile = static_cast<int>((sizeof(FaultyFile) + 7) / 8 * 8) + gDefault->szOsFile;
    gFaulty.xOpen = Open;
    return sqlite3_vfs_register(&gFaulty, 1) == SQLITE_OK;
}();

constexpr int kRows = 2000;
constexpr const char *kChange = "BEGIN; UPDATE sample SET body=printf('%0120d', id*31); COMMIT;";

class JournalIo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gRegistered);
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
    const long reads = gDatabasePageReads;
    ASSERT_EQ(Exec(db.get(), "UPDATE sample SET body=printf('%0120d', id*31); COMMIT;"), SQLITE_OK);
    EXPECT_EQ(gDatabasePageReads - reads, 0);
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
        gFailed = false;
        gFailReadAt = gDatabasePageReads + at;
        const int rc = Exec(db.get(), kChange);
        gFailReadAt = -1;
        if (!gFailed) {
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
