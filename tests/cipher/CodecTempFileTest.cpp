// A keyed connection writes no plaintext temporary file: temporary tables, sort runs, statement journals
// and VACUUM's copy all stay in memory. The fault layer under the codec sees every file the codec opens.
#include "CipherTestSupport.h"
#include "common/FaultVfs.h"

#include <gtest/gtest.h>

namespace {

using namespace ciphertest;
using testvfs::FaultVfs;
using testvfs::Op;

bool IsTemporary(const testvfs::Call &call)
{
    constexpr int temporary =
        SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL | SQLITE_OPEN_TRANSIENT_DB;
    return (call.openFlags & temporary) != 0;
}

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

// The temporary files opened below the codec while the work runs on a fresh package.
long TemporaryOpens(const std::string &path, const char *password)
{
    FaultVfs vfs(CodecVfsName());
    Db db = OpenPackage(path, password);
    FillSampleRows(db.get(), 5000);
    WorkNeedingTemporaries(db.get());
    EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
    return vfs.Count(Op::Open, IsTemporary);
}

TEST(CodecTemporaries, KeyedConnectionKeepsEveryTemporaryInMemory)
{
    TempDir dir;
    EXPECT_GT(TemporaryOpens(dir.File("plain.db"), nullptr), 0) << "the layer sees an unkeyed connection's temporaries";
    EXPECT_EQ(TemporaryOpens(dir.File("ZELM.DB3"), "secret"), 0);
}

} // namespace
