// Journal records that the codec takes from the file as stored instead of encrypting the page again: a
// crash in the middle of a change still plays back to the committed rows, also when a stored page was
// altered on disk after the engine had read it (the record must then be encrypted afresh).
#include "CipherTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

using namespace ciphertest;

constexpr int kRows = 3000;

// Rows that still hold what FillSampleRows wrote.
std::string UnchangedRows(sqlite3 *db)
{
    return Scalar(db, "SELECT count(*) FROM sample WHERE body=printf('%0120d', id*7919)");
}

void CopyCrash(const std::string &path, const std::string &crashed)
{
    std::filesystem::copy_file(path, crashed, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(path + "-journal", crashed + "-journal",
                               std::filesystem::copy_options::overwrite_existing);
}

// Opens the crashed copy (its journal is played back) and checks it holds the committed rows.
void ExpectCommittedRows(const std::string &crashed)
{
    Db db = OpenPackage(crashed, "secret");
    EXPECT_EQ(UnchangedRows(db.get()), std::to_string(kRows));
    EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
    EXPECT_FALSE(std::filesystem::exists(crashed + "-journal"));
}

class JournalFromStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path_ = dir_.File("source.db3");
        Db db = OpenPackage(path_, "secret");
        FillSampleRows(db.get(), kRows);
    }

    TempDir dir_;
    std::string path_;
};

TEST_F(JournalFromStore, ACrashMidChangePlaysBackRecordsTakenFromTheFile)
{
    const std::string crashed = dir_.File("ZELM.DB3");
    const std::uint64_t before = CodecGetCounts().journalRecordsFromStore;
    {
        Db db = OpenPackage(path_, "secret");
        // A small cache: changed pages reach the file before the commit, as in a crash mid-change.
        ASSERT_EQ(Exec(db.get(), "PRAGMA cache_size=5; BEGIN; PRAGMA user_version=7;"
                                 "UPDATE sample SET body=upper(hex(randomblob(60)));"),
                  SQLITE_OK);
        EXPECT_GT(CodecGetCounts().journalRecordsFromStore - before, 50u);
        CopyCrash(path_, crashed);
        ASSERT_EQ(Exec(db.get(), "ROLLBACK"), SQLITE_OK);
    }
    ExpectCommittedRows(crashed);
}

TEST_F(JournalFromStore, APageAlteredOnDiskAfterItWasReadIsJournaledFromTheEngine)
{
    const std::string crashed = dir_.File("ZELM.DB3");
    Db db = OpenPackage(path_, "secret");
    ASSERT_EQ(Exec(db.get(), "PRAGMA synchronous=OFF; BEGIN IMMEDIATE;"), SQLITE_OK);
    // Every page read (and noted) under the write lock, then one leaf's tag altered behind the engine.
    ASSERT_EQ(UnchangedRows(db.get()), std::to_string(kRows));
    const int page = std::stoi(
        Scalar(db.get(), "SELECT pageno FROM dbstat WHERE name='sample' AND pagetype='leaf' LIMIT 1 OFFSET 10"));
    const int pageSize = std::stoi(Scalar(db.get(), "PRAGMA page_size"));
    {
        std::FILE *file = std::fopen(path_.c_str(), "r+b");
        ASSERT_NE(file, nullptr);
        const long at = static_cast<long>(page) * pageSize - 1; // the last byte of the page: its tag
        std::fseek(file, at, SEEK_SET);
        const int byte = std::fgetc(file);
        std::fseek(file, at, SEEK_SET);
        std::fputc(byte ^ 0x5a, file);
        std::fclose(file);
    }
    const std::uint64_t before = CodecGetCounts().journalRecordsFromStore;
    ASSERT_EQ(Exec(db.get(), "UPDATE sample SET body=upper(hex(randomblob(60)));"), SQLITE_OK);
    EXPECT_GT(CodecGetCounts().journalRecordsFromStore - before, 50u);
    CopyCrash(path_, crashed);
    ASSERT_EQ(Exec(db.get(), "ROLLBACK"), SQLITE_OK);
    db.reset();
    // The altered page comes back whole from its record; a record copied from the file would have carried
    // the altered tag, ended playback there and left the change half undone.
    ExpectCommittedRows(crashed);
}

} // namespace
