// The engine's own ways of reaching a keyed file: two connections on a new file, holes it never wrote,
// a backup into it, and files attached to it.
#include "CipherTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace ciphertest;

class EngineUse : public ::testing::Test
{
protected:
    TempDir dir_;
};

TEST_F(EngineUse, TwoConnectionsKeyingTheSameEmptyFileShareTheSaltTheFirstWriterStores)
{
    const std::string path = dir_.File("ZELM.DB3");
    Db first = OpenPackage(path, "secret");
    Db second = OpenPackage(path, "secret");
    // Both were keyed while the file was empty; the second reads what the first stored, and writes.
    ASSERT_EQ(Exec(first.get(), "CREATE TABLE t(v); INSERT INTO t VALUES(1)"), SQLITE_OK);
    EXPECT_EQ(Scalar(second.get(), "SELECT count(*) FROM t"), "1");
    EXPECT_EQ(Exec(second.get(), "INSERT INTO t VALUES(2)"), SQLITE_OK);
    EXPECT_EQ(Scalar(first.get(), "SELECT sum(v) FROM t"), "3");
    Db third = OpenPackage(path, "secret");
    EXPECT_EQ(Scalar(third.get(), "SELECT sum(v) FROM t"), "3");
}

TEST_F(EngineUse, AFirstTransactionLargerThanTheCacheKeepsTheSaltItWritesWith)
{
    // The engine writes later pages before page 1, leaving zeros where the salt will go.
    const std::string path = dir_.File("ZELM.DB3");
    std::string digest;
    {
        Db db = OpenPackage(path, "secret");
        ASSERT_EQ(Exec(db.get(), "PRAGMA cache_size=10; BEGIN"), SQLITE_OK);
        FillSampleRows(db.get(), 3000);
        ASSERT_EQ(Scalar(db.get(), "SELECT count(*) FROM sample"), "3000");
        ASSERT_EQ(Exec(db.get(), "COMMIT"), SQLITE_OK);
        digest = SampleDigest(db.get());
    }
    Db db = OpenPackage(path, "secret");
    EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(SampleDigest(db.get()), digest);
}

TEST_F(EngineUse, AStoredPageOfZerosIsAZeroPageAndAnyOtherBadPageIsRefused)
{
    const std::string path = dir_.File("ZELM.DB3");
    Db db = OpenPackage(path, "secret");
    FillSampleRows(db.get(), 200);
    sqlite3_file *file = nullptr;
    ASSERT_EQ(sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_FILE_POINTER, &file), SQLITE_OK);
    auto bytes = ReadFileBytes(path);
    const std::size_t hole = bytes.size();
    bytes.resize(hole + 2 * 4096, 0);
    bytes[hole + 4096 + 100] = 1; // the second page: zeros but for one byte
    WriteFileBytes(path, bytes);

    std::vector<std::uint8_t> page(4096, 0xee);
    EXPECT_EQ(file->pMethods->xRead(file, page.data(), 4096, static_cast<sqlite3_int64>(hole)), SQLITE_OK);
    EXPECT_EQ(page, std::vector<std::uint8_t>(4096, 0));
    EXPECT_EQ(file->pMethods->xRead(file, page.data(), 4096, static_cast<sqlite3_int64>(hole + 4096)),
              SQLITE_IOERR_DATA);
}

TEST_F(EngineUse, BackupFromAnOrdinaryFileIntoAKeyedOneFailsCleanly)
{
    const std::string plain = dir_.File("plain.db");
    {
        Db db = OpenPlain(plain);
        FillSampleRows(db.get(), 300);
    }
    const std::string path = dir_.File("ZELM.DB3");
    std::string digest;
    {
        Db db = OpenPackage(path, "secret");
        FillSampleRows(db.get(), 50);
        digest = SampleDigest(db.get());
    }
    {
        Db source = OpenPlain(plain);
        Db target = OpenPackage(path, "secret");
        sqlite3_backup *backup = sqlite3_backup_init(target.get(), "main", source.get(), "main");
        ASSERT_NE(backup, nullptr);
        const int step = sqlite3_backup_step(backup, -1);
        const int finish = sqlite3_backup_finish(backup);
        EXPECT_NE(step, SQLITE_DONE);
        EXPECT_NE(finish, SQLITE_OK);
    }
    Db db = OpenPackage(path, "secret");
    EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(SampleDigest(db.get()), digest) << "the keyed file keeps what it held";
}

TEST_F(EngineUse, AttachingAFileOrVacuumingIntoOneIsRefusedNeverWrittenPlain)
{
    const std::string path = dir_.File("ZELM.DB3");
    Db db = OpenPackage(path, "secret");
    FillSampleRows(db.get(), 100);
    const std::string attached = dir_.File("aux.db");
    const std::string into = dir_.File("copy.db");
    for (const std::string &sql : {"ATTACH '" + attached
                                       + "' AS aux; CREATE TABLE aux.t(v); INSERT INTO aux.t "
                                         "SELECT body FROM sample",
                                   "VACUUM INTO '" + into + "'"}) {
        SCOPED_TRACE(sql);
        EXPECT_NE(Exec(db.get(), sql), SQLITE_OK);
        EXPECT_EQ(LastCodecError(db.get()).text,
                  "Cipher: an encrypted database cannot attach a file or VACUUM INTO one: the file would not be "
                  "encrypted");
    }
    EXPECT_FALSE(std::filesystem::exists(attached) && std::filesystem::file_size(attached) > 0);
    EXPECT_FALSE(std::filesystem::exists(into) && std::filesystem::file_size(into) > 0);
    // Memory stays allowed, and so does VACUUM (its copy lives in memory).
    EXPECT_EQ(Exec(db.get(), "ATTACH ':memory:' AS m; CREATE TABLE m.t(v); DETACH m"), SQLITE_OK);
    EXPECT_EQ(Exec(db.get(), "VACUUM"), SQLITE_OK);
    EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
}

TEST_F(EngineUse, TheShimNamesItselfInFrontOfTheVfsBelowIt)
{
    Db db = OpenPackage(dir_.File("ZELM.DB3"), "secret");
    char *name = nullptr;
    ASSERT_EQ(sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_VFSNAME, &name), SQLITE_OK);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), std::string("mirdane-cipher/") + sqlite3_vfs_find(nullptr)->zName);
    sqlite3_free(name);
}

} // namespace
