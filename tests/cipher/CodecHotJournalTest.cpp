// A rollback journal that a crash left beside a package: only the key it was written under may play it
// back; any other opener leaves package and journal as they are.
#include "CipherTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace ciphertest;

class HotJournal : public ::testing::Test
{
protected:
    // A package of `rows` rows and the digest of its committed state; pageSize 0 keeps the default.
    std::string MakePackage(const std::string &name, int rows, std::string &digest, const char *key = "secret",
                            int pageSize = 0)
    {
        const std::string path = dir_.File(name);
        Db db = OpenPackage(path, key);
        if (pageSize != 0) {
            EXPECT_EQ(Exec(db.get(), "PRAGMA page_size=" + std::to_string(pageSize)), SQLITE_OK);
        }
        FillSampleRows(db.get(), rows);
        digest = SampleDigest(db.get());
        return path;
    }

    // The state a crash leaves in the middle of a large change of `path`, copied to `crashed`: the file
    // half written, the journal beside it. extraSql runs first (pragmas of the writer).
    void LeaveCrash(const std::string &path, const std::string &crashed, const std::string &extraSql = "",
                    const char *key = "secret")
    {
        Db db = OpenPackage(path, key);
        // A small cache makes the engine write changed pages into the file before the commit; the header
        // change puts page 1 into the journal, as every commit does.
        ASSERT_EQ(Exec(db.get(), extraSql
                                     + "PRAGMA cache_size=5; BEGIN; PRAGMA user_version=7;"
                                       "UPDATE sample SET body=upper(hex(randomblob(60)));"),
                  SQLITE_OK);
        ASSERT_TRUE(std::filesystem::exists(path + "-journal"));
        std::filesystem::copy_file(path, crashed, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(path + "-journal", crashed + "-journal",
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(Exec(db.get(), "ROLLBACK"), SQLITE_OK);
    }

    TempDir dir_;
};

TEST_F(HotJournal, AnotherKeyModeOrNoKeyNeverPlaysBackNorDeletesIt)
{
    std::string before;
    const std::string path = MakePackage("source.db3", 3000, before);
    const std::string crashed = dir_.File("ZELM.DB3");
    LeaveCrash(path, crashed);
    const auto package = ReadFileBytes(crashed);
    const auto journal = ReadFileBytes(crashed + "-journal");

    const char *const openers[] = {"wrong", "aes-ctr-256:secret", "aes-ecb-256:secret", "aes-128:secret", nullptr};
    for (const char *key : openers) {
        SCOPED_TRACE(key ? key : "no key");
        {
            Db db = OpenPackage(crashed, key);
            EXPECT_NE(Exec(db.get(), "SELECT count(*) FROM sample"), SQLITE_OK);
            EXPECT_EQ(LastCodecError(db.get()).code, 1603);
            EXPECT_EQ(LastCodecError(db.get()).text, "Cipher: Invalid password is specified or DB is corrupted");
        }
        EXPECT_EQ(ReadFileBytes(crashed + "-journal"), journal);
        EXPECT_EQ(ReadFileBytes(crashed), package);
    }
    Db db = OpenPackage(crashed, "secret");
    EXPECT_EQ(SampleDigest(db.get()), before);
    EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
    EXPECT_FALSE(std::filesystem::exists(crashed + "-journal"));
}

TEST_F(HotJournal, AJournalOfAnotherPackageLeavesThePackageUntouchedAndIsNamed)
{
    std::string oldDigest;
    const std::string old = MakePackage("old.db3", 6000, oldDigest);
    const std::string package = dir_.File("ZELM.DB3");
    LeaveCrash(old, package);
    // The member copies a fresh, smaller package over the crashed one; the old journal stays.
    std::string freshDigest;
    const std::string fresh = MakePackage("fresh.db3", 500, freshDigest);
    std::filesystem::copy_file(fresh, package, std::filesystem::copy_options::overwrite_existing);
    const auto freshBytes = ReadFileBytes(package);
    const auto journal = ReadFileBytes(package + "-journal");
    for (int attempt = 0; attempt < 2; ++attempt) {
        Db db = OpenPackage(package, "secret");
        EXPECT_NE(Exec(db.get(), "SELECT count(*) FROM sample"), SQLITE_OK);
        const CodecError error = LastCodecError(db.get());
        EXPECT_EQ(error.code, 1605);
        EXPECT_EQ(error.text, "Cipher: the journal " + package + "-journal does not belong to this database");
        EXPECT_EQ(ReadFileBytes(package), freshBytes) << "no playback, no growth";
        EXPECT_EQ(ReadFileBytes(package + "-journal"), journal);
    }
    // Once the stale journal is moved away the fresh package opens as it was copied.
    std::filesystem::rename(package + "-journal", dir_.File("stale-journal"));
    Db db = OpenPackage(package, "secret");
    EXPECT_EQ(SampleDigest(db.get()), freshDigest);
}

TEST_F(HotJournal, ATornLastRecordEndsPlaybackAsSQLitesChecksumDoes)
{
    std::string before;
    const std::string path = MakePackage("source.db3", 3000, before);
    const std::string crashed = dir_.File("ZELM.DB3");
    // Without syncs the journal counts its records by its size, so a torn record at its end is read.
    LeaveCrash(path, crashed, "PRAGMA synchronous=OFF;");
    auto journal = ReadFileBytes(crashed + "-journal");
    const std::size_t record = 4096 + 8;
    std::vector<std::uint8_t> torn(record, 0x5a);
    torn[0] = 0; // page number 2
    torn[1] = 0;
    torn[2] = 0;
    torn[3] = 2;
    journal.insert(journal.end(), torn.begin(), torn.end());
    WriteFileBytes(crashed + "-journal", journal);

    Db db = OpenPackage(crashed, "secret");
    EXPECT_EQ(SampleDigest(db.get()), before);
    EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
    EXPECT_FALSE(std::filesystem::exists(crashed + "-journal"));
}

class HotJournalTornFirstSector : public HotJournal, public ::testing::WithParamInterface<KeyAndPageSize>
{
};

// A torn write of page 1 leaves its first sector, salt and page size included, as garbage. The engine
// plays the journal back and then reads page 1 at its default size to learn the real one: the first open
// works, at every page size and in every mode.
TEST_P(HotJournalTornFirstSector, TheFirstOpenPlaysTheJournalBack)
{
    const KeyAndPageSize &c = GetParam();
    std::string before;
    const std::string path = MakePackage("source.db3", 3000, before, c.key, c.pageSize);
    const std::string crashed = dir_.File("ZELM.DB3");
    LeaveCrash(path, crashed, "", c.key);
    auto package = ReadFileBytes(crashed);
    for (std::size_t i = 0; i < 512; ++i)
        package[i] = static_cast<std::uint8_t>(i * 151 + 7);
    WriteFileBytes(crashed, package);

    Db db = OpenPackage(crashed, c.key);
    EXPECT_EQ(SampleDigest(db.get()), before) << LastCodecError(db.get()).text;
    EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Scalar(db.get(), "PRAGMA page_size"), std::to_string(c.pageSize));
    EXPECT_FALSE(std::filesystem::exists(crashed + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(
    PageSizesAndModes, HotJournalTornFirstSector,
    ::testing::Values(KeyAndPageSize{"secret", 512}, KeyAndPageSize{"secret", 1024}, KeyAndPageSize{"secret", 4096},
                      KeyAndPageSize{"secret", 8192}, KeyAndPageSize{"secret", 16384}, KeyAndPageSize{"secret", 65536},
                      KeyAndPageSize{"aes-ctr-256:secret", 512}, KeyAndPageSize{"aes-ctr-256:secret", 1024},
                      KeyAndPageSize{"aes-ctr-256:secret", 4096}, KeyAndPageSize{"aes-ctr-256:secret", 8192},
                      KeyAndPageSize{"aes-ctr-256:secret", 16384}, KeyAndPageSize{"aes-ctr-256:secret", 65536}));

} // namespace
