// A key change that streams: a database many times larger than the page cache is re-keyed with every row,
// rowid and schema entry kept; a change of reserve builds its copy in a temporary file that holds no
// plaintext and is gone afterwards; a change that fails midway, or meets another connection's commit,
// leaves the file under its old key with its content.
//
// The fault layer under the shim watches or fails the reads and writes of the key change.
#include "CipherTestSupport.h"
#include "common/FaultVfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

using namespace ciphertest;

using testvfs::Call;
using testvfs::FaultVfs;
using testvfs::Op;

bool IsTemporaryCopy(const std::string &path)
{
    return path.find(".rekey-") != std::string::npos;
}

std::vector<std::string> LeftoverCopies(const std::filesystem::path &folder)
{
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (IsTemporaryCopy(entry.path().filename().string()))
            found.push_back(entry.path().filename().string());
    return found;
}

constexpr const char *kMarker = "PLAINTEXT-MARKER";

// Tables of every kind a copy must carry: the sample rows with an index, rowids with gaps and no alias,
// a table without rowid, generated columns, an AUTOINCREMENT counter, a view and a trigger.
void FillEveryKind(sqlite3 *db)
{
    FillSampleRows(db, 4000);
    ASSERT_EQ(Exec(db, std::string("CREATE TABLE loose(a TEXT, b BLOB);"
                                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<600)"
                                   " INSERT INTO loose SELECT '")
                           + kMarker + "' || i, randomblob(40) FROM n;"
                           + "DELETE FROM loose WHERE rowid%3=0;"
                             "CREATE TABLE kv(k TEXT PRIMARY KEY, v INTEGER) WITHOUT ROWID;"
                             "INSERT INTO kv SELECT code, id FROM sample WHERE id%5=0;"
                             "CREATE TABLE gen(a INTEGER, b INTEGER GENERATED ALWAYS AS (a*2) STORED,"
                             " c INTEGER AS (a+1));"
                             "INSERT INTO gen(a) SELECT id FROM sample WHERE id<50;"
                             "CREATE TABLE counter(id INTEGER PRIMARY KEY AUTOINCREMENT, note TEXT);"
                             "INSERT INTO counter(note) VALUES('a'),('b'); DELETE FROM counter WHERE note='b';"
                             "CREATE VIEW loose_view AS SELECT a FROM loose;"
                             "CREATE TRIGGER counter_note AFTER INSERT ON counter BEGIN"
                             " UPDATE counter SET note=upper(note) WHERE id=new.id; END;"
                             "PRAGMA user_version=7; PRAGMA application_id=1234;"),
              SQLITE_OK);
}

// A summary of every row of every table with its rowid, and of the schema and header values.
std::string EveryKindDigest(sqlite3 *db)
{
    return SampleDigest(db) + "|"
           + Scalar(db, "SELECT count(*) || ':' || sum(rowid) || ':' || sum(rowid * length(a))"
                        " || ':' || sum(rowid * instr(hex(b), 'A')) FROM loose")
           + "|" + Scalar(db, "SELECT count(*) || ':' || sum(v) || ':' || min(k) || ':' || max(k) FROM kv") + "|"
           + Scalar(db, "SELECT count(*) || ':' || sum(a) || ':' || sum(b) || ':' || sum(c) FROM gen") + "|"
           + Scalar(db, "SELECT group_concat(id || note) || ':' || (SELECT seq FROM sqlite_sequence) FROM counter")
           + "|" + Scalar(db, "SELECT count(*) FROM loose_view") + "|"
           + Scalar(db, "SELECT group_concat(type || name || coalesce(sql, ''), ';') FROM"
                        " (SELECT * FROM sqlite_schema ORDER BY name)")
           + "|" + Scalar(db, "PRAGMA user_version") + Scalar(db, "PRAGMA application_id");
}

const char *OrNull(const char *key)
{
    return *key ? key : nullptr;
}

struct Change
{
    const char *name;
    const char *from; // "" = plain
    const char *to;   // "" = no key
    bool rebuilds;    // the reserve changes
};

void PrintTo(const Change &c, std::ostream *os)
{
    *os << c.name;
}

class CodecRekeyStream : public ::testing::TestWithParam<Change>
{
protected:
    void SetUp() override
    {
        Db db = OpenPackage(path_, OrNull(GetParam().from));
        FillEveryKind(db.get());
        digest_ = EveryKindDigest(db.get());
        ASSERT_GT(std::stoi(Scalar(db.get(), "PRAGMA page_count")), 40 * kCachePages);
    }

    // A connection under `key` with a page cache a small fraction of the file.
    Db OpenSmallCache(const char *key)
    {
        Db db = OpenPackage(path_, OrNull(key));
        EXPECT_EQ(Exec(db.get(), "PRAGMA cache_size=" + std::to_string(kCachePages)), SQLITE_OK);
        return db;
    }

    testvfs::Match IntoPackage() const
    {
        return [path = path_](const Call &call) { return call.path == path; };
    }

    bool OpensWhole(const char *key)
    {
        Db db = OpenPackage(path_, OrNull(key));
        return Scalar(db.get(), "PRAGMA integrity_check") == "ok" && EveryKindDigest(db.get()) == digest_;
    }

    static constexpr int kCachePages = 4;
    TempDir dir_;
    std::string path_ = dir_.File("ZELM.DB3");
    std::string digest_;
};

TEST_P(CodecRekeyStream, KeepsEveryRowRowidAndSchemaEntryWithATinyCache)
{
    const Change &c = GetParam();
    int copyReads = 0;
    bool leaked = false;
    {
        FaultVfs vfs(CodecVfsName());
        Db db = OpenSmallCache(c.from);
        vfs.Before([&](const Call &call) {
            if (call.op == Op::Read && IsTemporaryCopy(call.path)) {
                ++copyReads;
                leaked = leaked || FaultVfs::ReadWhole(call.file).find(kMarker) != std::string::npos;
            }
        });
        ASSERT_EQ(sqlite3_rekey(db.get(), c.to, static_cast<int>(std::strlen(c.to))), 0) << sqlite3_errmsg(db.get());
        EXPECT_EQ(EveryKindDigest(db.get()), digest_) << "the same connection goes on";
    }
    EXPECT_EQ(copyReads > 0, c.rebuilds) << "only a change of reserve builds a copy";
    EXPECT_FALSE(leaked) << "the temporary copy holds plaintext";
    EXPECT_TRUE(LeftoverCopies(dir_.Path()).empty());
    EXPECT_FALSE(std::filesystem::exists(path_ + "-journal"));
    EXPECT_TRUE(OpensWhole(c.to));
    if (*c.to) {
        const auto bytes = ReadFileBytes(path_);
        EXPECT_EQ(std::search(bytes.begin(), bytes.end(), kMarker, kMarker + std::strlen(kMarker)), bytes.end());
    }
}

TEST_P(CodecRekeyStream, WriteFailingMidwayLeavesTheOldKeyAndContent)
{
    const Change &c = GetParam();
    long packageWrites = 0;
    {
        FaultVfs vfs(CodecVfsName());
        Db db = OpenSmallCache(c.from);
        // The disk fills up at the sixth page written into the package, well before the commit.
        vfs.FailNth(Op::Write, 6, SQLITE_FULL, IntoPackage());
        EXPECT_NE(sqlite3_rekey(db.get(), c.to, static_cast<int>(std::strlen(c.to))), 0);
        vfs.Disarm();
        packageWrites = vfs.Count(Op::Write, IntoPackage());
        EXPECT_STREQ(sqlite3_errmsg(db.get()), c.rebuilds ? "Cipher: failed to reserve an envelope space"
                                                          : "Cipher: failed to change the DB password");
        EXPECT_EQ(EveryKindDigest(db.get()), digest_);
        // Pages written after the failure are still under the old key.
        EXPECT_EQ(Exec(db.get(), "UPDATE sample SET body=body WHERE id%2=0"), SQLITE_OK);
    }
    EXPECT_GE(packageWrites, 6) << "the change wrote into the package before it failed";
    EXPECT_TRUE(LeftoverCopies(dir_.Path()).empty());
    EXPECT_TRUE(OpensWhole(c.from));
    Db other = OpenPackage(path_, OrNull(c.to));
    EXPECT_NE(Scalar(other.get(), "PRAGMA integrity_check"), "ok") << "the new key opens the file";
}

// A connection that keeps no journal on disk still gets one for the key change, and its own mode back.
TEST_P(CodecRekeyStream, WithoutAJournalOnDiskAFailureMidwayStillLeavesTheOldKey)
{
    const Change &c = GetParam();
    for (const char *mode : {"off", "memory"}) {
        SCOPED_TRACE(mode);
        FaultVfs vfs(CodecVfsName());
        Db db = OpenSmallCache(c.from);
        ASSERT_EQ(Scalar(db.get(), std::string("PRAGMA journal_mode=") + mode), mode);
        vfs.FailNth(Op::Write, 6, SQLITE_FULL, IntoPackage());
        EXPECT_NE(sqlite3_rekey(db.get(), c.to, static_cast<int>(std::strlen(c.to))), 0);
        vfs.Disarm();
        EXPECT_EQ(EveryKindDigest(db.get()), digest_);
        EXPECT_EQ(Scalar(db.get(), "PRAGMA journal_mode"), mode);
        db.reset();
        EXPECT_TRUE(OpensWhole(c.from));
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, CodecRekeyStream,
                         ::testing::Values(Change{"SameMode", "alpha", "beta", false},
                                           Change{"PlainToBlockwise", "", "aes-ecb-128:beta", false},
                                           Change{"Aes256ToCounter", "alpha", "aes-ctr-128:gamma", true},
                                           Change{"Aes256ToPlain", "alpha", "", true},
                                           Change{"PlainToAes256", "", "alpha", true}),
                         [](const ::testing::TestParamInfo<Change> &param) { return std::string(param.param.name); });

// The copy of a change of reserve takes long; a commit that another connection makes once the copy is
// made must not be overwritten by it.
TEST(CodecRekeyStreamCommit, CommitOfAnotherConnectionWhileTheCopyIsCheckedStopsTheChange)
{
    TempDir dir;
    const std::string path = dir.File("ZELM.DB3");
    Db db = OpenPackage(path, "alpha");
    FillSampleRows(db.get(), 3000);
    ASSERT_EQ(Exec(db.get(), "PRAGMA cache_size=4"), SQLITE_OK);
    Db other = OpenPackage(path, "alpha");
    int attempts = 0;
    bool committed = false;
    {
        FaultVfs vfs(CodecVfsName()); // the copy is opened within the change, so through the layer
        vfs.Before([&](const Call &call) {
            // While the change reads the source the other commit waits (SQLITE_BUSY); it is tried again.
            if (call.op == Op::Read && !committed && IsTemporaryCopy(call.path)) {
                ++attempts;
                committed = Exec(other.get(), "UPDATE sample SET code='other' WHERE id=1") == SQLITE_OK;
            }
        });
        EXPECT_EQ(sqlite3_rekey(db.get(), "aes-ctr-128:x", 13), SQLITE_BUSY);
    }
    ASSERT_TRUE(committed) << attempts << " attempts";
    EXPECT_STREQ(sqlite3_errmsg(db.get()), "Cipher: failed to reserve an envelope space");
    EXPECT_TRUE(LeftoverCopies(dir.Path()).empty());
    other.reset();
    db.reset();
    Db reopened = OpenPackage(path, "alpha");
    EXPECT_EQ(Scalar(reopened.get(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Scalar(reopened.get(), "SELECT code FROM sample WHERE id=1"), "other");
    EXPECT_EQ(Scalar(reopened.get(), "SELECT count(*) FROM sample"), "3000");
}

} // namespace
