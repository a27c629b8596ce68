// One SQLite workload on a package through the codec and on a plain file through SQLite's own VFS:
// 200,000 rows of about 100 bytes inserted in one transaction; a full scan by a fresh connection, once
// fetching every row through the API as a grid load does and once summed inside the engine; and 10,000
// point lookups, once with a page cache that holds the whole file (the codec is never reached) and once
// cold, by a fresh connection with a cache of a few pages. Each iteration runs both, so the ratios
// (codec time : plain time) come from the same run. Each iteration also times one bare AES-256-CBC chain
// over a page and counts the pages the codec handled: the floor of the codec's run is the plain run plus
// one chain per such page, and its ratio to that floor says how far the codec is from what the format
// costs. The statements are those of sqlcipher_workload.sh, which runs them on SQLCipher for comparison.
#include "../common/BenchGoals.h"
#include "../common/PairedRuns.h"
#include "BareChain.h"
#include "cipher/CodecApi.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char *kInsert = "BEGIN; CREATE TABLE t(id INTEGER PRIMARY KEY, body TEXT);"
                                "WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM k WHERE x<200000)"
                                " INSERT INTO t(body) SELECT printf('%08d-%s', x, hex(randomblob(45))) FROM k; COMMIT;";
constexpr const char *kScanRows = "SELECT * FROM t;";
constexpr const char *kScan = "SELECT sum(length(body)) FROM t;";
constexpr const char *kLookups = "WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM k WHERE x<10000)"
                                 " SELECT sum(length(body)) FROM k JOIN t ON t.id=(x*7919)%200000+1;";

struct Folder
{
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "mirdane-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

struct Connection
{
    Connection(const std::string &file, bool codec)
    {
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        codec ? CodecVfsName() : nullptr);
        if (codec)
            sqlite3_key(db, "benchmark-password", 18);
    }
    ~Connection() { sqlite3_close_v2(db); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Steps through every row and reads each column, as a caller that loads the rows does.
    std::size_t Fetch(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        std::size_t bytes = 0;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                benchmark::DoNotOptimize(sqlite3_column_text(statement, i));
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, i));
            }
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE)
            std::abort();
        return bytes;
    }

    void Run(const char *sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", error ? error : "error");
            std::abort();
        }
    }
    sqlite3 *db = nullptr;
};

// Both variants iteration by iteration, against plain and against the floor.
struct Pairs
{
    bench::PairedRuns vsPlain;
    bench::PairedRuns vsFloor;
    std::vector<double> pages;        // pages the codec handled, per iteration
    std::vector<double> chainPerPage; // seconds of one bare chain over a page, per iteration
    bench::BareChain chain;
};

// One iteration of both variants, the side going first changing every iteration: what one run leaves
// behind (dirty pages the system writes back, a warmer cache) then weighs on both alike.
template <class Plain, class Codec>
void Both(benchmark::State &state, Pairs &pairs, Plain &&runPlain, Codec &&runCodec)
{
    std::uint64_t envelopes = 0;
    const double codec = pairs.vsPlain.Run(
        [&] {
            const std::uint64_t before = CodecGetCounts().envelopes;
            runCodec();
            envelopes = CodecGetCounts().envelopes - before;
        },
        runPlain);
    const double plain = pairs.vsPlain.Reference().back();
    const double chain = pairs.chain.SecondsPerPage(128);
    pairs.pages.push_back(double(envelopes));
    pairs.chainPerPage.push_back(chain);
    pairs.vsFloor.Add(codec, plain + double(envelopes) * chain);
    state.SetIterationTime(codec);
}

void Insert(const std::string &file, bool codec)
{
    std::filesystem::remove(file);
    Connection(file, codec).Run(kInsert);
}

// Each ratio is the median of the iterations' own ratios (codec : plain, codec : floor, both timed back to
// back), so an iteration the machine slowed down does not move it; the lowest and highest show the spread.
// goal and limit: the goal against plain, if any; floorGoal and floorLimit: the goal against the floor.
void Report(benchmark::State &state, const Pairs &pairs, const char *goal, double limit, const char *floorGoal,
            double floorLimit)
{
    pairs.vsPlain.Report(state, "codec", "plain");
    state.counters["codec_pages"] = bench::Median(pairs.pages);
    state.counters["chain_us_per_page"] = bench::Median(pairs.chainPerPage) * 1e6;
    state.counters["floor_ms"] = bench::Median(pairs.vsFloor.Reference()) * 1e3;
    state.counters["floor_ratio"] = pairs.vsFloor.Ratio();
    state.counters["floor_ratio_low"] = pairs.vsFloor.Low();
    state.counters["floor_ratio_high"] = pairs.vsFloor.High();
    if (goal)
        bench::RecordGoal(goal, pairs.vsPlain.Ratio(), limit, true, pairs.vsPlain.Low(), pairs.vsPlain.High());
    if (floorGoal)
        bench::RecordGoal(floorGoal, pairs.vsFloor.Ratio(), floorLimit, true, pairs.vsFloor.Low(),
                          pairs.vsFloor.High());
}

void BM_Insert200k(benchmark::State &state)
{
    Folder folder;
    const std::string plainFile = (folder.path / "plain.db").string();
    const std::string codecFile = (folder.path / "package.db3").string();
    Pairs pairs;
    for (auto _ : state)
        Both(
            state, pairs, [&] { Insert(plainFile, false); }, [&] { Insert(codecFile, true); });
    Report(state, pairs, "insert 200,000 rows, time vs plain", 1.15, "insert 200,000 rows, time vs floor", 1.10);
}

// A fresh connection per pass, so every page comes from the file (through the codec, for the package).
template <class Work>
void CompareFreshConnections(benchmark::State &state, Work &&work, const char *goal = nullptr, double limit = 0,
                             const char *floorGoal = nullptr, double floorLimit = 0)
{
    Folder folder;
    const std::string plainFile = (folder.path / "plain.db").string();
    const std::string codecFile = (folder.path / "package.db3").string();
    Insert(plainFile, false);
    Insert(codecFile, true);
    Pairs pairs;
    for (auto _ : state)
        Both(
            state, pairs,
            [&] {
                Connection db(plainFile, false);
                work(db);
            },
            [&] {
                Connection db(codecFile, true);
                work(db);
            });
    Report(state, pairs, goal, limit, floorGoal, floorLimit);
}

void BM_FullScanRows(benchmark::State &state)
{
    CompareFreshConnections(
        state, [](Connection &db) { db.Fetch(kScanRows); }, "full scan, rows fetched, time vs plain", 1.6,
        "full scan, rows fetched, time vs floor", 1.05);
}

void BM_FullScanSummed(benchmark::State &state)
{
    CompareFreshConnections(state, [](Connection &db) { db.Run(kScan); });
}

void BM_PointLookups10k(benchmark::State &state)
{
    Folder folder;
    const std::string plainFile = (folder.path / "plain.db").string();
    const std::string codecFile = (folder.path / "package.db3").string();
    Insert(plainFile, false);
    Insert(codecFile, true);
    Connection plainDb(plainFile, false), codecDb(codecFile, true);
    for (Connection *c : {&plainDb, &codecDb}) { // a cache that holds the file, filled once
        c->Run("PRAGMA cache_size=-200000");
        c->Run(kScan);
    }
    Pairs pairs;
    for (auto _ : state)
        Both(
            state, pairs, [&] { plainDb.Run(kLookups); }, [&] { codecDb.Run(kLookups); });
    Report(state, pairs, nullptr, 0, nullptr, 0);
}

// The same lookups with a cold page cache: a fresh connection per batch whose cache holds a handful of
// pages, so nearly every b-tree page a lookup visits comes from the file (the operating system's cache
// keeps the file itself) and, for the package, goes through the codec.
void BM_PointLookups10kCold(benchmark::State &state)
{
    CompareFreshConnections(
        state,
        [](Connection &db) {
            db.Run("PRAGMA cache_size=16");
            db.Run(kLookups);
        },
        nullptr, 0, "10,000 point lookups, cold cache, time vs floor", 1.10);
}

} // namespace

BENCHMARK(BM_Insert200k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_FullScanRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FullScanSummed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PointLookups10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_PointLookups10kCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
