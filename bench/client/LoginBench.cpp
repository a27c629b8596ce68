// The login on a large package: open, find the member, purge the other members' rows, VACUUM; against
// the same login on a plain copy of the same data (the data module without the cipher), and the same
// purge and VACUUM with the bare SQLite API, on the encrypted package (the cipher without the data
// module), on a plain copy (neither) and on the package decrypted page by page, which keeps its layout and
// its 32 reserved bytes per page (the format's own cost to SQLite, without the cipher). Every iteration runs the five
// variants one after another, in an order that rotates, each on a fresh copy of its file (copying is not timed), so a
// machine that drifts moves all alike and the ratios hold.
//
// For each variant: wall and CPU time (medians), the codec's envelope operations and the pages read
// from and written to the package file, and the peak resident memory while it ran (the peak is reset
// right before it, so building and copying the packages does not count). Each ratio is the median of
// the iterations' own ratios, with the lowest and highest. The login must stay within 1.30× the CPU time
// of the same login on the plain copy up to 1,100 members and 1.25× above, with at most one envelope
// operation per page read or written; the program prints its ratios (the bare API's too: the cipher's
// cost on exactly the same statements) and exits with 1 when one is over.
//
//   client_bench [--members 500,1100,5000] [--iterations 15]
#include "cipher/CodecApi.h"
#include "client/UData.h"
#include "common/TestHooks.h"
#include "make-demo-package/DemoPackage.h"
#include "platform/db/TADConnection.h"

#include "../common/PairedRuns.h"
#include "../common/QtBench.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Packages
{
    QTemporaryDir dir;
    QString encrypted;
    QString plain;
    QString decrypted; // the package decrypted page by page: its layout, 32 reserved bytes per page
    QString working;
    QString creditCode;
    QString custCode;
};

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

// A page-by-page copy of the keyed package into a new plain file (SQLite's backup: every page as it reads
// after decryption, the header's reserve included), so both files have one layout.
void DecryptKeepingLayout(const QString &package, const QString &target)
{
    QFile::remove(target);
    sqlite3 *source = nullptr;
    sqlite3 *plain = nullptr;
    const bool opened =
        sqlite3_open_v2(package.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, CodecVfsName()) == SQLITE_OK
        && sqlite3_key(source, kDemoPackagePassword, int(std::strlen(kDemoPackagePassword))) == SQLITE_OK
        && sqlite3_open_v2(target.toUtf8().constData(), &plain, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
               == SQLITE_OK;
    sqlite3_backup *copy = opened ? sqlite3_backup_init(plain, "main", source, "main") : nullptr;
    const bool copied = copy && sqlite3_backup_step(copy, -1) == SQLITE_DONE;
    const bool finished = copy && sqlite3_backup_finish(copy) == SQLITE_OK;
    const std::string error = plain ? sqlite3_errmsg(plain) : "cannot open the package";
    sqlite3_close(plain);
    sqlite3_close(source);
    if (!copied || !finished)
        throw std::runtime_error("cannot decrypt the package: " + error);
    // Same size, and the header keeps the package's reserve (byte 20): the same pages in the same places.
    QFile file(target);
    const QByteArray header = file.open(QIODevice::ReadOnly) ? file.read(21) : QByteArray();
    if (QFileInfo(target).size() != QFileInfo(package).size() || header.size() != 21 || header.at(20) != char(32))
        throw std::runtime_error("the decrypted package does not keep the package's layout");
}

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Sample
{
    double wallMs = 0;
    double cpuMs = 0;
    std::uint64_t envelopes = 0;
    std::uint64_t pagesRead = 0;
    std::uint64_t pagesWritten = 0;
    std::uint64_t recordsRebuilt = 0; // journal records rebuilt from a known envelope (no envelope operation)
    double peakRssMB = 0;             // resident peak while the variant ran
    double riseMB = 0;                // that peak above the resident size right before it
};

struct Variant
{
    const char *name;
    std::function<void(const Packages &)> run;
    QString Packages::*source;
    std::vector<Sample> samples;
};

Sample Measure(Variant &variant, const Packages &p)
{
    FreshCopy(p.*variant.source, p.working);
    const CodecCounts before = CodecGetCounts();
    ResetPeakRss();
    const double rssBefore = bench::ProcStatusMB("VmRSS");
    const double cpuStart = CpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    variant.run(p);
    Sample s;
    s.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
    s.cpuMs = (CpuSeconds() - cpuStart) * 1e3;
    s.peakRssMB = bench::ProcStatusMB("VmHWM");
    s.riseMB = s.peakRssMB - rssBefore;
    const CodecCounts after = CodecGetCounts();
    s.envelopes = after.envelopes - before.envelopes;
    s.pagesRead = after.pagesRead - before.pagesRead;
    s.pagesWritten = after.pagesWritten - before.pagesWritten;
    s.recordsRebuilt = after.journalRecordsFromNotes - before.journalRecordsFromNotes;
    return s;
}

template <class Field>
double Median(const std::vector<Sample> &samples, Field field)
{
    std::vector<double> values;
    for (const Sample &s : samples)
        values.push_back(double(field(s)));
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <class Field>
double Max(const std::vector<Sample> &samples, Field field)
{
    double most = 0;
    for (const Sample &s : samples)
        most = std::max(most, double(field(s)));
    return most;
}

// The two variants' figures iteration by iteration (they ran in the same iterations).
template <class Field>
bench::PairedRuns Paired(const Variant &measured, const Variant &reference, Field field)
{
    bench::PairedRuns pairs;
    for (std::size_t i = 0; i < measured.samples.size() && i < reference.samples.size(); ++i)
        pairs.Add(double(field(measured.samples[i])), double(field(reference.samples[i])));
    return pairs;
}

void PrintRatio(const char *what, const bench::PairedRuns &pairs)
{
    std::printf("%s: %.3fx [%.2f-%.2f]\n", what, pairs.Ratio(), pairs.Low(), pairs.High());
}

void BuildPackages(Packages &p, int members)
{
    p.encrypted = p.dir.filePath(QStringLiteral("ZELM-encrypted.DB3"));
    p.plain = p.dir.filePath(QStringLiteral("ZELM-plain.DB3"));
    p.working = p.dir.filePath(QStringLiteral("ZELM.DB3"));
    DemoPackageOptions options;
    options.members = members;
    const std::vector<DemoMember> list = WriteDemoPackage(p.encrypted, options);
    options.encrypted = false;
    WriteDemoPackage(p.plain, options);
    // The package itself decrypted page by page into a plain file: the same pages in the same places, the
    // envelope's room kept at the end of every page, nothing encrypted. What the package's layout costs
    // SQLite itself, apart from the cipher.
    p.decrypted = p.dir.filePath(QStringLiteral("ZELM-decrypted.DB3"));
    DecryptKeepingLayout(p.encrypted, p.decrypted);
    const DemoMember &member = list[list.size() / 2]; // a member from the middle of the package
    p.creditCode = member.creditCode;
    p.custCode = member.custCode;
}

// One package size; true when the login keeps within its limits.
bool RunSize(int members, int iterations)
{
    Packages p;
    BuildPackages(p, members);
    std::printf("\n%d members: %.1f MB encrypted, %.1f MB plain; %d interleaved iterations\n", members,
                double(QFileInfo(p.encrypted).size()) / 1e6, double(QFileInfo(p.plain).size()) / 1e6, iterations);

    ui::MessageBoxRecorder boxes; // a failure must not wait for a click
    TDM dm;
    std::array<Variant, 5> variants{{
        {"login (data module)",
         [&dm](const Packages &pk) {
             const bool ok = dm.DB3CON(pk.working) && dm.DB3Login(pk.creditCode);
             dm.SQLITE->Close();
             if (!ok)
                 throw std::runtime_error("login failed");
         },
         &Packages::encrypted,
         {}},
        {"login, plain copy",
         [&dm](const Packages &pk) {
             // What the data module's own opening does, without the package's password.
             dm.SQLITE->Close();
             dm.SQLITE->Params().SetValue(QStringLiteral("Database"), pk.working);
             dm.SQLITE->Params().SetValue(QStringLiteral("Password"), QString());
             dm.SQLITE->Open();
             const bool ok = dm.DB3Login(pk.creditCode);
             dm.SQLITE->Close();
             if (!ok)
                 throw std::runtime_error("login on the plain copy failed");
         },
         &Packages::plain,
         {}},
        {"bare API, encrypted",
         [](const Packages &pk) { BarePurgeAndVacuum(pk.working, pk.custCode, true); },
         &Packages::encrypted,
         {}},
        {"bare API, plain",
         [](const Packages &pk) { BarePurgeAndVacuum(pk.working, pk.custCode, false); },
         &Packages::plain,
         {}},
        {"decrypted package",
         [](const Packages &pk) { BarePurgeAndVacuum(pk.working, pk.custCode, false); },
         &Packages::decrypted,
         {}},
    }};
    Variant &login = variants[0];
    Variant &loginPlain = variants[1];
    Variant &bare = variants[2];
    Variant &plain = variants[3];
    Variant &decrypted = variants[4];
    Measure(login, p); // warm-up: first use of the libraries and the key derivation's code paths
    for (int i = 0; i < iterations; ++i)
        for (std::size_t k = 0; k < variants.size(); ++k) {
            Variant &v = variants[(std::size_t(i) + k) % variants.size()];
            v.samples.push_back(Measure(v, p));
        }

    std::printf("%-22s %10s %10s %10s %10s %10s %10s %12s %12s\n", "variant", "wall_ms", "cpu_ms", "envelopes",
                "pages_read", "pages_wrtn", "rec_rebuilt", "peak_rss_MB", "rss_rise_MB");
    for (const Variant &v : variants)
        std::printf("%-22s %10.1f %10.1f %10.0f %10.0f %10.0f %10.0f %12.1f %12.1f\n", v.name,
                    Median(v.samples, [](const Sample &s) { return s.wallMs; }),
                    Median(v.samples, [](const Sample &s) { return s.cpuMs; }),
                    Median(v.samples, [](const Sample &s) { return s.envelopes; }),
                    Median(v.samples, [](const Sample &s) { return s.pagesRead; }),
                    Median(v.samples, [](const Sample &s) { return s.pagesWritten; }),
                    Median(v.samples, [](const Sample &s) { return s.recordsRebuilt; }),
                    Max(v.samples, [](const Sample &s) { return s.peakRssMB; }),
                    Max(v.samples, [](const Sample &s) { return s.riseMB; }));

    const bench::PairedRuns cpuPairs = Paired(login, loginPlain, [](const Sample &s) { return s.cpuMs; });
    const bench::PairedRuns barePairs = Paired(bare, plain, [](const Sample &s) { return s.cpuMs; });
    const bench::PairedRuns wallPairs = Paired(login, loginPlain, [](const Sample &s) { return s.wallMs; });
    const bench::PairedRuns layoutPairs = Paired(decrypted, plain, [](const Sample &s) { return s.cpuMs; });
    const bench::PairedRuns cipherPairs = Paired(bare, decrypted, [](const Sample &s) { return s.cpuMs; });
    const double cpuRatio = cpuPairs.Ratio();
    const double limit = members <= 1100 ? 1.30 : 1.25;
    // The envelope budget: one operation per page read from or written to the package file, per login.
    std::uint64_t worstExcess = 0;
    bool envelopesOk = true;
    for (const Sample &s : login.samples) {
        const std::uint64_t budget = s.pagesRead + s.pagesWritten;
        if (s.envelopes > budget) {
            envelopesOk = false;
            worstExcess = std::max(worstExcess, s.envelopes - budget);
        }
    }
    const bool cpuOk = cpuRatio <= limit;
    std::printf("medians of the iterations' own ratios [lowest-highest]:\n");
    std::printf("login / login on the plain copy, CPU time: %.3fx [%.2f-%.2f] (limit %.2fx) %s\n", cpuRatio,
                cpuPairs.Low(), cpuPairs.High(), limit, cpuOk ? "ok" : "OVER");
    PrintRatio("login / login on the plain copy, wall time", wallPairs);
    PrintRatio("bare encrypted / bare plain, CPU time", barePairs);
    // The bare API's ratio split in two: the package's layout (decrypted package / plain copy) and the
    // cipher alone on that layout (encrypted / decrypted package).
    PrintRatio("decrypted package (the package's layout) / plain copy, CPU time", layoutPairs);
    PrintRatio("bare encrypted / decrypted package (the cipher alone), CPU time", cipherPairs);
    if (envelopesOk)
        std::printf("envelope operations per login: %.0f, within pages read + written (%.0f): ok\n",
                    Median(login.samples, [](const Sample &s) { return s.envelopes; }),
                    Median(login.samples, [](const Sample &s) { return s.pagesRead + s.pagesWritten; }));
    else
        std::printf("envelope operations per login: OVER pages read + written by up to %llu\n",
                    static_cast<unsigned long long>(worstExcess));
    return cpuOk && envelopesOk;
}

std::vector<int> ParseSizes(const char *text)
{
    std::vector<int> sizes;
    for (const char *at = text; *at;) {
        char *end = nullptr;
        const long n = std::strtol(at, &end, 10);
        if (end == at || n < 1)
            throw std::runtime_error("--members wants numbers separated by commas");
        sizes.push_back(int(n));
        at = *end == ',' ? end + 1 : end;
    }
    return sizes;
}

} // namespace

int main(int argc, char **argv)
{
    bench::UseOffscreenPlatform();
    QApplication app(argc, argv);
    std::vector<int> sizes = {500, 1100, 5000};
    int iterations = 15;
    try {
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--members") == 0 && i + 1 < argc)
                sizes = ParseSizes(argv[++i]);
            else if (std::strcmp(argv[i], "--iterations") == 0 && i + 1 < argc)
                iterations = std::max(1, std::atoi(argv[++i]));
            else
                throw std::runtime_error(std::string("unknown argument ") + argv[i]);
        }
        bool ok = true;
        for (int members : sizes)
            ok = RunSize(members, iterations) && ok;
        return ok ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "client_bench: %s\n", e.what());
        return 2;
    }
}
