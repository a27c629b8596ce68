// The engine's own ways of reaching a keyed file: two connections on a new file, holes it never wrote,
// a backup into it, and files attached to it.
#include "CipherTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

using namespace ciphertest;

class EngineUse : public ::testing::Test
{
protected:
    TempDir dir_;
};

TEST_F(EngineUse, TwoConnectionsKeyingTheSameEmptyFileShareTheSaltTheFirstWriterStores)
{
    const std::string path = dir_.File("ZELM.DB3");
    Db first = OpenPackage(path, "secret");
    Db second = OpenPackage(path, "secret");
    // Both were keyed while the file was empty; the second reads what the first stored, and writes.
    ASSERT_EQ(Exec(first.get(), "CREATE TABLE t(v); INSERT INTO t VALUES(1)"), SQLITE_OK);
    EXPECT_EQ(Scalar(second.get(), "SELECT count(*) FROM t"), "1");
    EXPECT_EQ(Exec(second.get(), "INSERT INTO t VALUES(2)"), SQLITE_OK);
    EXPECT_EQ(Scalar(first.get(), "SELECT sum(v) FROM t"), "3");
    Db third = OpenPackage(path, "secret");
    EXPECT_EQ(Scalar(third.get(), "SELECT sum(v) FROM t"), "3");
}

TEST_F(EngineUse, AFirstTransactionLargerThanTheCacheKeepsTheSaltItWritesWith)
{
    // The engine writes later pages before page 1, leaving zeros where the salt will go.
    const std::string path = dir_.File("ZELM.DB3");
    std::string digest;
    {
        Db db = OpenPackage(path, "secret");
        ASSERT_EQ(Exec(db.get(), "PRAGMA cache_size=10; BEGIN"), SQLITE_OK);
        FillSampleRows(db.get(), 3000);
        ASSERT_EQ(Scalar(db.get(), "SELECT count(*) FROM sample"), "3000");
        ASSERT_EQ(Exec(db.get(), "COMMIT"), SQLITE_OK);
        digest = SampleDigest(db.get());
    }
    Db db = OpenPackage(path, "secret");
    EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(SampleDigest(db.get()), digest);
}

// Zeroed blocks are a common outcome of a power cut: a page of zeros inside a keyed file is damage like
// any other changed byte.
TEST_F(EngineUse, AStoredPageOfZerosIsRefusedLikeAnyOtherBadPage)
{
    const std::string path = dir_.File("ZELM.DB3");
    Db db = OpenPackage(path, "secret");
    FillSampleRows(db.get(), 200);
    sqlite3_file *file = nullptr;
    ASSERT_EQ(sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_FILE_POINTER, &file), SQLITE_OK);
    auto bytes = ReadFileBytes(path);
    const std::size_t end = bytes.size();
    bytes.resize(end + 2 * 4096, 0);
    bytes[end + 4096 + 100] = 1; // the second page: zeros but for one byte
    WriteFileBytes(path, bytes);

    std::vector<std::uint8_t> page(4096, 0xee);
    for (const std::size_t offset : {end, end + 4096}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(file->pMethods->xRead(file, page.data(), 4096, static_cast<sqlite3_int64>(offset)),
                  SQLITE_IOERR_DATA);
        EXPECT_EQ(LastCodecError(db.get()).code, 1603);
    }
}

TEST_F(EngineUse, ALongTextWhoseLastOverflowPageWasZeroedIsRefusedAndTheFileStaysAsItIs)
{
    const std::string path = dir_.File("ZELM.DB3");
    {
        Db db = OpenPackage(path, "secret");
        FillSampleRows(db.get(), 100);
    }
    const std::uint32_t zeroed = ZeroLastOverflowPage(path, "secret");
    ASSERT_NE(zeroed, 0u);
    const auto damaged = ReadFileBytes(path);
    const auto pageOf = [&zeroed](const std::vector<std::uint8_t> &bytes) {
        return std::vector<std::uint8_t>(bytes.begin() + (zeroed - 1) * 4096, bytes.begin() + zeroed * 4096);
    };
    {
        Db db = OpenPackage(path, "secret");
        EXPECT_NE(Exec(db.get(), "SELECT length(v), instr(v, char(0)) FROM longtext"), SQLITE_OK);
        EXPECT_EQ(LastCodecError(db.get()).code, 1603);
        // What the login does after reading: a purge and a VACUUM, which must not seal the damage in.
        EXPECT_NE(Exec(db.get(), "DELETE FROM sample WHERE id > 50; VACUUM"), SQLITE_OK);
    }
    EXPECT_EQ(pageOf(ReadFileBytes(path)), pageOf(damaged));
    Db db = OpenPackage(path, "secret");
    EXPECT_NE(Exec(db.get(), "SELECT length(v) FROM longtext"), SQLITE_OK);
    EXPECT_EQ(LastCodecError(db.get()).code, 1603);
}

class EngineUseNeverWrittenPages : public EngineUse, public ::testing::WithParamInterface<KeyAndPageSize>
{
};

// Pages the engine allocates and never writes (freed in the transaction that made them, with secure_delete
// off) are sealed zero pages, not holes: the file holds no page of zeros, and the pages are used again
// without an I/O error.
TEST_P(EngineUseNeverWrittenPages, LeaveNoHoleAndAreUsedAgain)
{
    const KeyAndPageSize &c = GetParam();
    const std::string path = dir_.File("ZELM.DB3");
    Db db = OpenPackage(path, c.key);
    ASSERT_EQ(Exec(db.get(), "PRAGMA page_size=" + std::to_string(c.pageSize)
                                 + "; PRAGMA secure_delete=OFF;"
                                   "PRAGMA cache_size=10; CREATE TABLE t(a, b)"),
              SQLITE_OK);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // A long value's pages, freed in the transaction that made them, are never written; the engine
        // writes only the last page of the grown file.
        ASSERT_EQ(Exec(db.get(), "BEGIN; INSERT INTO t VALUES(1, randomblob(50000)); DELETE FROM t WHERE a=1;"
                                 "INSERT INTO t VALUES(2, randomblob(100)); COMMIT"),
                  SQLITE_OK)
            << LastCodecError(db.get()).text;
    }
    const auto bytes = ReadFileBytes(path);
    const auto size = static_cast<std::size_t>(c.pageSize);
    int zeroPages = 0;
    for (std::size_t at = size; at + size <= bytes.size(); at += size)
        zeroPages += std::all_of(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size),
                                 [](std::uint8_t b) { return b == 0; });
    EXPECT_EQ(zeroPages, 0);
    db.reset();
    Db again = OpenPackage(path, c.key);
    EXPECT_EQ(Exec(again.get(), "PRAGMA secure_delete=ON; INSERT INTO t VALUES(3, randomblob(200000));"
                                "DELETE FROM t WHERE a = 3"),
              SQLITE_OK)
        << LastCodecError(again.get()).text;
    EXPECT_EQ(Scalar(again.get(), "PRAGMA integrity_check"), "ok");
}

INSTANTIATE_TEST_SUITE_P(Modes, EngineUseNeverWrittenPages,
                         ::testing::Values(KeyAndPageSize{"secret", 1024}, KeyAndPageSize{"secret", 4096},
                                           KeyAndPageSize{"aes-ctr-256:secret", 512},
                                           KeyAndPageSize{"aes-ctr-256:secret", 8192},
                                           KeyAndPageSize{"aes-ecb-256:secret", 4096}));

TEST_F(EngineUse, BackupFromAnOrdinaryFileIntoAKeyedOneFailsCleanly)
{
    const std::string plain = dir_.File("plain.db");
    {
        Db db = OpenPlain(plain);
        FillSampleRows(db.get(), 300);
    }
    const std::string path = dir_.File("ZELM.DB3");
    std::string digest;
    {
        Db db = OpenPackage(path, "secret");
        FillSampleRows(db.get(), 50);
        digest = SampleDigest(db.get());
    }
    {
        Db source = OpenPlain(plain);
        Db target = OpenPackage(path, "secret");
        sqlite3_backup *backup = sqlite3_backup_init(target.get(), "main", source.get(), "main");
        ASSERT_NE(backup, nullptr);
        const int step = sqlite3_backup_step(backup, -1);
        const int finish = sqlite3_backup_finish(backup);
        EXPECT_NE(step, SQLITE_DONE);
        EXPECT_NE(finish, SQLITE_OK);
    }
    Db db = OpenPackage(path, "secret");
    EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(SampleDigest(db.get()), digest) << "the keyed file keeps what it held";
}

struct BackupCase
{
    const char *key;
    int sourcePageSize;
    int targetPageSize; // 0: a new file
};

void PrintTo(const BackupCase &c, std::ostream *os)
{
    *os << c.key << " " << c.sourcePageSize << " to " << c.targetPageSize;
}

class EngineUseBackup : public EngineUse, public ::testing::WithParamInterface<BackupCase>
{
protected:
    std::string MakeKeyed(const std::string &name, int pageSize, int rows, std::string &digest)
    {
        const std::string path = dir_.File(name);
        Db db = OpenPackage(path, GetParam().key);
        EXPECT_EQ(Exec(db.get(), "PRAGMA page_size=" + std::to_string(pageSize)), SQLITE_OK);
        FillSampleRows(db.get(), rows);
        digest = SampleDigest(db.get());
        return path;
    }
};

// Pages are sealed one by one at their size: a backup between keyed files either gives a target that reads
// back at the source's page size, or fails with the target's rows untouched; never success over a target no
// key reads.
TEST_P(EngineUseBackup, EitherReadsBackOrFailsWithTheTargetUntouched)
{
    const BackupCase &c = GetParam();
    std::string sourceDigest;
    std::string targetDigest;
    const std::string source = MakeKeyed("source.db3", c.sourcePageSize, 700, sourceDigest);
    const std::string target =
        c.targetPageSize == 0 ? dir_.File("ZELM.DB3") : MakeKeyed("ZELM.DB3", c.targetPageSize, 90, targetDigest);
    int step = 0;
    int finish = 0;
    {
        Db from = OpenPackage(source, c.key);
        Db into = OpenPackage(target, c.key);
        sqlite3_backup *backup = sqlite3_backup_init(into.get(), "main", from.get(), "main");
        ASSERT_NE(backup, nullptr);
        step = sqlite3_backup_step(backup, -1);
        finish = sqlite3_backup_finish(backup);
    }
    Db db = OpenPackage(target, c.key);
    EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
    if (step == SQLITE_DONE && finish == SQLITE_OK) {
        EXPECT_EQ(SampleDigest(db.get()), sourceDigest);
        EXPECT_EQ(Scalar(db.get(), "PRAGMA page_size"), std::to_string(c.sourcePageSize));
    } else {
        EXPECT_NE(c.sourcePageSize, c.targetPageSize) << "a backup of the same page size works";
        EXPECT_EQ(SampleDigest(db.get()), targetDigest);
    }
    if (c.targetPageSize == 0 || c.targetPageSize == c.sourcePageSize) {
        EXPECT_EQ(step, SQLITE_DONE);
    }
}

INSTANTIATE_TEST_SUITE_P(PageSizes, EngineUseBackup,
                         ::testing::Values(BackupCase{"secret", 1024, 4096}, BackupCase{"secret", 4096, 1024},
                                           BackupCase{"secret", 512, 65536}, BackupCase{"secret", 65536, 512},
                                           BackupCase{"secret", 4096, 4096}, BackupCase{"secret", 8192, 0},
                                           BackupCase{"aes-ctr-256:secret", 1024, 4096},
                                           BackupCase{"aes-ctr-256:secret", 4096, 1024},
                                           BackupCase{"aes-ctr-256:secret", 2048, 2048},
                                           BackupCase{"aes-ctr-256:secret", 1024, 0}));

enum class Authorizer { Codecs, Callers, Cleared };

int AllowEverything(void *, int, const char *, const char *, const char *, const char *)
{
    return SQLITE_OK;
}

void PrintTo(Authorizer a, std::ostream *os)
{
    *os << (a == Authorizer::Codecs ? "Codecs" : a == Authorizer::Callers ? "Callers" : "Cleared");
}

class EngineUseAttach : public EngineUse, public ::testing::WithParamInterface<Authorizer>
{
protected:
    Db OpenKeyed(const std::string &path)
    {
        Db db = OpenPackage(path, "aes-ctr-256:secret");
        if (GetParam() == Authorizer::Callers)
            sqlite3_set_authorizer(db.get(), AllowEverything, nullptr);
        else if (GetParam() == Authorizer::Cleared)
            sqlite3_set_authorizer(db.get(), nullptr, nullptr);
        return db;
    }
};

// Whatever a caller does with the authorizer, a keyed connection writes no plaintext database file: a new,
// empty or plain file attached to it, or a VACUUM INTO target, is refused with the codec's text.
TEST_P(EngineUseAttach, NoPlaintextFileIsWrittenWhateverTheAuthorizer)
{
    const std::string path = dir_.File("ZELM.DB3");
    const std::string plain = dir_.File("plain.db");
    {
        Db db = OpenPlain(plain);
        ASSERT_EQ(Exec(db.get(), "CREATE TABLE t(v); INSERT INTO t VALUES('old')"), SQLITE_OK);
    }
    const auto plainBefore = ReadFileBytes(plain);
    Db db = OpenKeyed(path);
    FillSampleRows(db.get(), 100);
    const std::string fresh = dir_.File("aux.db");
    const std::string into = dir_.File("copy.db");
    for (const std::string &sql :
         {"ATTACH '" + fresh + "' AS aux; CREATE TABLE aux.t(v); INSERT INTO aux.t SELECT body FROM sample",
          "ATTACH '" + plain + "' AS aux; INSERT INTO aux.t SELECT body FROM sample", "VACUUM INTO '" + into + "'"}) {
        SCOPED_TRACE(sql);
        EXPECT_NE(Exec(db.get(), sql), SQLITE_OK);
        EXPECT_EQ(LastCodecError(db.get()).text,
                  "Cipher: an encrypted database cannot attach a file or VACUUM INTO one: the file would not be "
                  "encrypted");
        Exec(db.get(), "DETACH aux");
    }
    EXPECT_FALSE(std::filesystem::exists(fresh) && std::filesystem::file_size(fresh) > 0);
    EXPECT_FALSE(std::filesystem::exists(into) && std::filesystem::file_size(into) > 0);
    EXPECT_EQ(ReadFileBytes(plain), plainBefore);
    // Memory stays allowed, and so does VACUUM (its copy lives in memory).
    EXPECT_EQ(Exec(db.get(), "ATTACH ':memory:' AS m; CREATE TABLE m.t(v); DETACH m"), SQLITE_OK);
    EXPECT_EQ(Exec(db.get(), "VACUUM"), SQLITE_OK);
    EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
}

// A file stored under the main database's key is attached under that key and mode, and stays keyed.
TEST_P(EngineUseAttach, AFileStoredUnderTheKeyIsAttachedUnderIt)
{
    const std::string other = dir_.File("other.db3");
    {
        Db db = OpenPackage(other, "aes-ctr-256:secret");
        FillSampleRows(db.get(), 40);
    }
    Db db = OpenKeyed(dir_.File("ZELM.DB3"));
    FillSampleRows(db.get(), 10);
    ASSERT_EQ(Exec(db.get(), "ATTACH '" + other + "' AS aux"), SQLITE_OK) << sqlite3_errmsg(db.get());
    EXPECT_EQ(Scalar(db.get(), "SELECT count(*) FROM aux.sample"), "40");
    EXPECT_EQ(Exec(db.get(), "INSERT INTO aux.sample(code, body) SELECT code, 'added' FROM main.sample"), SQLITE_OK)
        << sqlite3_errmsg(db.get());
    EXPECT_EQ(Exec(db.get(), "DETACH aux"), SQLITE_OK);
    db.reset();
    const auto bytes = ReadFileBytes(other);
    const std::string added = "added";
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), added.begin(), added.end()), bytes.end());
    Db reopened = OpenPackage(other, "aes-ctr-256:secret");
    EXPECT_EQ(Scalar(reopened.get(), "SELECT count(*) FROM sample WHERE body='added'"), "10");
    EXPECT_EQ(Scalar(reopened.get(), "PRAGMA integrity_check"), "ok");
}

INSTANTIATE_TEST_SUITE_P(Authorizers, EngineUseAttach,
                         ::testing::Values(Authorizer::Codecs, Authorizer::Callers, Authorizer::Cleared),
                         [](const ::testing::TestParamInfo<Authorizer> &param) {
                             std::ostringstream name;
                             PrintTo(param.param, &name);
                             return name.str();
                         });

TEST_F(EngineUse, TheShimNamesItselfInFrontOfTheVfsBelowIt)
{
    Db db = OpenPackage(dir_.File("ZELM.DB3"), "secret");
    char *name = nullptr;
    ASSERT_EQ(sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_VFSNAME, &name), SQLITE_OK);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), std::string("mirdane-cipher/") + sqlite3_vfs_find(nullptr)->zName);
    sqlite3_free(name);
}

} // namespace
