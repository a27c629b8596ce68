// Changing a package's key: within a mode (every page rewritten), between modes (rebuilt with the new
// reserve), to no key (a plain SQLite file) and from no key.
#include "CipherTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace ciphertest;

// The 15 characters plus the terminating NUL fill exactly the 16 bytes that begin a plain SQLite
// file, so a match at offset 0 means the header was left unencrypted.
constexpr char kHeaderText[16] = "SQLite format 3";

// One key change from `from` to `to`, with the reserve byte and cipher name the file and
// connection must show once the change is done.
struct RekeyCase
{
    const char *name;
    const char *from; // "" = a plain file
    const char *to;   // "" = remove the encryption
    // The cases expect 32 for aes-256, 16 for every counter mode, and 0 for the block mode and for
    // a plain file, so this byte tells the mode from the stored file alone.
    int reserve;      // header byte 20 afterwards
    // The name CodecGetCipherName must report after the change; it is empty when the file ends up
    // plain.
    const char *cipherName;
};

// GoogleTest prints a failing parameter through this overload, so only the case name appears in
// failure messages.
void PrintTo(const RekeyCase &c, std::ostream *os)
{
    *os << c.name;
}

class CodecRekey : public ::testing::TestWithParam<RekeyCase>
{
protected:
    TempDir dir_;
};

// Turns the cases' "" convention into the null password OpenPackage takes for an unkeyed file:
// "alpha" stays "alpha", "" becomes nullptr.
const char *OrNull(const char *password)
{
    return *password ? password : nullptr;
}

TEST_P(CodecRekey, KeepsEveryRowAndOnlyTheNewKeyOpensTheFile)
{
    const RekeyCase &c = GetParam();
    const std::string path = dir_.File("ZELM.DB3");
    {
        Db db = OpenPackage(path, OrNull(c.from));
        FillSampleRows(db.get(), 3000);
        // These statements add state beyond the sample rows: an AUTOINCREMENT table whose deleted
        // row leaves id 2 used, a view, a trigger and a header value. Each must come through the
        // rebuild.
        ASSERT_EQ(Exec(db.get(), "CREATE TABLE counter(id INTEGER PRIMARY KEY AUTOINCREMENT, note TEXT);"
                                 "INSERT INTO counter(note) VALUES('a'),('b');DELETE FROM counter WHERE note='b';"
                                 "CREATE VIEW sample_view AS SELECT code FROM sample;"
                                 "CREATE TRIGGER counter_note AFTER INSERT ON counter BEGIN"
                                 " UPDATE counter SET note=upper(note) WHERE id=new.id; END;"
                                 "PRAGMA user_version=42;"),
                  SQLITE_OK);
    }
    // Kept so the first 16 bytes before and after the change can be compared.
    const auto before = ReadFileBytes(path);
    std::string digest;
    {
        Db db = OpenPackage(path, OrNull(c.from));
        digest = SampleDigest(db.get());
        // The length is given in bytes, so the "" cases pass 0, which asks the codec to remove the
        // encryption.
        ASSERT_EQ(sqlite3_rekey(db.get(), c.to, static_cast<int>(std::strlen(c.to))), 0) << sqlite3_errmsg(db.get());
        EXPECT_EQ(SampleDigest(db.get()), digest) << "the same connection goes on";
        // This write on the same connection fires the trigger, which stores 'C' under id 3, and it
        // moves the sequence to 3. The reopened file must show both ("1a,3C" and "3").
        EXPECT_EQ(Exec(db.get(), "INSERT INTO counter(note) VALUES('c')"), SQLITE_OK);
        const char *name = nullptr;
        int length = 0;
        // A nonzero return is expected once the key is removed; the expected name is then "",
        // which matches the plain cases.
        const int found = CodecGetCipherName(db.get(), &name, &length);
        EXPECT_EQ(found == 0 ? std::string(name, static_cast<std::size_t>(length)) : "", c.cipherName);
    }
    const auto after = ReadFileBytes(path);
    // For example, SameModeCounter expects 16 and Aes256ToPlain expects 0.
    EXPECT_EQ(after[20], c.reserve);
    const bool plainAfter = !*c.to;
    // The file starts with the plain header text only when the new key is empty; every encrypted
    // result must hide it.
    EXPECT_EQ(std::memcmp(after.data(), kHeaderText, 16) == 0, plainAfter);
    // The comparison applies only when there is a key on both sides, because a plain side has the
    // header text in those bytes instead.
    if (*c.from && *c.to) {
        EXPECT_EQ(0, std::memcmp(after.data(), before.data(), 16)) << "the salt stays with the file";
    }

    // A file left plain must open without the codec's key, and a keyed one only with the new key.
    Db db = plainAfter ? OpenPlain(path) : OpenPackage(path, c.to);
    EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(SampleDigest(db.get()), digest);
    EXPECT_EQ(Scalar(db.get(), "SELECT group_concat(id || note) FROM counter"), "1a,3C");
    EXPECT_EQ(Scalar(db.get(), "SELECT seq FROM sqlite_sequence WHERE name='counter'"), "3");
    EXPECT_EQ(Scalar(db.get(), "SELECT count(*) FROM sample_view"), "3000");
    EXPECT_EQ(Scalar(db.get(), "PRAGMA user_version"), "42");
    EXPECT_EQ(Scalar(db.get(), "SELECT count(*) FROM sqlite_schema WHERE type='index'"), "1");

    // For a plain source, OrNull turns the old key into nullptr, so an unkeyed open of the
    // now-encrypted file is also shown to fail to read the rows.
    Db old = OpenPackage(path, OrNull(c.from));
    EXPECT_NE(SampleDigest(old.get()), digest) << "the old key no longer opens the file";
}

// The lambda makes each case's name the test's suffix, for example
// Modes/CodecRekey.KeepsEveryRowAndOnlyTheNewKeyOpensTheFile/PlainToCounter.
INSTANTIATE_TEST_SUITE_P(
    Modes, CodecRekey,
    ::testing::Values(RekeyCase{"SameModeAes256", "alpha", "beta", 32, "aes-256"},
                      RekeyCase{"SameModeCounter", "aes-ctr-256:x", "aes-ctr-256:y", 16, "aes-ctr-256"},
                      RekeyCase{"Aes256ToCounter", "alpha", "aes-ctr-128:gamma", 16, "aes-ctr-128"},
                      RekeyCase{"CounterToBlockwise", "aes-ctr-128:gamma", "aes-ecb-256:delta", 0, "aes-ecb-256"},
                      RekeyCase{"BlockwiseToAes256", "aes-ecb-256:delta", "alpha", 32, "aes-256"},
                      RekeyCase{"Aes256ToPlain", "alpha", "", 0, ""},
                      RekeyCase{"PlainToAes256", "", "alpha", 32, "aes-256"},
                      RekeyCase{"PlainToCounter", "", "aes-ctr-192:z", 16, "aes-ctr-192"}),
    [](const ::testing::TestParamInfo<RekeyCase> &param) { return std::string(param.param.name); });

class CodecRekeyRules : public ::testing::Test
{
protected:
    // The connection closes when db goes out of scope at the return, so every test reopens a
    // complete file at the same path.
    std::string MakePackage(const char *password)
    {
        const std::string path = dir_.File("ZELM.DB3");
        Db db = OpenPackage(path, password);
        FillSampleRows(db.get(), 2000);
        return path;
    }
    TempDir dir_;
};

TEST_F(CodecRekeyRules, SameModeRewritesEveryPageWithFreshNonces)
{
    const std::string path = MakePackage("alpha");
    const auto before = ReadFileBytes(path);
    {
        Db db = OpenPackage(path, "alpha");
        ASSERT_EQ(sqlite3_rekey(db.get(), "beta", 4), 0);
    }
    const auto after = ReadFileBytes(path);
    // A change within one mode keeps both the reserve and the page count, so the file size stays
    // the same.
    ASSERT_EQ(after.size(), before.size());
    // The loop assumes 4096-byte pages. It compares a 16-byte window on each page: at the page
    // start, or 96 bytes in on the first page. For example, page 2 compares bytes 4096 to 4111.
    // Every window must differ after the change.
    for (std::size_t page = 0; page < before.size() / 4096; ++page) {
        const auto offset = static_cast<std::ptrdiff_t>(page * 4096 + (page == 0 ? 96 : 0));
        EXPECT_FALSE(std::equal(before.begin() + offset, before.begin() + offset + 16, after.begin() + offset))
            << "page " << page + 1 << " kept its nonce";
    }
}

TEST_F(CodecRekeyRules, InsideATransactionTheChangeIsRefusedAndTheOldKeyStays)
{
    const std::string path = MakePackage("alpha");
    // The first two cases change the mode (to counter mode and to plain) and the third keeps it,
    // so each kind of refusal has its own message.
    struct Case
    {
        const char *to;
        const char *text;
    } const cases[] = {
        {"aes-ctr-128:x", "Cipher: failed to reserve an envelope space"},
        {"", "Cipher: failed to reserve an envelope space"},
        {"beta", "Cipher: failed to change the DB password"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        Db db = OpenPackage(path, "alpha");
        // An open write transaction is in place when the key change is attempted.
        ASSERT_EQ(Exec(db.get(), "BEGIN; UPDATE sample SET code=code WHERE id=1;"), SQLITE_OK);
        EXPECT_NE(sqlite3_rekey(db.get(), c.to, static_cast<int>(std::strlen(c.to))), 0);
        EXPECT_STREQ(sqlite3_errmsg(db.get()), c.text);
        // The refused change must leave the transaction usable, so it commits under the old key.
        // Each of the three iterations adds one 'after' row, which gives the 3 checked at the end.
        EXPECT_EQ(Exec(db.get(), "INSERT INTO sample(code, body) VALUES('after', 'x'); COMMIT"), SQLITE_OK);
        const char *name = nullptr;
        // The length pointer may be null when only the name is wanted.
        EXPECT_EQ(CodecGetCipherName(db.get(), &name, nullptr), 0);
        EXPECT_STREQ(name, "aes-256");
    }
    Db db = OpenPackage(path, "alpha");
    EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Scalar(db.get(), "SELECT count(*) FROM sample WHERE code='after'"), "3");
}

TEST_F(CodecRekeyRules, RunningStatementBlocksTheChange)
{
    const std::string path = MakePackage("alpha");
    Db db = OpenPackage(path, "alpha");
    sqlite3_stmt *statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), "SELECT id FROM sample", -1, &statement, nullptr), SQLITE_OK);
    // After one step the statement is still running, and that is what blocks the change until it
    // is finalized.
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_NE(sqlite3_rekey(db.get(), "beta", 4), 0);
    EXPECT_STREQ(sqlite3_errmsg(db.get()), "Cipher: failed to change the DB password");
    sqlite3_finalize(statement);
    EXPECT_EQ(sqlite3_rekey(db.get(), "beta", 4), 0);
}

TEST_F(CodecRekeyRules, KeptJournalBlocksTheChange)
{
    // A journal kept after the commit would hold records under the old key.
    const std::string path = MakePackage("alpha");
    for (const char *pragma : {"PRAGMA journal_mode=PERSIST", "PRAGMA locking_mode=EXCLUSIVE"}) {
        SCOPED_TRACE(pragma);
        Db db = OpenPackage(path, "alpha");
        ASSERT_EQ(Exec(db.get(), pragma), SQLITE_OK);
        EXPECT_NE(sqlite3_rekey(db.get(), "beta", 4), 0);
        EXPECT_STREQ(sqlite3_errmsg(db.get()), "Cipher: failed to change the DB password");
    }
    Db db = OpenPackage(path, "alpha");
    // Setting the journal back to delete mode is what lets the change go through.
    EXPECT_EQ(Scalar(db.get(), "PRAGMA journal_mode=DELETE"), "delete");
    EXPECT_EQ(sqlite3_rekey(db.get(), "beta", 4), 0);
}

TEST_F(CodecRekeyRules, EmptyKeyOnAPlainFileLeavesItAlone)
{
    const std::string path = MakePackage(nullptr);
    const auto before = ReadFileBytes(path);
    Db db = OpenPackage(path, nullptr);
    // An empty key on an unkeyed file succeeds as a no-op, with the file's bytes left unchanged.
    EXPECT_EQ(sqlite3_rekey(db.get(), "", 0), 0);
    EXPECT_EQ(ReadFileBytes(path), before);
    // A null connection gets 1, not 0.
    EXPECT_EQ(sqlite3_rekey(nullptr, "x", 1), 1);
}

TEST_F(CodecRekeyRules, NewEmptyFileTakesTheNewModesReserve)
{
    const std::string path = dir_.File("new.db3");
    {
        Db db = OpenPackage(path, nullptr);
        // The key is applied before any page is written, so the new file is built with the counter
        // mode's 16-byte reserve from its first page.
        ASSERT_EQ(sqlite3_rekey(db.get(), "aes-ctr-128:pw", 14), 0);
        FillSampleRows(db.get(), 10);
    }
    EXPECT_EQ(ReadFileBytes(path)[20], 16);
    Db db = OpenPackage(path, "aes-ctr-128:pw");
    EXPECT_EQ(Scalar(db.get(), "SELECT count(*) FROM sample"), "10");
}

TEST_F(CodecRekeyRules, DriverChangePasswordFlowWithEncryptParameter)
{
    // The driver keys with ApplyEncryptPrefix(Password) and re-keys with ApplyEncryptPrefix(NewPassword).
    const std::string path = MakePackage(ApplyEncryptPrefix("old", "aes-ctr-256").c_str());
    {
        Db db = OpenPackage(path, ApplyEncryptPrefix("old", "aes-ctr-256").c_str());
        const std::string next = ApplyEncryptPrefix("new", "aes-ctr-256");
        // The length is next.size(), the bytes without the terminator.
        ASSERT_EQ(sqlite3_rekey(db.get(), next.data(), static_cast<int>(next.size())), 0);
    }
    // Opening with the literal "aes-ctr-256:new" shows that the prefixed password and this literal
    // reach the same key.
    Db db = OpenPackage(path, "aes-ctr-256:new");
    EXPECT_EQ(Scalar(db.get(), "SELECT count(*) FROM sample"), "2000");
}

} // namespace
