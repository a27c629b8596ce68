// A byte changed in a record of the journal a crash left beside a package: the record's tag fails, so the
// page it holds is never played back into the package, whatever else the opener does with the journal.
// The changed byte lies where SQLite's own journal checksum does not look (it samples one byte in 200), so
// only the tag can stop it.
#include "CipherTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace ciphertest;

constexpr std::size_t kPageSize = 4096;
// The content byte changed in a record, counted from the start of the page: the checksum adds up the bytes
// at kPageSize - 200, kPageSize - 400, ..., so it never sees this one.
constexpr std::size_t kChangedByte = 1000;
static_assert((kPageSize - kChangedByte) % 200 != 0);

std::uint32_t BigEndian32(const std::vector<std::uint8_t> &bytes, std::size_t at)
{
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) | (std::uint32_t{bytes[at + 2]} << 8)
           | bytes[at + 3];
}

std::vector<std::uint8_t> StoredPage(const std::string &path, std::uint32_t number)
{
    const auto bytes = ReadFileBytes(path);
    const auto start = bytes.begin() + static_cast<std::ptrdiff_t>((number - 1) * kPageSize);
    return {start, start + static_cast<std::ptrdiff_t>(kPageSize)};
}

TEST(TamperedJournal, ARecordThatFailsItsTagIsNeverPlayedIntoThePackage)
{
    TempDir dir;
    const std::string source = dir.File("source.db3");
    const std::string crashed = dir.File("crashed.db3");
    {
        Db db = OpenPackage(source, "secret");
        FillSampleRows(db.get(), 3000);
        // A small cache has the engine sync the journal and write changed pages into the file before the
        // commit: the journal's header then counts its synced records. The files as they stand then are
        // what a power cut leaves.
        ASSERT_EQ(Exec(db.get(), "PRAGMA cache_size=5; BEGIN; UPDATE sample SET body=upper(hex(randomblob(60)));"),
                  SQLITE_OK);
        std::filesystem::copy_file(source, crashed);
        std::filesystem::copy_file(source + "-journal", crashed + "-journal");
        ASSERT_EQ(Exec(db.get(), "ROLLBACK"), SQLITE_OK);
    }
    const auto package = ReadFileBytes(crashed);
    const auto journal = ReadFileBytes(crashed + "-journal");
    ASSERT_GE(BigEndian32(journal, 8), 3u) << "synced records";
    ASSERT_EQ(BigEndian32(journal, 24), kPageSize);
    const std::size_t firstRecord = BigEndian32(journal, 20); // the header fills one sector

    for (const std::size_t record : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "record " << record + 1);
        const std::size_t at = firstRecord + record * (kPageSize + 8);
        auto damaged = journal;
        damaged[at + 4 + 16 + kChangedByte] ^= 0x01; // past the page number and the envelope's nonce
        WriteFileBytes(crashed, package);
        WriteFileBytes(crashed + "-journal", damaged);
        const std::uint32_t number = BigEndian32(damaged, at);
        const auto before = StoredPage(crashed, number);
        {
            Db db = OpenPackage(crashed, "secret");
            Exec(db.get(), "SELECT count(*) FROM sample");
        }
        EXPECT_TRUE(StoredPage(crashed, number) == before) << "page " << number << " was played back";
    }
}

} // namespace
