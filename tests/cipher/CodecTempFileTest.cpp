// A keyed connection writes no plaintext temporary file: temporary tables, sort runs, statement journals
// and VACUUM's copy all stay in memory. A counting VFS registered as the default before the shim is
// created sees every file the shim opens below it.
#include "CipherTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace ciphertest;

std::atomic<int> gTemporaryOpens{0};
sqlite3_vfs gCounting{};
sqlite3_vfs *gDefault = nullptr;

int CountingOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    constexpr int temporary =
        SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL | SQLITE_OPEN_TRANSIENT_DB;
    if (flags & temporary)
        ++gTemporaryOpens;
    return gDefault->xOpen(gDefault, name, file, flags, outFlags);
}

// Registered before main, so the shim (created on first use) stacks on top of it.
const bool gRegistered = [] {
    sqlite3_initialize();
    gDefault = sqlite3_vfs_find(nullptr);
    gCounting = *gDefault;
    gCounting.zName = "counting";
    gCounting.xOpen = CountingOpen;
    return sqlite3_vfs_register(&gCounting, 1) == SQLITE_OK;
}();

// Work that needs temporary storage of every kind, with a cache too small to hold it.
void WorkNeedingTemporaries(sqlite3 *db)
{
    ASSERT_EQ(Exec(db, "PRAGMA cache_size=5;"
                       "CREATE TEMP TABLE scratch AS SELECT * FROM sample;"
                       "CREATE TABLE sorted AS SELECT body FROM sample ORDER BY random();"
                       "CREATE INDEX sample_body ON sample(body);"
                       "CREATE TABLE uniq(x UNIQUE);"
                       "BEGIN; INSERT INTO uniq SELECT id FROM sample WHERE id<=2000;"),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    // A statement that fails after writing thousands of rows is undone from its statement journal.
    EXPECT_EQ(Exec(db, "INSERT INTO uniq SELECT id FROM sample WHERE id>2000 UNION ALL SELECT 1"), SQLITE_CONSTRAINT);
    ASSERT_EQ(Exec(db, "COMMIT"), SQLITE_OK);
    EXPECT_EQ(Scalar(db, "SELECT count(*) FROM uniq"), "2000");
    ASSERT_EQ(Exec(db, "VACUUM"), SQLITE_OK) << sqlite3_errmsg(db);
}

TEST(CodecTemporaries, KeyedConnectionKeepsEveryTemporaryInMemory)
{
    ASSERT_TRUE(gRegistered);
    TempDir dir;
    {
        Db db = OpenPackage(dir.File("plain.db"), nullptr);
        FillSampleRows(db.get(), 5000);
        const int before = gTemporaryOpens;
        WorkNeedingTemporaries(db.get());
        EXPECT_GT(gTemporaryOpens - before, 0) << "the probe sees temporary files of an unkeyed connection";
    }
    Db db = OpenPackage(dir.File("ZELM.DB3"), "secret");
    FillSampleRows(db.get(), 5000);
    const int before = gTemporaryOpens;
    WorkNeedingTemporaries(db.get());
    EXPECT_EQ(gTemporaryOpens - before, 0);
    EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
}

} // namespace
