// A journal left by a crash, met where it is easy to get wrong: beside a file attached to a keyed
// connection, and damaged inside the records its header counts as synced.
#include "CipherTestSupport.h"
#include "common/DamagedJournal.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace ciphertest;
using journaldamage::Damage;

std::string Text(const std::vector<std::uint8_t> &bytes)
{
    return {bytes.begin(), bytes.end()};
}

class CrashedPackage : public ::testing::Test
{
protected:
    // A package of 3,000 rows, and beside it at `crashed` the state a crash leaves in the middle of a
    // change of every row: the file half written, the journal (synced several times) beside it.
    void SetUp() override
    {
        const std::string path = dir_.File("source.db3");
        Db db = OpenPackage(path, "secret");
        FillSampleRows(db.get(), 3000);
        before_ = SampleDigest(db.get());
        ASSERT_EQ(Exec(db.get(), "PRAGMA cache_size=5; BEGIN; PRAGMA user_version=7;"
                                 "UPDATE sample SET body=upper(hex(randomblob(60)));"),
                  SQLITE_OK);
        std::filesystem::copy_file(path, crashed_);
        std::filesystem::copy_file(path + "-journal", crashed_ + "-journal");
        ASSERT_EQ(Exec(db.get(), "ROLLBACK"), SQLITE_OK);
        // Several segments, each with its own count.
        const std::string journal = Text(ReadFileBytes(crashed_ + "-journal"));
        ASSERT_GT(journaldamage::CountedRecords(journal), journaldamage::BigEndian32(journal, 8));
        ASSERT_GE(journaldamage::BigEndian32(journal, 8), 3u);
    }

    TempDir dir_;
    const std::string crashed_ = dir_.File("ZELM.DB3");
    std::string before_;
};

TEST_F(CrashedPackage, AttachedToAKeyedConnectionItIsRolledBackUnderTheKey)
{
    Db db = OpenPackage(dir_.File("main.db3"), "secret");
    ASSERT_EQ(Exec(db.get(), "CREATE TABLE t(v)"), SQLITE_OK);
    ASSERT_EQ(Exec(db.get(), "ATTACH '" + crashed_ + "' AS aux"), SQLITE_OK) << sqlite3_errmsg(db.get());
    EXPECT_EQ(Scalar(db.get(), "SELECT count(*) || ':' || total(length(body)) || ':' || total(id) || ':' ||"
                               " min(code) || ':' || max(code) FROM aux.sample"),
              before_);
    EXPECT_EQ(Scalar(db.get(), "PRAGMA aux.integrity_check"), "ok");
    EXPECT_EQ(Scalar(db.get(), "PRAGMA aux.user_version"), "0");
    EXPECT_FALSE(std::filesystem::exists(crashed_ + "-journal"));
    ASSERT_EQ(Exec(db.get(), "DETACH aux"), SQLITE_OK);

    Db again = OpenPackage(crashed_, "secret");
    EXPECT_EQ(SampleDigest(again.get()), before_);
}

// A record the header counts was synced before the header was: a crash cannot have torn it, so one that
// is missing or fails its seal is damage, and the package and the journal are left for whoever can mend
// them. The engine would take it for the journal's end and play back only the records before it. A record
// that no header counts yet is the crash's own torn write and ends playback as before.
TEST_F(CrashedPackage, DamageInsideTheCountedRecordsLeavesPackageAndJournalByteForByte)
{
    const std::string journal = Text(ReadFileBytes(crashed_ + "-journal"));
    const std::string package = Text(ReadFileBytes(crashed_));
    const std::uint32_t last = journaldamage::CountedRecords(journal) - 1;
    const struct
    {
        Damage damage;
        std::uint32_t record; // counted over all segments
    } cases[] = {
        {Damage::CutInsideCountedRecord, 1},        {Damage::FlippedByteInCountedRecord, 2},
        {Damage::FlippedByteInCountedRecord, last}, {Damage::CutInsideCountedRecord, last},
        {Damage::FlippedByteAfterCount, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(journaldamage::Name(c.damage)) + ", record " + std::to_string(c.record + 1));
        const std::string damaged = journaldamage::Damaged(journal, c.damage, c.record);
        WriteFileBytes(crashed_, {package.begin(), package.end()});
        WriteFileBytes(crashed_ + "-journal", {damaged.begin(), damaged.end()});
        Db db = OpenPackage(crashed_, "secret");
        if (c.damage == Damage::FlippedByteAfterCount) {
            EXPECT_EQ(SampleDigest(db.get()), before_);
            EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
            continue;
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_NE(Exec(db.get(), "SELECT count(*) FROM sample"), SQLITE_OK);
            EXPECT_EQ(LastCodecError(db.get()).code, 1603);
            EXPECT_EQ(LastCodecError(db.get()).text, "Cipher: Invalid password is specified or DB is corrupted");
        }
        db.reset();
        EXPECT_TRUE(Text(ReadFileBytes(crashed_)) == package) << "the package changed";
        EXPECT_TRUE(Text(ReadFileBytes(crashed_ + "-journal")) == damaged) << "the journal changed";
    }
}

} // namespace
