// SQLite's key pragmas on a connection through the codec: PRAGMA key, rekey, hexkey and hexrekey do what
// sqlite3_key and sqlite3_rekey do, and fail as they fail; afterwards exactly one key (or none) opens the
// file.
#include "CipherTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace ciphertest;

enum class Start { New, Plain, KeyedOld };

struct PragmaCase
{
    const char *title;
    Start start;
    const char *connectionKey; // sqlite3_key before the pragma, or nullptr
    const char *sql;
    bool succeeds;
    const char *error;     // the statement's error text when it fails
    int codecCode;         // the codec's error code afterwards, 0 when none is expected
    const char *opensWith; // the key that reads the rows afterwards; "" for a plain file
};

void PrintTo(const PragmaCase &c, std::ostream *os)
{
    *os << c.title;
}

constexpr const char *Create = "CREATE TABLE IF NOT EXISTS rows(v); INSERT INTO rows VALUES(1),(2),(3)";

const PragmaCase PragmaCases[] = {
    {"KeyANewFile", Start::New, nullptr, "PRAGMA key='old'", true, nullptr, 0, "old"},
    {"KeyWithTheStoredKey", Start::KeyedOld, nullptr, "PRAGMA key='old'", true, nullptr, 0, "old"},
    {"KeyNamedInCapitalsWithItsSchema", Start::KeyedOld, nullptr, "PRAGMA main.KEY=\"old\"", true, nullptr, 0, "old"},
    {"KeyAgainWithTheSameKey", Start::KeyedOld, "old", "PRAGMA key='old'", true, nullptr, 0, "old"},
    {"KeyWithAnotherKeyOnAKeyedConnection", Start::KeyedOld, "old", "PRAGMA key='new'", false,
     "Cipher: Invalid password is specified", 1603, "old"},
    {"KeyEmpty", Start::KeyedOld, nullptr, "PRAGMA key=''", false, "Cipher: Password must be not empty", 0, "old"},
    {"KeyWithoutAValue", Start::KeyedOld, nullptr, "PRAGMA key", false, "Cipher: Password must be not empty", 0, "old"},
    {"HexKey", Start::KeyedOld, nullptr, "PRAGMA hexkey='6F6c64'", true, nullptr, 0, "old"},
    {"HexKeyOfOddLength", Start::KeyedOld, nullptr, "PRAGMA hexkey='6f6c6'", false,
     "Cipher: a hexadecimal key must be an even number of hexadecimal digits", 0, "old"},
    {"HexKeyNotHex", Start::KeyedOld, nullptr, "PRAGMA hexkey='6f6g64'", false,
     "Cipher: a hexadecimal key must be an even number of hexadecimal digits", 0, "old"},
    {"HexKeyEmpty", Start::KeyedOld, nullptr, "PRAGMA hexkey=''", false, "Cipher: Password must be not empty", 0,
     "old"},
    {"RekeyToAnotherKey", Start::KeyedOld, "old", "PRAGMA rekey='new'", true, nullptr, 0, "new"},
    {"RekeyAfterKeyInOneText", Start::KeyedOld, nullptr, "PRAGMA key='old'; PRAGMA rekey='new'", true, nullptr, 0,
     "new"},
    {"RekeyToAnotherMode", Start::KeyedOld, "old", "PRAGMA rekey='aes-ctr-256:new'", true, nullptr, 0,
     "aes-ctr-256:new"},
    {"RekeyAPlainFile", Start::Plain, nullptr, "PRAGMA rekey='new'", true, nullptr, 0, "new"},
    {"RekeyToNoKey", Start::KeyedOld, "old", "PRAGMA rekey=''", true, nullptr, 0, ""},
    {"RekeyWithoutAValueKeepsTheKey", Start::KeyedOld, "old", "PRAGMA rekey", false,
     "Cipher: Password must be not empty", 0, "old"},
    {"RekeyInsideATransaction", Start::KeyedOld, "old", "BEGIN; PRAGMA rekey='new'", false,
     "Cipher: failed to change the DB password", 0, "old"},
    {"RekeyWithTheWrongKeyInForce", Start::KeyedOld, "wrong", "PRAGMA rekey='new'", false, nullptr, 1603, "old"},
    {"HexRekey", Start::KeyedOld, "old", "PRAGMA hexrekey='6E6577'", true, nullptr, 0, "new"},
    {"HexRekeyNotHex", Start::KeyedOld, "old", "PRAGMA hexrekey='6E657'", false,
     "Cipher: a hexadecimal key must be an even number of hexadecimal digits", 0, "old"},
};

class KeyPragma : public ::testing::TestWithParam<PragmaCase>
{
protected:
    TempDir dir_;
    std::string path_ = dir_.File("ZELM.DB3");
};

// Which of the keys reads the rows: exactly the expected one.
void ExpectOnlyKeyOpening(const std::string &path, const std::string &expected)
{
    for (const char *key : {"old", "new", "aes-ctr-256:new", "wrong", ""}) {
        SCOPED_TRACE(std::string("key '") + key + "'");
        Db db = *key ? OpenPackage(path, key) : OpenPlain(path);
        const std::string count = Scalar(db.get(), "SELECT count(*) FROM rows");
        if (key == expected) {
            EXPECT_EQ(count, "3");
        } else {
            EXPECT_NE(count, "3");
        }
    }
}

TEST_P(KeyPragma, DoesWhatTheKeyCallDoesAndFailsAsItFails)
{
    const PragmaCase &c = GetParam();
    if (c.start != Start::New) {
        Db db = c.start == Start::Plain ? OpenPlain(path_) : OpenPackage(path_, "old");
        ASSERT_EQ(Exec(db.get(), Create), SQLITE_OK);
    }
    {
        Db db = OpenPackage(path_, c.connectionKey);
        const int rc = Exec(db.get(), c.sql);
        if (c.succeeds) {
            ASSERT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db.get());
            if (c.start == Start::New) {
                EXPECT_EQ(Exec(db.get(), Create), SQLITE_OK) << sqlite3_errmsg(db.get());
            }
            EXPECT_EQ(Scalar(db.get(), "SELECT count(*) FROM rows"), "3");
        } else {
            EXPECT_NE(rc, SQLITE_OK);
            if (c.error) {
                EXPECT_STREQ(sqlite3_errmsg(db.get()), c.error);
            }
        }
        if (c.codecCode) {
            EXPECT_EQ(LastCodecError(db.get()).code, c.codecCode);
        }
        Exec(db.get(), "ROLLBACK");
    }
    ExpectOnlyKeyOpening(path_, c.opensWith);
}

INSTANTIATE_TEST_SUITE_P(Pragmas, KeyPragma, ::testing::ValuesIn(PragmaCases),
                         [](const ::testing::TestParamInfo<PragmaCase> &param) { return param.param.title; });

class KeyPragmaUse : public ::testing::Test
{
protected:
    TempDir dir_;
    std::string path_ = dir_.File("ZELM.DB3");
};

// A wrong key is not known until page 1 is read, as with sqlite3_key: the pragma succeeds and the first
// read fails with the codec's 1603.
TEST_F(KeyPragmaUse, AWrongKeyFailsAtTheFirstReadOfPageOne)
{
    {
        Db db = OpenPackage(path_, "old");
        ASSERT_EQ(Exec(db.get(), Create), SQLITE_OK);
    }
    Db db = OpenPackage(path_, nullptr);
    ASSERT_EQ(Exec(db.get(), "PRAGMA key='wrong'"), SQLITE_OK);
    EXPECT_NE(Exec(db.get(), "SELECT count(*) FROM rows"), SQLITE_OK);
    const CodecError error = LastCodecError(db.get());
    EXPECT_EQ(error.code, 1603);
    EXPECT_EQ(error.text, "Cipher: Invalid password is specified or DB is corrupted");
}

// The change runs while the PRAGMA statement is prepared, on the same connection: statements prepared
// before it, and one left in the middle of its rows, behave as around sqlite3_rekey.
TEST_F(KeyPragmaUse, ARekeyAmongOtherStatementsOfTheConnection)
{
    Db db = OpenPackage(path_, "old");
    FillSampleRows(db.get(), 3000);
    const std::string digest = SampleDigest(db.get());
    sqlite3_stmt *waiting = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), "SELECT count(*) FROM sample", -1, &waiting, nullptr), SQLITE_OK);
    sqlite3_stmt *reading = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), "SELECT id FROM sample", -1, &reading, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW);
    // A statement in the middle of its rows stops the change.
    EXPECT_NE(Exec(db.get(), "PRAGMA rekey='aes-ctr-256:new'"), SQLITE_OK);
    EXPECT_STREQ(sqlite3_errmsg(db.get()), "Cipher: failed to reserve an envelope space");
    EXPECT_EQ(sqlite3_step(reading), SQLITE_ROW);
    sqlite3_finalize(reading);

    // The change rebuilds the file with another reserve; the statement prepared before runs afterwards.
    ASSERT_EQ(Exec(db.get(), "PRAGMA rekey='aes-ctr-256:new'"), SQLITE_OK) << sqlite3_errmsg(db.get());
    ASSERT_EQ(sqlite3_step(waiting), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(waiting, 0), 3000);
    sqlite3_finalize(waiting);
    EXPECT_EQ(SampleDigest(db.get()), digest);
    EXPECT_EQ(Exec(db.get(), "INSERT INTO sample(code, body) VALUES('after', 'rekey')"), SQLITE_OK);
    // The same pragma prepared and stepped on its own, twice.
    sqlite3_stmt *pragma = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), "PRAGMA hexrekey='6F6C64'", -1, &pragma, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(pragma), SQLITE_DONE);
    sqlite3_reset(pragma);
    EXPECT_EQ(sqlite3_step(pragma), SQLITE_DONE);
    sqlite3_finalize(pragma);
    EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
    db.reset();

    Db reopened = OpenPackage(path_, "old");
    EXPECT_EQ(Scalar(reopened.get(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Scalar(reopened.get(), "SELECT count(*) FROM sample"), "3001");
    Db withNew = OpenPackage(path_, "aes-ctr-256:new");
    EXPECT_NE(Scalar(withNew.get(), "SELECT count(*) FROM sample"), "3001");
}

// The pragmas key the main database only: an attached database is refused, whatever its key.
TEST_F(KeyPragmaUse, AnAttachedDatabaseIsNotKeyedByAPragma)
{
    const std::string other = dir_.File("other.db3");
    {
        Db db = OpenPackage(other, "old");
        ASSERT_EQ(Exec(db.get(), Create), SQLITE_OK);
    }
    Db db = OpenPackage(path_, "old");
    ASSERT_EQ(Exec(db.get(), Create), SQLITE_OK);
    ASSERT_EQ(Exec(db.get(), "ATTACH '" + other + "' AS aux"), SQLITE_OK) << sqlite3_errmsg(db.get());
    EXPECT_EQ(Scalar(db.get(), "SELECT count(*) FROM aux.rows"), "3");
    for (const char *sql : {"PRAGMA aux.key='old'", "PRAGMA aux.rekey='new'"}) {
        SCOPED_TRACE(sql);
        EXPECT_NE(Exec(db.get(), sql), SQLITE_OK);
        EXPECT_STREQ(sqlite3_errmsg(db.get()), "Cipher: the key pragmas apply to the main database of a connection");
    }
    db.reset();
    ExpectOnlyKeyOpening(other, "old");
}

} // namespace
