// One SQLite workload on a package through the codec and on a plain file through SQLite's own VFS:
// 200,000 rows of about 100 bytes inserted in one transaction; a full scan by a fresh connection, once
// fetching every row through the API as a grid load does and once summed inside the engine; and 10,000
// point lookups, once with a page cache that holds the whole file (the codec is never reached) and once
// cold, by a fresh connection with a cache of a few pages. Each iteration runs both, so the ratios
// (codec time : plain time) come from the same run. The statements are those of sqlcipher_workload.sh,
// which runs them on SQLCipher for comparison.
#include "../common/BenchGoals.h"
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

template <class F>
double Seconds(F &&work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The times of both variants, iteration by iteration.
struct Pairs
{
    std::vector<double> plain;
    std::vector<double> codec;
};

// One iteration of both variants, the first going first in every other iteration: what one run leaves
// behind (dirty pages the system writes back, a warmer cache) then weighs on both alike.
template <class Plain, class Codec>
void Both(benchmark::State &state, Pairs &pairs, Plain &&runPlain, Codec &&runCodec)
{
    double p = 0, c = 0;
    if (pairs.plain.size() % 2 == 0) {
        p = Seconds(runPlain);
        c = Seconds(runCodec);
    } else {
        c = Seconds(runCodec);
        p = Seconds(runPlain);
    }
    pairs.plain.push_back(p);
    pairs.codec.push_back(c);
    state.SetIterationTime(c);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Insert(const std::string &file, bool codec)
{
    std::filesystem::remove(file);
    Connection(file, codec).Run(kInsert);
}

// The ratio is the median of the iterations' own ratios (codec : plain, both timed back to back), so an
// iteration the machine slowed down does not move it; the lowest and highest show the spread.
// limit: the goal for that ratio, or 0 where there is none.
void Report(benchmark::State &state, const Pairs &pairs, const char *goal = nullptr, double limit = 0)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < pairs.plain.size(); ++i)
        ratios.push_back(pairs.codec[i] / pairs.plain[i]);
    const double ratio = Median(ratios);
    state.counters["plain_ms"] = Median(pairs.plain) * 1e3;
    state.counters["codec_ms"] = Median(pairs.codec) * 1e3;
    state.counters["ratio"] = ratio;
    state.counters["ratio_low"] = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_high"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
    if (goal)
        bench::RecordGoal(goal, ratio, limit, true);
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
    Report(state, pairs, "insert 200,000 rows, time vs plain", 1.15);
}

// A fresh connection per pass, so every page comes from the file (through the codec, for the package).
template <class Work>
void CompareFreshConnections(benchmark::State &state, Work &&work, const char *goal = nullptr, double limit = 0)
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
    Report(state, pairs, goal, limit);
}

void BM_FullScanRows(benchmark::State &state)
{
    CompareFreshConnections(
        state, [](Connection &db) { db.Fetch(kScanRows); }, "full scan, rows fetched, time vs plain", 1.6);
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
    Report(state, pairs);
}

// The same lookups with a cold page cache: a fresh connection per batch whose cache holds a handful of
// pages, so nearly every b-tree page a lookup visits comes from the file (the operating system's cache
// keeps the file itself) and, for the package, goes through the codec.
void BM_PointLookups10kCold(benchmark::State &state)
{
    const std::uint64_t envelopesBefore = CodecGetCounts().envelopes;
    CompareFreshConnections(
        state,
        [](Connection &db) {
            db.Run("PRAGMA cache_size=16");
            db.Run(kLookups);
        },
        "10,000 point lookups, cold cache, time vs plain", 3.0);
    state.counters["codec_envelopes_per_batch"] =
        static_cast<double>(CodecGetCounts().envelopes - envelopesBefore) / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_Insert200k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_FullScanRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FullScanSummed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PointLookups10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_PointLookups10kCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
