// Journal records rebuilt from envelopes the codec already made or authenticated: the record must be the
// very envelope of the journaled plaintext under the read key, or the page is sealed anew. And the saving
// itself: a purge and VACUUM as the login runs them costs at most one envelope operation per page read from
// or written to the package.
#include "CipherTestSupport.h"
#include "cipher/KnownEnvelopes.h"
#include "cipher/PageCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

namespace {

using namespace ciphertest;

constexpr int kPageSize = 4096;
constexpr std::uint32_t kPage = 7;

// A keyed codec as the shim holds one, both slots under the same key.
struct KeyedCodec
{
    KeyedCodec()
    {
        codec.Salt.fill(0x5c);
        SetSlotKey(codec.ReadSlot, "secret", 6);
        SetSlotKey(codec.WriteSlot, "secret", 6);
    }
    PageCodec codec;
};

// A page as the engine holds it: content, then the reserve of zeros.
std::vector<std::uint8_t> EnginePage(unsigned seed)
{
    std::vector<std::uint8_t> page(kPageSize, 0);
    std::mt19937 random(seed);
    for (int i = 0; i < kPageSize - 32; ++i)
        page[i] = static_cast<std::uint8_t>(random());
    std::memcpy(page.data(), "SQLite format 3", 16);
    return page;
}

// The page sealed for the database file through the write slot, as the shim does, and noted.
std::vector<std::uint8_t> WriteThroughCodec(PageCodec &codec, const std::vector<std::uint8_t> &page,
                                            std::uint32_t number)
{
    const std::uint8_t *sealed = CodecEncodePage(codec, codec.WriteSlot, page.data(), kPageSize, number);
    EXPECT_NE(sealed, nullptr);
    std::vector<std::uint8_t> stored(sealed, sealed + kPageSize);
    cipher::NoteWrittenEnvelope(codec, number, page.data(), stored.data(), kPageSize);
    return stored;
}

std::vector<std::uint8_t> Record(PageCodec &codec, const std::vector<std::uint8_t> &page, std::uint32_t number)
{
    const std::uint8_t *record = cipher::JournalRecordFromNote(codec, page.data(), kPageSize, number);
    return record ? std::vector<std::uint8_t>(record, record + kPageSize) : std::vector<std::uint8_t>{};
}

TEST(JournalRecordFromNote, IsTheStoredEnvelopeOfTheSamePlaintextByteForByte)
{
    for (const std::uint32_t number : {1u, kPage}) {
        SCOPED_TRACE(number);
        KeyedCodec keyed;
        const std::vector<std::uint8_t> page = EnginePage(number);
        const std::vector<std::uint8_t> stored = WriteThroughCodec(keyed.codec, page, number);
        EXPECT_EQ(Record(keyed.codec, page, number), stored);

        // Read back through the read slot, noted from the read, rebuilt again: still the stored page.
        std::vector<std::uint8_t> read(kPageSize);
        std::memcpy(CodecPageBuffer(keyed.codec, kPageSize), stored.data(), kPageSize);
        ASSERT_TRUE(CodecDecodePage(keyed.codec, read.data(), kPageSize, number));
        cipher::ForgetEnvelopes(keyed.codec);
        cipher::NoteReadEnvelope(keyed.codec, number, stored.data(), read.data(), kPageSize);
        EXPECT_EQ(Record(keyed.codec, read, number), stored);
    }
}

// Whatever makes the noted envelope no longer the record of the journaled page: the page is sealed anew.
TEST(JournalRecordFromNote, IsRefusedWhenTheNoteDoesNotHoldExactlyThisPageUnderTheReadKey)
{
    struct Case
    {
        const char *what;
        std::function<void(PageCodec &, std::vector<std::uint8_t> &)> change;
        std::uint32_t journaled = kPage;
    };
    const Case cases[] = {
        {"one content byte differs", [](PageCodec &, std::vector<std::uint8_t> &p) { p[1000] ^= 1; }},
        {"the last content byte differs", [](PageCodec &, std::vector<std::uint8_t> &p) { p[kPageSize - 33] ^= 0x80; }},
        {"another page number", [](PageCodec &, std::vector<std::uint8_t> &) {}, kPage + 1},
        {"the read key changed",
         [](PageCodec &c, std::vector<std::uint8_t> &) {
             SetSlotKey(c.ReadSlot, "other", 5);
             SetSlotKey(c.WriteSlot, "other", 5);
         }},
        {"the same key set up again",
         [](PageCodec &c, std::vector<std::uint8_t> &) { SetSlotKey(c.ReadSlot, "secret", 6); }},
        {"the salt changed", [](PageCodec &c, std::vector<std::uint8_t> &) { c.Salt[3] ^= 1; }},
        {"the page was written under a new key since",
         [](PageCodec &c, std::vector<std::uint8_t> &p) {
             cipher::ForgetEnvelopes(c);
             SetSlotKey(c.WriteSlot, "new key", 7);
             WriteThroughCodec(c, p, kPage);
         }},
    };
    // The first page a codec notes gets its digest worked out on its own; later ones come out of the
    // envelope's pass. Both must tell the difference.
    for (const bool digestFromPass : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (digestFromPass ? ", digest from the pass" : ""));
            KeyedCodec keyed;
            if (digestFromPass)
                WriteThroughCodec(keyed.codec, EnginePage(41), kPage + 5);
            std::vector<std::uint8_t> page = EnginePage(42);
            WriteThroughCodec(keyed.codec, page, kPage);
            c.change(keyed.codec, page);
            EXPECT_TRUE(Record(keyed.codec, page, c.journaled).empty());
        }
    }
}

// --- through the engine ---

constexpr int kRows = 3000;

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

class JournalRecords : public ::testing::Test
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

TEST_F(JournalRecords, APurgeAndVacuumCostAtMostOneEnvelopePerPageReadOrWritten)
{
    Db db = OpenPackage(path_, "secret");
    ASSERT_EQ(Exec(db.get(), "PRAGMA journal_mode=DELETE; PRAGMA temp_store=MEMORY; PRAGMA secure_delete=OFF;"),
              SQLITE_OK);
    const CodecCounts before = CodecGetCounts();
    // As the login: every member row read first, then the purge in a transaction, then VACUUM. As in the
    // package, what stays is at the front of the file: VACUUM journals the pages it overwrites, and a page
    // the purge freed after changing it in memory was never written, so its record holds content the codec
    // never saw and is sealed anew.
    ASSERT_EQ(Scalar(db.get(), "SELECT count(*) FROM sample"), std::to_string(kRows));
    ASSERT_EQ(Exec(db.get(), "BEGIN; DELETE FROM sample WHERE id > 300; COMMIT; VACUUM;"), SQLITE_OK)
        << sqlite3_errmsg(db.get());
    const CodecCounts after = CodecGetCounts();
    const std::uint64_t envelopes = after.envelopes - before.envelopes;
    const std::uint64_t pages = after.pagesRead - before.pagesRead + after.pagesWritten - before.pagesWritten;
    EXPECT_GT(after.journalRecordsFromNotes - before.journalRecordsFromNotes, 20u);
    EXPECT_LE(envelopes, pages);
    db.reset();
    Db again = OpenPackage(path_, "secret");
    EXPECT_EQ(Scalar(again.get(), "SELECT count(*) FROM sample"), std::to_string(kRows / 10));
    EXPECT_EQ(Scalar(again.get(), "PRAGMA integrity_check"), "ok");
}

TEST_F(JournalRecords, ACrashMidChangePlaysBackRebuiltRecords)
{
    const std::string crashed = dir_.File("ZELM.DB3");
    const std::uint64_t before = CodecGetCounts().journalRecordsFromNotes;
    {
        Db db = OpenPackage(path_, "secret");
        // A small cache: changed pages reach the file before the commit, as in a crash mid-change.
        ASSERT_EQ(Exec(db.get(), "PRAGMA cache_size=5; BEGIN; PRAGMA user_version=7;"
                                 "UPDATE sample SET body=upper(hex(randomblob(60)));"),
                  SQLITE_OK);
        EXPECT_GT(CodecGetCounts().journalRecordsFromNotes - before, 50u);
        CopyCrash(path_, crashed);
        ASSERT_EQ(Exec(db.get(), "ROLLBACK"), SQLITE_OK);
    }
    ExpectCommittedRows(crashed);
}

TEST_F(JournalRecords, APageAlteredOnDiskAfterItWasReadGetsTheRecordOfWhatTheEngineHolds)
{
    const std::string crashed = dir_.File("ZELM.DB3");
    Db db = OpenPackage(path_, "secret");
    ASSERT_EQ(Exec(db.get(), "PRAGMA synchronous=OFF; BEGIN IMMEDIATE;"), SQLITE_OK);
    // Every page read under the write lock, then one leaf's tag altered behind the engine.
    ASSERT_EQ(UnchangedRows(db.get()), std::to_string(kRows));
    const int page = std::stoi(
        Scalar(db.get(), "SELECT pageno FROM dbstat WHERE name='sample' AND pagetype='leaf' LIMIT 1 OFFSET 10"));
    {
        std::FILE *file = std::fopen(path_.c_str(), "r+b");
        ASSERT_NE(file, nullptr);
        const long at = static_cast<long>(page) * kPageSize - 1; // the last byte of the page: its tag
        std::fseek(file, at, SEEK_SET);
        const int byte = std::fgetc(file);
        std::fseek(file, at, SEEK_SET);
        std::fputc(byte ^ 0x5a, file);
        std::fclose(file);
    }
    ASSERT_EQ(Exec(db.get(), "UPDATE sample SET body=upper(hex(randomblob(60)));"), SQLITE_OK);
    CopyCrash(path_, crashed);
    ASSERT_EQ(Exec(db.get(), "ROLLBACK"), SQLITE_OK);
    db.reset();
    // The altered page comes back whole from its record; a record copied from the file would have carried
    // the altered tag, ended playback there and left the change half undone.
    ExpectCommittedRows(crashed);
}

} // namespace
