// The codec's file methods run inside the engine's C frames: running out of memory there must come back
// as the engine's out-of-memory error, never as an exception through them. The program's operator new is
// replaced (hence a program of its own): while a thread is starved, every C++ allocation it makes fails.
#include "CipherTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <new>

namespace {

thread_local bool Starved = false;

} // namespace

void *operator new(std::size_t size)
{
    if (!Starved) {
        if (void *memory = std::malloc(size == 0 ? 1 : size))
            return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

using namespace ciphertest;

bool NoMemory(int rc)
{
    return rc == SQLITE_IOERR_NOMEM || (rc & 0xff) == SQLITE_NOMEM;
}

// Runs work starved of C++ memory; whether an exception came out of it. Nothing the test itself does
// allocates while starved.
template <typename Work>
bool ThrowsWhenStarved(Work work)
{
    Starved = true;
    bool threw = false;
    try {
        work();
    } catch (...) {
        threw = true;
    }
    Starved = false;
    return threw;
}

TEST(CodecOutOfMemory, PageWorkWithoutMemoryFailsAsNoMemoryAndTheFileStaysWhole)
{
    TempDir dir;
    const std::string path = dir.File("ZELM.DB3");
    Db db = OpenPackage(path, "secret");
    ASSERT_EQ(Exec(db.get(), "PRAGMA secure_delete=OFF; PRAGMA cache_size=10; CREATE TABLE t(a, b)"), SQLITE_OK);
    FillSampleRows(db.get(), 300);
    const std::string digest = SampleDigest(db.get());
    sqlite3_file *file = nullptr;
    ASSERT_EQ(sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_FILE_POINTER, &file), SQLITE_OK);

    // A read of part of a page: the page is decrypted whole in working space of its own.
    char part[100] = {};
    int rc = SQLITE_OK;
    EXPECT_FALSE(ThrowsWhenStarved([&] { rc = file->pMethods->xRead(file, part, sizeof part, 4096 + 10); }));
    EXPECT_TRUE(rc == SQLITE_OK || NoMemory(rc)) << rc;
    EXPECT_EQ(file->pMethods->xRead(file, part, sizeof part, 4096 + 10), SQLITE_OK);

    // Pages the transaction allocates and never writes are sealed as zero pages when a later one is written.
    const char *const grow = "BEGIN; INSERT INTO t VALUES(1, randomblob(50000)); DELETE FROM t WHERE a=1;"
                             "INSERT INTO t VALUES(2, randomblob(100)); COMMIT";
    EXPECT_FALSE(ThrowsWhenStarved([&] { rc = sqlite3_exec(db.get(), grow, nullptr, nullptr, nullptr); }));
    EXPECT_TRUE(rc == SQLITE_OK || NoMemory(rc)) << rc;
    if (rc != SQLITE_OK)
        Exec(db.get(), "ROLLBACK");
    EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Exec(db.get(), grow), SQLITE_OK);
    db.reset();

    Db again = OpenPackage(path, "secret");
    EXPECT_EQ(SampleDigest(again.get()), digest);
    EXPECT_EQ(Scalar(again.get(), "PRAGMA integrity_check"), "ok");
}

// SQLite also calls the codec while it prepares a statement or opens a connection: the guard of a keyed
// connection judging a name to attach, and the note of a connection that opens its file through the codec
// (a second connection of a shared cache). Without memory they refuse or do without, never throw.
TEST(CodecOutOfMemory, CallbacksDuringPreparationAndOpeningNeverThrow)
{
    TempDir dir;
    const std::string path = dir.File("ZELM.DB3");
    const std::string other = dir.File("an-attached-database-with-a-long-name.db");
    const std::string attach = "ATTACH '" + other + "' AS aux";
    sqlite3 *first = nullptr;
    constexpr int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_SHAREDCACHE;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &first, flags, CodecVfsName()), SQLITE_OK);
    Db db(first);
    ASSERT_EQ(sqlite3_key(db.get(), "secret", 6), 0);
    ASSERT_EQ(Exec(db.get(), "CREATE TABLE t(a)"), SQLITE_OK);

    int rc = SQLITE_OK;
    sqlite3 *second = nullptr;
    EXPECT_FALSE(ThrowsWhenStarved([&] { rc = sqlite3_open_v2(path.c_str(), &second, flags, CodecVfsName()); }));
    Db shared(second);
    ASSERT_EQ(rc, SQLITE_OK);
    // The second connection of the shared cache is known as such: a key pragma could not tell which of the
    // two sent it.
    EXPECT_NE(Exec(shared.get(), "PRAGMA key='secret'"), SQLITE_OK);
    EXPECT_STREQ(sqlite3_errmsg(shared.get()), "Cipher: the key pragmas apply to the main database of a connection");

    EXPECT_FALSE(ThrowsWhenStarved([&] { rc = sqlite3_exec(db.get(), attach.c_str(), nullptr, nullptr, nullptr); }));
    EXPECT_EQ(rc, SQLITE_AUTH);
    EXPECT_FALSE(std::ifstream(other).good()) << "nothing was attached";
}

} // namespace
