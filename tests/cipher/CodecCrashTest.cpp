// Crash safety: a child process writes to a keyed package, or changes its key, and is killed with SIGKILL
// at moments drawn from a fixed seed. After every kill the package must open whole, in a committed state.
#include "CipherTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace ciphertest;

constexpr int kRounds = 60;
constexpr int kResidues = 10;

// Runs body in a child process, kills it `delay` after its first report, and returns every number it
// reported through the pipe. The child must never end on its own; if it does, exitCode says how.
std::vector<std::uint32_t> RunAndKill(const std::function<void(int)> &body, std::chrono::microseconds delay,
                                      int &exitCode)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        body(fds[1]);
        _exit(3);
    }
    close(fds[1]);
    // The clock starts at the child's first completed step, so every round makes progress however
    // loaded the machine is; the kill then lands somewhere in the steps that follow.
    std::vector<std::uint32_t> reported;
    std::uint32_t value = 0;
    if (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
        reported.push_back(value);
        std::this_thread::sleep_for(delay);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    exitCode = WIFSIGNALED(status) ? 0 : WEXITSTATUS(status) + 100;
    while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
        reported.push_back(value);
    close(fds[0]);
    return reported;
}

void Report(int fd, std::uint32_t value)
{
    if (write(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value))
        _exit(4);
}

// Transaction n sets `state.n` to n, adds 20 rows for n, keeps only the rows of the last three
// transactions, and stamps n on every tenth row of a table that spans the whole file.
[[noreturn]] void WriteForever(const std::string &path, const std::string &synchronous, int fd)
{
    Db db = OpenPackage(path, "secret");
    // A tiny cache makes the engine write pages into the file before the commit, so the journal matters.
    if (Exec(db.get(), "PRAGMA cache_size=8; PRAGMA synchronous=" + synchronous) != SQLITE_OK)
        _exit(5);
    std::uint32_t n = static_cast<std::uint32_t>(std::stoul(Scalar(db.get(), "SELECT n FROM state")));
    for (;;) {
        ++n;
        const std::string t = std::to_string(n);
        const std::string sql = "BEGIN; UPDATE state SET n=" + t + ";"
                                + "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM k WHERE i<20)"
                                  " INSERT INTO rows(t, i, body) SELECT "
                                + t + ", i, printf('%0200d', " + t + "*1000+i) FROM k;"
                                + "DELETE FROM rows WHERE t<=" + t + "-3;" + "UPDATE filler SET v=" + t
                                + " WHERE id%10=" + std::to_string(n % kResidues) + ";" + "COMMIT;";
        if (Exec(db.get(), sql) != SQLITE_OK)
            _exit(6);
        Report(fd, n);
    }
}

// The value row group r carries after transaction n: the last m <= n with m = r (mod 10), else 0.
std::uint32_t Stamp(std::uint32_t n, std::uint32_t r)
{
    if (n < r || (r == 0 && n < kResidues))
        return 0;
    return n - (n - r) % kResidues;
}

void ExpectCommittedState(sqlite3 *db, std::uint32_t n)
{
    ASSERT_EQ(Scalar(db, "PRAGMA integrity_check"), "ok");
    const std::uint32_t kept = n < 3 ? n : 3;
    EXPECT_EQ(Scalar(db, "SELECT count(*) FROM rows"), std::to_string(kept * 20));
    EXPECT_EQ(Scalar(db, "SELECT count(*) FROM rows WHERE t>" + std::to_string(n) + " OR t<=" + std::to_string(n)
                             + "-3 OR body<>printf('%0200d', t*1000+i)"),
              "0");
    for (std::uint32_t r = 0; r < kResidues; ++r) {
        const std::string stamp = std::to_string(Stamp(n, r));
        EXPECT_EQ(Scalar(db, "SELECT min(v) || '-' || max(v) FROM filler WHERE id%10=" + std::to_string(r)),
                  stamp + "-" + stamp)
            << "residue " << r;
    }
}

// With synchronous=OFF the engine counts journal records by the file's size instead of its header, so a
// record cut short by the kill is read back too.
class CodecCrashWriter : public ::testing::TestWithParam<const char *>
{
};

TEST_P(CodecCrashWriter, KilledWriterLeavesTheLastCommittedOrTheCommittingState)
{
    TempDir dir;
    const std::string path = dir.File("ZELM.DB3");
    {
        Db db = OpenPackage(path, "secret");
        ASSERT_EQ(Exec(db.get(), "CREATE TABLE state(n INTEGER); INSERT INTO state VALUES(0);"
                                 "CREATE TABLE rows(t INTEGER, i INTEGER, body TEXT);"
                                 "CREATE TABLE filler(id INTEGER PRIMARY KEY, v INTEGER, pad TEXT);"
                                 "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM k WHERE i<2000)"
                                 " INSERT INTO filler SELECT i, 0, hex(randomblob(50)) FROM k;"),
                  SQLITE_OK);
    }
    std::mt19937 schedule(20240601);
    std::uniform_int_distribution<int> delay(500, 25000);
    std::uint32_t committed = 0;
    int inFlightCommits = 0;
    int hotJournals = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int exitCode = 0;
        const auto reported = RunAndKill([&](int fd) { WriteForever(path, GetParam(), fd); },
                                         std::chrono::microseconds(delay(schedule)), exitCode);
        ASSERT_EQ(exitCode, 0) << "the writer stopped on its own";
        if (!reported.empty())
            committed = reported.back();
        hotJournals += std::filesystem::exists(path + "-journal");
        Db db = OpenPackage(path, "secret");
        const std::uint32_t n = static_cast<std::uint32_t>(std::stoul(Scalar(db.get(), "SELECT n FROM state")));
        ASSERT_TRUE(n == committed || n == committed + 1) << "found " << n << ", last reported " << committed;
        inFlightCommits += n == committed + 1;
        committed = n;
        ExpectCommittedState(db.get(), n);
    }
    // The kills must have hit the writer at work: it made progress, and journals were left to roll back.
    EXPECT_GE(committed, static_cast<std::uint32_t>(kRounds));
    EXPECT_GT(hotJournals, 0);
    RecordProperty("commits", static_cast<int>(committed));
    RecordProperty("commits_found_in_flight", inFlightCommits);
    RecordProperty("journals_left_by_kills", hotJournals);
}

INSTANTIATE_TEST_SUITE_P(Synchronous, CodecCrashWriter, ::testing::Values("FULL", "OFF"),
                         [](const ::testing::TestParamInfo<const char *> &param) { return std::string(param.param); });

// The key cycle the changer walks through: same mode, across modes, to no key and back.
const char *const kKeys[] = {"alpha", "beta", "aes-ctr-256:gamma", "", "aes-ecb-128:delta"};
constexpr std::size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

const char *KeyAt(std::size_t index)
{
    const char *key = kKeys[index % kKeyCount];
    return *key ? key : nullptr;
}

[[noreturn]] void ChangeKeysForever(const std::string &path, std::size_t index, int fd)
{
    Db db = OpenPackage(path, KeyAt(index));
    if (Exec(db.get(), "PRAGMA cache_size=8") != SQLITE_OK)
        _exit(5);
    for (;;) {
        const char *next = kKeys[(index + 1) % kKeyCount];
        if (sqlite3_rekey(db.get(), next, static_cast<int>(std::strlen(next))) != 0)
            _exit(6);
        ++index;
        Report(fd, static_cast<std::uint32_t>(index));
    }
}

bool OpensWhole(const std::string &path, const char *key, const std::string &digest)
{
    Db db = OpenPackage(path, key);
    return Scalar(db.get(), "PRAGMA integrity_check") == "ok" && SampleDigest(db.get()) == digest;
}

TEST(CodecCrash, KilledKeyChangeLeavesAFileThatOpensWithTheOldOrTheNewKey)
{
    TempDir dir;
    const std::string path = dir.File("ZELM.DB3");
    std::string digest;
    {
        Db db = OpenPackage(path, KeyAt(0));
        FillSampleRows(db.get(), 2500);
        digest = SampleDigest(db.get());
    }
    std::mt19937 schedule(20240602);
    std::uniform_int_distribution<int> delay(500, 30000);
    std::size_t index = 0;
    int openedWithNew = 0;
    int hotJournals = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", key " + std::to_string(index % kKeyCount));
        int exitCode = 0;
        const auto reported = RunAndKill([&](int fd) { ChangeKeysForever(path, index, fd); },
                                         std::chrono::microseconds(delay(schedule)), exitCode);
        ASSERT_EQ(exitCode, 0) << "the key changer stopped on its own";
        if (!reported.empty())
            index = reported.back();
        hotJournals += std::filesystem::exists(path + "-journal");
        // The old key first: its journal restores an interrupted change; it cannot harm a finished one.
        if (OpensWhole(path, KeyAt(index), digest))
            continue;
        ASSERT_TRUE(OpensWhole(path, KeyAt(index + 1), digest)) << "neither the old nor the new key opens it";
        ++index;
        ++openedWithNew;
    }
    EXPECT_GE(index, static_cast<std::size_t>(kRounds));
    EXPECT_GT(hotJournals, 0);
    RecordProperty("key_changes", static_cast<int>(index));
    RecordProperty("changes_found_committed_but_unreported", openedWithNew);
    RecordProperty("journals_left_by_kills", hotJournals);
}

} // namespace
