// SQLite's shared cache lets one database file outlive the keyed connection that opened it. The codec
// notes a connection with its main database file; once that connection closes, no later check (an ATTACH
// on another keyed connection, a key pragma on a connection still holding the file) may reach it.
#include "CipherTestSupport.h"
#include "cipher/CodecVfs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace ciphertest;

constexpr const char *Key = "aes-ctr-256:secret";

sqlite3 *OpenShared(const std::string &path)
{
    sqlite3 *db = nullptr;
    const std::string uri = "file:" + path + "?cache=shared";
    EXPECT_EQ(
        sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, CodecVfsName()),
        SQLITE_OK);
    return db;
}

std::uintptr_t NotedConnection(sqlite3 *db)
{
    bool notOurs = false;
    const cipher::CodecFile *file = cipher::CodecFileOf(db, "main", notOurs);
    return file ? reinterpret_cast<std::uintptr_t>(file->connection) : 0;
}

TEST(CodecSharedCache, AKeyedConnectionThatClosesIsForgottenWhileItsFileStaysOpen)
{
    TempDir dir;
    {
        Db other = OpenPackage(dir.File("other.db"), Key);
        ASSERT_EQ(Exec(other.get(), "CREATE TABLE t(v); INSERT INTO t VALUES('attached')"), SQLITE_OK);
    }
    sqlite3 *first = OpenShared(dir.File("ZELM.DB3"));
    ASSERT_EQ(sqlite3_key(first, Key, static_cast<int>(std::string(Key).size())), SQLITE_OK);
    ASSERT_EQ(Exec(first, "CREATE TABLE rows(v); INSERT INTO rows VALUES(1),(2)"), SQLITE_OK);
    Db second(OpenShared(dir.File("ZELM.DB3")));
    ASSERT_EQ(Scalar(second.get(), "SELECT count(*) FROM rows"), "2");
    const auto closed = reinterpret_cast<std::uintptr_t>(first);
    ASSERT_EQ(NotedConnection(second.get()), closed);

    ASSERT_EQ(sqlite3_close(first), SQLITE_OK);
    EXPECT_NE(NotedConnection(second.get()), closed);

    // Another keyed connection's ATTACH asks the keyed connections which one holds the file.
    Db third = OpenPackage(dir.File("third.db"), Key);
    ASSERT_EQ(Exec(third.get(), "ATTACH '" + dir.File("other.db") + "' AS aux"), SQLITE_OK);
    EXPECT_EQ(Scalar(third.get(), "SELECT v FROM aux.t"), "attached");
    // The connection that still holds the file cannot tell the codec it sent a key pragma: refused, and
    // the file reads on as before.
    EXPECT_NE(Exec(second.get(), std::string("PRAGMA key='") + Key + "'"), SQLITE_OK);
    EXPECT_EQ(Scalar(second.get(), "SELECT count(*) FROM rows"), "2");
    ASSERT_EQ(Exec(second.get(), "INSERT INTO rows VALUES(3)"), SQLITE_OK);
    EXPECT_EQ(Scalar(second.get(), "SELECT count(*) FROM rows"), "3");
}

} // namespace
