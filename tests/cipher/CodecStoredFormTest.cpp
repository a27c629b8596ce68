// What the codec hands the engine: never stored bytes, only pages that decrypt under a header that fits
// the key's mode, whole or in part.
#include "CipherTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace ciphertest;

class StoredForm : public ::testing::Test
{
protected:
    TempDir dir_;
};

// Each case changes one header byte of a valid package after it is closed, then reopens it under
// the same key. The first read must fail with codec error 1603.
TEST_F(StoredForm, HeaderWhoseReserveOrPageSizeDisagreesWithTheModeIsRefused)
{
    struct Case
    {
        const char *key;
        int byte;
        std::uint8_t value;
    } const cases[] = {
        {"secret", 20, 0},                // aes-256 keeps 32 bytes
        {"secret", 20, 16},               //
        {"aes-ctr-256:secret", 20, 0},    // counter mode keeps 16
        {"aes-ctr-256:secret", 20, 32},   //
        {"aes-ecb-128:secret", 20, 16},   // block mode keeps none
        {"secret", 16, 0x04},             // page size 1024 instead of 4096
        {"aes-ecb-128:secret", 16, 0x20}, // 8192
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " byte " + std::to_string(c.byte) + "=" + std::to_string(c.value));
        // &c - cases is the case's index, so each case writes its own file, p0.db3 to p6.db3.
        const std::string path = dir_.File("p" + std::to_string(&c - cases) + ".db3");
        {
            Db db = OpenPackage(path, c.key);
            FillSampleRows(db.get(), 300);
        }
        auto bytes = ReadFileBytes(path);
        // The byte is written straight into the stored file, so the codec meets the changed value
        // when it next reads the header.
        bytes[c.byte] = c.value;
        WriteFileBytes(path, bytes);
        Db db = OpenPackage(path, c.key);
        EXPECT_NE(Exec(db.get(), "SELECT count(*) FROM sample"), SQLITE_OK);
        EXPECT_EQ(LastCodecError(db.get()).code, 1603);
    }
}

// The shim's file of the main database, to read it as a newer engine would.
sqlite3_file *MainFile(sqlite3 *db)
{
    // SQLITE_FCNTL_FILE_POINTER returns the sqlite3_file used for "main", so the xRead calls below
    // go through the codec itself. The pointer stays null if the control fails.
    sqlite3_file *file = nullptr;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file);
    return file;
}

TEST_F(StoredForm, PartOfAPageIsReadDecryptedOrNotAtAllAndSubPageReadsAreNotOffered)
{
    const std::string path = dir_.File("ZELM.DB3");
    Db db = OpenPackage(path, "secret");
    FillSampleRows(db.get(), 500);
    sqlite3_file *file = MainFile(db.get());
    ASSERT_NE(file, nullptr);
    // The characteristics must not set the bit that the message names as announcing sub-page
    // reads.
    EXPECT_EQ(file->pMethods->xDeviceCharacteristics(file) & 0x8000, 0) << "no sub-page reads announced";

    // Pages 2 to 4 are read whole as the reference plaintext; the buffer starts at file offset
    // 4096.
    std::vector<std::uint8_t> pages(3 * 4096);
    ASSERT_EQ(file->pMethods->xRead(file, pages.data(), 4096, 4096), SQLITE_OK);
    ASSERT_EQ(file->pMethods->xRead(file, pages.data() + 4096, 4096, 8192), SQLITE_OK);
    ASSERT_EQ(file->pMethods->xRead(file, pages.data() + 8192, 4096, 12288), SQLITE_OK);
    const auto stored = ReadFileBytes(path);
    struct Part
    {
        sqlite3_int64 offset;
        int amount;
    } const parts[] = {{4096 + 500, 100}, {8192 - 40, 90}, {4096 + 4000, 4096 + 200}, {12288 + 4096 - 32, 32}};
    for (const Part &p : parts) {
        SCOPED_TRACE(std::to_string(p.offset) + "+" + std::to_string(p.amount));
        std::vector<std::uint8_t> part(static_cast<std::size_t>(p.amount));
        ASSERT_EQ(file->pMethods->xRead(file, part.data(), p.amount, p.offset), SQLITE_OK);
        // The expected bytes sit at p.offset - 4096 in the reference, because the buffer begins at
        // page 2.
        EXPECT_EQ(0, std::memcmp(part.data(), pages.data() + (p.offset - 4096), part.size()));
        EXPECT_NE(0, std::memcmp(part.data(), stored.data() + p.offset, part.size())) << "never the stored bytes";
    }
    // A part of a page that does not decrypt fails.
    Db other = OpenPackage(dir_.File("other.db3"), "other");
    FillSampleRows(other.get(), 10);
    auto damaged = stored;
    // The flipped byte at 4796 lies outside the 50 bytes read from 4196 in the same page. The read
    // still fails, because the whole page must decrypt before any part of it is returned.
    damaged[4096 + 700] ^= 1;
    WriteFileBytes(path, damaged);
    std::uint8_t part[50];
    EXPECT_EQ(file->pMethods->xRead(file, part, sizeof part, 4096 + 100), SQLITE_IOERR_DATA);
}

TEST_F(StoredForm, ValueOverSeveralOverflowPagesComesBackThroughAFreshReadOnlyConnection)
{
    const std::string path = dir_.File("ZELM.DB3");
    // 5 * 4096 + 1234 = 21714 characters, enough to spill over several overflow pages.
    std::string value(5 * 4096 + 1234, '\0');
    for (std::size_t i = 0; i < value.size(); ++i)
        value[i] = static_cast<char>('A' + (i * 7 + i / 4096) % 26);
    {
        Db db = OpenPackage(path, "secret");
        ASSERT_EQ(Exec(db.get(), "CREATE TABLE t(v TEXT); INSERT INTO t VALUES('" + value + "')"), SQLITE_OK);
    }
    sqlite3 *raw = nullptr;
    // The file is opened read-only through the codec's VFS and keyed only afterwards, so every
    // page is read through a connection that never wrote it.
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, CodecVfsName()), SQLITE_OK);
    Db db(raw);
    ASSERT_EQ(sqlite3_key(db.get(), "secret", 6), SQLITE_OK);
    EXPECT_EQ(Scalar(db.get(), "SELECT v FROM t"), value);
    EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
}

} // namespace
