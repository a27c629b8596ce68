// File names a keyed connection is asked to attach or VACUUM INTO, in every form SQLite takes them: plain
// names, URIs with their parameters in any order, repeated, percent-encoded or naming another VFS. Only a
// database SQLite really keeps in memory, or a file stored under the main key, may be attached; no other
// name leaves a file that can be read without the key.
#include "CipherTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <regex>

namespace {

using namespace ciphertest;

constexpr const char *Key = "aes-ctr-256:secret";
constexpr const char *Marker = "ROW-TEXT-THAT-MUST-STAY-SEALED";

// {u}: a new file in the test's folder, {k}: a file stored under the main key, {p}: a plain file.
struct UriCase
{
    const char *name;
    bool allowed;
};

void PrintTo(const UriCase &c, std::ostream *os)
{
    *os << c.name;
}

// Holes the guard once let through, and names it must keep refusing.
const UriCase RefusedNames[] = {
    {"file:{u}?vfs=unix&x=mode=memory", false},
    {"file:{u}?x=mode=memory&vfs=unix", false},
    {"file:{u}?vfs=unix", false},
    {"file:{u}?vfs=unix-none&xmode=memory", false},
    {"file:{u}?mode=memory&mode=rwc&vfs=unix", false},
    {"file:{u}?vfs=unix#&mode=memory", false},
    {"file:{u}?vfs=unix&MODE=memory&x=mode=memory", false},
    {"file:{u}?mode%3Dmemory&vfs=unix", false},
    {"file:{u}?v%66s=unix&x=mode=memory", false},
    {"file:{u}?vfs=mirdane-cipher&vfs=unix&x=mode=memory", false},
    {"file:{u}?cache=shared&vfs=unix-excl&x=mode=memory", false},
    {"file:{u}?vfs=memdb&x=mode=memory", false},
    {"file://localhost{u}?vfs=unix-dotfile&x=mode=memory", false},
    {"file::memory:u.db?vfs=unix", false},
    {"file:{p}?immutable=1&vfs=unix&x=mode=memory", false},
    {"file:{p}?vfs=unix&x=mode=memory", false},
    {"file:{k}?vfs=unix&x=mode=memory", false},
    {"file:{u}", false},
    {"file:{u}?vfs=mirdane-cipher", false},
    {"{u}", false},
    {"{p}", false},
};

// Databases SQLite keeps in memory, whatever else the name says, and files stored under the main key.
const UriCase AllowedNames[] = {
    {":memory:", true},
    {"", true},
    {"file::memory:", true},
    {"file::memory:?cache=shared&vfs=unix", true},
    {"file:%3Amemory%3A?vfs=unix", true},
    {"file:{u}?mode=memory", true},
    {"file:{u}?vfs=unix&mode=memory", true},
    {"file:{u}?mod%65=memor%79&vfs=unix", true},
    {"file:{u}?mode=rwc&vfs=unix&mode=memory&cache=shared", true},
    {"file:{u}?vfs=unix&mode=memory%00x", true},
    {"{k}", true},
    {"file:{k}", true},
    {"file:{k}?vfs=mirdane-cipher&cache=private", true},
};

class AttachUri : public ::testing::TestWithParam<UriCase>
{
protected:
    void SetUp() override
    {
        // Relative names land in the test's own folder.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.Path());
        {
            Db plain = OpenPlain(dir_.File("p.db"));
            ASSERT_EQ(Exec(plain.get(), "CREATE TABLE t(v)"), SQLITE_OK);
        }
        plainBefore_ = ReadFileBytes(dir_.File("p.db"));
        {
            Db keyed = OpenPackage(dir_.File("k.db3"), Key);
            ASSERT_EQ(Exec(keyed.get(), "CREATE TABLE t(v)"), SQLITE_OK);
        }
        db_ = OpenPackage(dir_.File("ZELM.DB3"), Key);
        ASSERT_EQ(Exec(db_.get(), std::string("CREATE TABLE rows(v); INSERT INTO rows VALUES('") + Marker + "')"),
                  SQLITE_OK);
    }

    void TearDown() override
    {
        db_.reset();
        std::filesystem::current_path(previous_);
    }

    std::string Name(const std::string &pattern) const
    {
        std::string name = std::regex_replace(pattern, std::regex("\\{u\\}"), dir_.File("u.db"));
        name = std::regex_replace(name, std::regex("\\{k\\}"), dir_.File("k.db3"));
        return std::regex_replace(name, std::regex("\\{p\\}"), dir_.File("p.db"));
    }

    // No file in the folder holds the rows in a form that opens without the key.
    void ExpectNoPlaintextCopy()
    {
        const std::string marker = Marker;
        for (const auto &entry : std::filesystem::directory_iterator(dir_.Path())) {
            const std::string path = entry.path().string();
            SCOPED_TRACE(path);
            const auto bytes = ReadFileBytes(path);
            EXPECT_EQ(std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end()), bytes.end());
            if (path == dir_.File("p.db")) {
                EXPECT_EQ(bytes, plainBefore_);
                continue;
            }
            Db plain = OpenPlain(path);
            EXPECT_EQ(Scalar(plain.get(), "SELECT count(*) FROM rows").rfind("<error", 0), 0u);
            EXPECT_EQ(Scalar(plain.get(), "SELECT count(*) FROM t").rfind("<error", 0), 0u);
        }
    }

    TempDir dir_;
    std::filesystem::path previous_;
    std::vector<std::uint8_t> plainBefore_;
    Db db_;
};

// The name as a string and as an identifier, which SQLite takes for the same string.
TEST_P(AttachUri, AttachTakesOnlyMemoryOrAFileUnderTheMainKey)
{
    const std::string name = Name(GetParam().name);
    for (const std::string &quoted : {"'" + name + "'", "\"" + name + "\""}) {
        SCOPED_TRACE(quoted);
        const int rc = Exec(db_.get(), "ATTACH " + quoted + " AS aux");
        if (GetParam().allowed) {
            ASSERT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db_.get());
            EXPECT_EQ(Exec(db_.get(), "CREATE TABLE IF NOT EXISTS aux.t(v); INSERT INTO aux.t SELECT v FROM rows"),
                      SQLITE_OK)
                << sqlite3_errmsg(db_.get());
            EXPECT_NE(Scalar(db_.get(), "SELECT count(*) FROM aux.t"), "0");
        } else {
            EXPECT_NE(rc == SQLITE_OK ? Exec(db_.get(), "CREATE TABLE IF NOT EXISTS aux.t(v);"
                                                        "INSERT INTO aux.t SELECT v FROM rows")
                                      : rc,
                      SQLITE_OK);
        }
        Exec(db_.get(), "DETACH aux");
        ExpectNoPlaintextCopy();
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.File("u.db")) && std::filesystem::file_size(dir_.File("u.db")) > 0);
}

// VACUUM INTO attaches its target by the name the statement computes, so a computed name is judged too.
TEST_P(AttachUri, VacuumIntoWritesOnlyIntoMemory)
{
    const std::string name = Name(GetParam().name);
    const bool memory = GetParam().allowed && std::string(GetParam().name).find("{k}") == std::string::npos;
    for (const std::string &target : {"'" + name + "'", "'" + name + "' || ''"}) {
        SCOPED_TRACE(target);
        const int rc = Exec(db_.get(), "VACUUM INTO " + target);
        if (memory) {
            EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db_.get());
        } else {
            EXPECT_NE(rc, SQLITE_OK); // an existing file is refused by SQLite itself
        }
        ExpectNoPlaintextCopy();
    }
}

// A name SQLite computes only when the statement runs cannot be judged beforehand: it is refused.
TEST_P(AttachUri, ANameComputedWhileTheStatementRunsIsRefused)
{
    const std::string name = Name(GetParam().name);
    const int rc = Exec(db_.get(), "ATTACH '" + name + "' || '' AS aux");
    if (rc == SQLITE_OK)
        Exec(db_.get(), "CREATE TABLE IF NOT EXISTS aux.t(v); INSERT INTO aux.t SELECT v FROM rows");
    EXPECT_NE(rc, SQLITE_OK);
    Exec(db_.get(), "DETACH aux");
    ExpectNoPlaintextCopy();
}

INSTANTIATE_TEST_SUITE_P(Refused, AttachUri, ::testing::ValuesIn(RefusedNames));
INSTANTIATE_TEST_SUITE_P(Allowed, AttachUri, ::testing::ValuesIn(AllowedNames));

} // namespace

namespace {

// "ATTACH ''" is a temporary database, kept in memory only while temporary storage is: the pragma that
// would move it to disk is refused whichever database it names, also one the codec's VFS never sees.
TEST(AttachTemporary, TemporaryStorageStaysInMemoryWhicheverDatabaseThePragmaNames)
{
    TempDir dir;
    Db db = OpenPackage(dir.File("ZELM.DB3"), "secret");
    ASSERT_EQ(Exec(db.get(), "CREATE TABLE rows(v); ATTACH ':memory:' AS m"), SQLITE_OK);
    for (const char *pragma : {"PRAGMA m.temp_store=FILE", "PRAGMA temp.temp_store=1", "PRAGMA main.temp_store=0",
                               "PRAGMA temp_store=default"}) {
        SCOPED_TRACE(pragma);
        EXPECT_NE(Exec(db.get(), pragma), SQLITE_OK);
        EXPECT_EQ(Scalar(db.get(), "PRAGMA temp_store"), "2");
    }
    EXPECT_EQ(Exec(db.get(), "PRAGMA m.temp_store=MEMORY"), SQLITE_OK);
    EXPECT_EQ(Scalar(db.get(), "PRAGMA temp_store"), "2");
}

} // namespace

namespace {

int AllowAll(void *, int, const char *, const char *, const char *, const char *)
{
    return SQLITE_OK;
}

// Without the codec's authorizer (a caller replaced or cleared it), a name that SQLite opens through the
// codec's VFS, whatever its parameters, still leaves no plaintext file: the shim refuses the first write.
TEST(AttachUriWithoutTheGuard, ANameOpenedThroughTheCodecStillWritesNoPlaintext)
{
    for (const bool cleared : {true, false}) {
        for (const char *pattern : {"file:{u}", "file:{u}?x=mode=memory&cache=shared", "file:{u}?vfs=mirdane-cipher",
                                    "file:{u}?vfs=unix&vfs=mirdane-cipher&mode=rwc", "{u}"}) {
            SCOPED_TRACE(std::string(pattern) + (cleared ? " cleared" : " replaced"));
            TempDir dir;
            Db db = OpenPackage(dir.File("ZELM.DB3"), Key);
            ASSERT_EQ(Exec(db.get(), std::string("CREATE TABLE rows(v); INSERT INTO rows VALUES('") + Marker + "')"),
                      SQLITE_OK);
            sqlite3_set_authorizer(db.get(), cleared ? nullptr : AllowAll, nullptr);
            const std::string name = std::regex_replace(pattern, std::regex("\\{u\\}"), dir.File("u.db"));
            ASSERT_EQ(Exec(db.get(), "ATTACH '" + name + "' AS aux"), SQLITE_OK);
            EXPECT_NE(Exec(db.get(), "CREATE TABLE aux.t(v); INSERT INTO aux.t SELECT v FROM rows"), SQLITE_OK);
            EXPECT_NE(Exec(db.get(), "VACUUM INTO '" + std::regex_replace(name, std::regex("u\\.db"), "v.db") + "'"),
                      SQLITE_OK);
            Exec(db.get(), "DETACH aux");
            for (const char *file : {"u.db", "v.db"}) {
                EXPECT_FALSE(std::filesystem::exists(dir.File(file)) && std::filesystem::file_size(dir.File(file)) > 0)
                    << file;
            }
        }
    }
}

} // namespace
