// A file layer stacked over the codec that hands it its own copy of every file name, as SQLite's multiplex
// and quota layers do: the codec must still find each journal's database, seal its records under the key
// and play a journal left by a crash back through it.
#include "CipherTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <list>
#include <string>

namespace {

using namespace ciphertest;

constexpr const char *LayerName = "name-copying";

// Copies of names, each in a record of the layer's own in front of it (SQLite's names carry the engine's
// own bookkeeping there). They live until the layer goes: SQLite keeps using a name while its file is open.
std::list<std::string> NameCopies;
sqlite3_vfs Layer{};

sqlite3_vfs *Below()
{
    return static_cast<sqlite3_vfs *>(Layer.pAppData);
}

int CopyingOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    const char *copy = nullptr;
    if (name) {
        std::string record(24, '\x5a');
        record.append(name, std::strlen(name) + 1);
        record.append(4, '\0'); // the end of the (empty) list of URI parameters
        copy = NameCopies.emplace_back(std::move(record)).data() + 24;
    }
    return Below()->xOpen(Below(), copy, file, flags, outFlags);
}

int PassDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    return Below()->xDelete(Below(), name, syncDir);
}

int PassAccess(sqlite3_vfs *, const char *name, int flags, int *result)
{
    return Below()->xAccess(Below(), name, flags, result);
}

int PassFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return Below()->xFullPathname(Below(), name, size, out);
}

int PassRandomness(sqlite3_vfs *, int bytes, char *out)
{
    return Below()->xRandomness(Below(), bytes, out);
}

int PassSleep(sqlite3_vfs *, int micros)
{
    return Below()->xSleep(Below(), micros);
}

int PassCurrentTime(sqlite3_vfs *, double *now)
{
    return Below()->xCurrentTime(Below(), now);
}

class NameCopyingLayer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sqlite3_vfs *codec = sqlite3_vfs_find(CodecVfsName());
        Layer = sqlite3_vfs{};
        Layer.iVersion = 1;
        Layer.szOsFile = codec->szOsFile;
        Layer.mxPathname = codec->mxPathname;
        Layer.zName = LayerName;
        Layer.pAppData = codec;
        Layer.xOpen = CopyingOpen;
        Layer.xDelete = PassDelete;
        Layer.xAccess = PassAccess;
        Layer.xFullPathname = PassFullPathname;
        Layer.xRandomness = PassRandomness;
        Layer.xSleep = PassSleep;
        Layer.xCurrentTime = PassCurrentTime;
        sqlite3_vfs_register(&Layer, 0);
    }
    static void TearDownTestSuite()
    {
        sqlite3_vfs_unregister(&Layer);
        NameCopies.clear();
    }

    static Db OpenThroughLayer(const std::string &path)
    {
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, LayerName);
        Db db(raw);
        EXPECT_EQ(sqlite3_key(db.get(), "secret", 6), SQLITE_OK);
        return db;
    }

    TempDir dir_;
};

bool Holds(const std::vector<std::uint8_t> &bytes, const std::string &text)
{
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

TEST_F(NameCopyingLayer, WritesSealedJournalsAndPlaysACrashedOneBack)
{
    const std::string path = dir_.File("ZELM.DB3");
    const std::string crashed = dir_.File("crashed.db3");
    std::string before;
    {
        Db db = OpenThroughLayer(path);
        FillSampleRows(db.get(), 2000);
        before = SampleDigest(db.get());
        // A change larger than the cache writes pages into the file before its commit, journal first.
        ASSERT_EQ(Exec(db.get(), "PRAGMA cache_size=5; BEGIN; PRAGMA user_version=7;"
                                 "UPDATE sample SET body=upper(hex(randomblob(60)));"),
                  SQLITE_OK);
        const auto journal = ReadFileBytes(path + "-journal");
        ASSERT_GT(journal.size(), 4096u);
        // The journal holds the rows as they were: sealed, their text never shows.
        EXPECT_FALSE(Holds(journal, "C000001"));
        std::filesystem::copy_file(path, crashed);
        std::filesystem::copy_file(path + "-journal", crashed + "-journal");
        ASSERT_EQ(Exec(db.get(), "COMMIT"), SQLITE_OK);
    }
    {
        Db db = OpenThroughLayer(path);
        EXPECT_EQ(Scalar(db.get(), "SELECT count(*) FROM sample WHERE length(body)=120"), "2000");
        EXPECT_EQ(Scalar(db.get(), "PRAGMA user_version"), "7");
    }
    Db db = OpenThroughLayer(crashed);
    EXPECT_EQ(SampleDigest(db.get()), before);
    EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
    EXPECT_FALSE(std::filesystem::exists(crashed + "-journal"));
}

} // namespace
