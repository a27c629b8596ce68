// The login on a large package: open, find the member, purge the other members' rows, VACUUM; against
// the same purge and VACUUM on the same data kept as a plain SQLite file, in the same run. The package
// is encrypted page by page and opened through the data-access layer, so the difference is the price
// of the cipher and of the layer; the same statements on the encrypted package with the bare SQLite
// API tell the two apart.
//
// Both packages are built once per run by the demo builder (--members, default 500). Every iteration
// starts from a fresh copy of its file; copying is not timed.
#include "cipher/CodecApi.h"
#include "client/UData.h"
#include "common/TestHooks.h"
#include "make-demo-package/DemoPackage.h"
#include "platform/db/TADConnection.h"

#include "../common/QtBench.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

struct Packages
{
    QTemporaryDir dir;
    QString encrypted;
    QString plain;
    QString working;
    QString creditCode;
    QString custCode;
};

Packages *g_packages = nullptr;
int g_members = 500;

void ResetPeakRss()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void FreshCopy(const QString &from, const QString &to)
{
    QFile::remove(to);
    QFile::remove(to + QStringLiteral("-journal"));
    if (!QFile::copy(from, to))
        throw std::runtime_error("cannot copy the package");
}

void Exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// The same statements the login runs after it found the member, with the bare SQLite API and the same
// settings (rollback journal, temporary data in memory, no zeroing of freed pages before VACUUM): on a
// plain file, or on the encrypted package through the cipher's file layer.
void BarePurgeAndVacuum(const QString &path, const QString &custCode, bool encrypted)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, encrypted ? CodecVfsName() : nullptr)
        != SQLITE_OK)
        throw std::runtime_error("cannot open the package");
    if (encrypted && sqlite3_key(db, kDemoPackagePassword, int(std::strlen(kDemoPackagePassword))) != SQLITE_OK)
        throw std::runtime_error("cannot key the package");
    Exec(db, "PRAGMA locking_mode=NORMAL; PRAGMA temp_store=MEMORY; PRAGMA journal_mode=DELETE;"
             "PRAGMA secure_delete=OFF;");
    Exec(db, "BEGIN IMMEDIATE");
    const char *tables[] = {"Rept_Cust_Info",           "Rept_Params_Data", "Rept_Product_Data",
                            "Rept_Product_Export_Data", "Rept_Status_Data", "Rept_Cust_Link"};
    for (const char *table : tables) {
        sqlite3_stmt *stmt = nullptr;
        const std::string sql = std::string("DELETE FROM ") + table + " WHERE (CustCode<>?1);";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
        const QByteArray code = custCode.toUtf8();
        sqlite3_bind_text(stmt, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
    }
    Exec(db, "COMMIT");
    Exec(db, "VACUUM;");
    sqlite3_close(db);
}

// Times `step` on a fresh copy of `source` per iteration, and notes the engine's peak memory.
template <class Step>
void TimeOnFreshCopies(benchmark::State &state, const QString &source, Step step)
{
    Packages &p = *g_packages;
    sqlite3_int64 highwater = 0;
    ResetPeakRss();
    for (auto _ : state) {
        state.PauseTiming();
        FreshCopy(source, p.working);
        sqlite3_memory_highwater(1);
        state.ResumeTiming();
        if (!step()) {
            state.SkipWithError("login failed");
            break;
        }
        highwater = std::max(highwater, sqlite3_memory_highwater(0));
    }
    state.counters["package_MB"] = double(QFileInfo(source).size()) / 1e6;
    state.counters["sqlite_peak_MB"] = double(highwater) / 1e6;
    state.counters["rss_peak_MB"] = bench::ProcStatusMB("VmHWM");
}

void BM_LoginPackage(benchmark::State &state)
{
    Packages &p = *g_packages;
    ui::MessageBoxRecorder boxes; // a failure must not wait for a click
    TDM dm;
    TimeOnFreshCopies(state, p.encrypted, [&] {
        const bool ok = dm.DB3CON(p.working) && dm.DB3Login(p.creditCode);
        dm.SQLITE->Close();
        return ok;
    });
}

// The bare API on the encrypted package: what the package's cipher costs without the data module.
void BM_BareEncrypted(benchmark::State &state)
{
    Packages &p = *g_packages;
    TimeOnFreshCopies(state, p.encrypted, [&] {
        BarePurgeAndVacuum(p.working, p.custCode, true);
        return true;
    });
}

void BM_PlainSqlite(benchmark::State &state)
{
    Packages &p = *g_packages;
    TimeOnFreshCopies(state, p.plain, [&] {
        BarePurgeAndVacuum(p.working, p.custCode, false);
        return true;
    });
}

// Opening alone (file, key derivation, start-up statements): the part of a login that does not grow
// with the package.
void BM_OpenPackage(benchmark::State &state)
{
    Packages &p = *g_packages;
    ui::MessageBoxRecorder boxes;
    TDM dm;
    FreshCopy(p.encrypted, p.working);
    for (auto _ : state) {
        if (!dm.DB3CON(p.working)) {
            state.SkipWithError("open failed");
            break;
        }
        dm.SQLITE->Close();
    }
}

BENCHMARK(BM_OpenPackage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoginPackage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareEncrypted)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    bench::UseOffscreenPlatform();
    // "--members N" is ours; the rest goes to the benchmark library.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--members") == 0 && i + 1 < argc)
            g_members = std::atoi(argv[++i]);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    Packages packages;
    packages.encrypted = packages.dir.filePath(QStringLiteral("ZELM-encrypted.DB3"));
    packages.plain = packages.dir.filePath(QStringLiteral("ZELM-plain.DB3"));
    packages.working = packages.dir.filePath(QStringLiteral("ZELM.DB3"));
    DemoPackageOptions options;
    options.members = g_members;
    const std::vector<DemoMember> members = WriteDemoPackage(packages.encrypted, options);
    options.encrypted = false;
    WriteDemoPackage(packages.plain, options);
    // A member from the middle of the package.
    const DemoMember &member = members[members.size() / 2];
    packages.creditCode = member.creditCode;
    packages.custCode = member.custCode;
    std::printf("package: %d members, %.1f MB encrypted, %.1f MB plain\n", g_members,
                double(QFileInfo(packages.encrypted).size()) / 1e6, double(QFileInfo(packages.plain).size()) / 1e6);
    g_packages = &packages;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_packages = nullptr;
    return 0;
}
