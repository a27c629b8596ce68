// A key change that streams: a database many times larger than the page cache is re-keyed with every row,
// rowid and schema entry kept; a change of reserve builds its copy in a temporary file that holds no
// plaintext and is gone afterwards; a change that fails midway, or meets another connection's commit,
// leaves the file under its old key with its content.
//
// The unix VFS below the shim lets its system calls be replaced; the hooks here watch or fail the reads,
// writes and opens of the key change.
#include "CipherTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace {

using namespace ciphertest;

using PreadCall = ssize_t (*)(int, void *, size_t, off_t);
using Pread64Call = ssize_t (*)(int, void *, size_t, off64_t);
using PwriteCall = ssize_t (*)(int, const void *, size_t, off_t);
using Pwrite64Call = ssize_t (*)(int, const void *, size_t, off64_t);

// What a hook is told: the path of the file (as /proc shows it, " (deleted)" after an unlinked name) and
// whether the call is a write. Returning false fails the call with ENOSPC.
using Watcher = std::function<bool(const std::string &path, int fd, bool write)>;

Watcher *gWatcher = nullptr;
bool gInHook = false;
PreadCall gPread = nullptr;
Pread64Call gPread64 = nullptr;
PwriteCall gPwrite = nullptr;
Pwrite64Call gPwrite64 = nullptr;

std::string PathOf(int fd)
{
    char target[4096];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "";
}

// The watcher runs outside any hook it causes itself (it may use SQLite on another connection).
bool Allowed(int fd, bool write)
{
    if (gInHook || !gWatcher)
        return true;
    gInHook = true;
    const bool allowed = (*gWatcher)(PathOf(fd), fd, write);
    gInHook = false;
    return allowed;
}

ssize_t HookedPread(int fd, void *buffer, size_t count, off_t offset)
{
    Allowed(fd, false);
    return gPread(fd, buffer, count, offset);
}

ssize_t HookedPread64(int fd, void *buffer, size_t count, off64_t offset)
{
    Allowed(fd, false);
    return gPread64(fd, buffer, count, offset);
}

ssize_t HookedPwrite(int fd, const void *buffer, size_t count, off_t offset)
{
    if (!Allowed(fd, true)) {
        errno = ENOSPC;
        return -1;
    }
    return gPwrite(fd, buffer, count, offset);
}

ssize_t HookedPwrite64(int fd, const void *buffer, size_t count, off64_t offset)
{
    if (!Allowed(fd, true)) {
        errno = ENOSPC;
        return -1;
    }
    return gPwrite64(fd, buffer, count, offset);
}

// While it lives, every read and write of the unix VFS passes `watcher`.
class IoHooks
{
public:
    explicit IoHooks(Watcher watcher) : watcher_(std::move(watcher)), unix_(sqlite3_vfs_find("unix"))
    {
        gWatcher = &watcher_;
        gPread = reinterpret_cast<PreadCall>(unix_->xGetSystemCall(unix_, "pread"));
        gPread64 = reinterpret_cast<Pread64Call>(unix_->xGetSystemCall(unix_, "pread64"));
        gPwrite = reinterpret_cast<PwriteCall>(unix_->xGetSystemCall(unix_, "pwrite"));
        gPwrite64 = reinterpret_cast<Pwrite64Call>(unix_->xGetSystemCall(unix_, "pwrite64"));
        unix_->xSetSystemCall(unix_, "pread", reinterpret_cast<sqlite3_syscall_ptr>(HookedPread));
        unix_->xSetSystemCall(unix_, "pread64", reinterpret_cast<sqlite3_syscall_ptr>(HookedPread64));
        unix_->xSetSystemCall(unix_, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(HookedPwrite));
        unix_->xSetSystemCall(unix_, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(HookedPwrite64));
    }
    ~IoHooks()
    {
        for (const char *name : {"pread", "pread64", "pwrite", "pwrite64"})
            unix_->xSetSystemCall(unix_, name, nullptr);
        gWatcher = nullptr;
    }
    IoHooks(const IoHooks &) = delete;
    IoHooks &operator=(const IoHooks &) = delete;

private:
    Watcher watcher_;
    sqlite3_vfs *unix_;
};

bool IsTemporaryCopy(const std::string &path)
{
    return path.find(".rekey-") != std::string::npos;
}

// The whole file behind fd, read without passing the hooks.
std::string FileBehind(int fd)
{
    std::string bytes;
    char buffer[65536];
    off_t offset = 0;
    ssize_t n;
    while ((n = ::pread(fd, buffer, sizeof buffer, offset)) > 0) {
        bytes.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
    return bytes;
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
        Db db = OpenSmallCache(c.from);
        IoHooks hooks([&](const std::string &path, int fd, bool write) {
            if (!write && IsTemporaryCopy(path)) {
                ++copyReads;
                leaked = leaked || FileBehind(fd).find(kMarker) != std::string::npos;
            }
            return true;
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
    int packageWrites = 0;
    {
        Db db = OpenSmallCache(c.from);
        {
            // The disk fills up at the sixth page written into the package, well before the commit.
            IoHooks hooks([&](const std::string &path, int, bool write) {
                return !(write && path == path_ && ++packageWrites == 6);
            });
            EXPECT_NE(sqlite3_rekey(db.get(), c.to, static_cast<int>(std::strlen(c.to))), 0);
        }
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
        Db db = OpenSmallCache(c.from);
        ASSERT_EQ(Scalar(db.get(), std::string("PRAGMA journal_mode=") + mode), mode);
        int packageWrites = 0;
        {
            IoHooks hooks([&](const std::string &path, int, bool write) {
                return !(write && path == path_ && ++packageWrites == 6);
            });
            EXPECT_NE(sqlite3_rekey(db.get(), c.to, static_cast<int>(std::strlen(c.to))), 0);
        }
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
        IoHooks hooks([&](const std::string &file, int, bool write) {
            // While the change reads the source the other commit waits (SQLITE_BUSY); it is tried again.
            if (!write && !committed && IsTemporaryCopy(file)) {
                ++attempts;
                committed = Exec(other.get(), "UPDATE sample SET code='other' WHERE id=1") == SQLITE_OK;
            }
            return true;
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
