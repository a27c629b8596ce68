// Peak resident memory and wall time of pkgcrypt on a package at two sizes, each run as a child process:
// encrypt a plain file, re-key in the same mode, re-key into a mode with another reserve, decrypt.
//
//   bench_rekey [--sizes-mb SMALL,LARGE] [--dir FOLDER]
//
// For each size (default 128 and 1024 MiB; 1 GiB puts the pending-byte page inside the file) builds a plain
// SQLite file of at least that size in a new folder under FOLDER (default the system's temporary folder),
// runs the four commands of pkgcrypt (found beside this program), checks the re-keyed package and the
// decrypted copy against the plain file (integrity and rows), and removes the folder. Prints each run's peak
// resident size and wall time at both sizes; exits with 1 when a run fails, when a peak reaches 40 MB, or
// when a command's peak at the larger size exceeds its peak at the smaller one by more than 8 MB (memory
// that grows with the package).
#include "cipher/CodecApi.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kLimitMB = 40.0;
constexpr double kGrowthLimitMB = 8.0;

struct ChildRun
{
    bool ok = false;
    double peakMB = 0;
    double seconds = 0;
};

// Runs argv as a child (its output dropped) and reports its exit, its peak resident size and the wall time.
// A child's peak starts at this process's own peak (Linux carries it over fork and exec), so this process
// stays small: the package is built in a child of its own.
ChildRun RunChild(const std::vector<std::string> &argv)
{
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (FILE *null = std::freopen("/dev/null", "w", stdout); !null)
            _exit(126);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    ChildRun run;
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

bool Exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok)
        std::fprintf(stderr, "bench_rekey: %s\n", error ? error : "SQLite error");
    sqlite3_free(error);
    return ok;
}

// A plain package-like file: rows of member data with an index on their code, plus a table whose rowids
// have gaps, grown in transactions of 50,000 rows until the file holds `megabytes` MiB.
bool BuildPlain(const std::string &path, int megabytes)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        return false;
    bool ok = Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536;"
                       "CREATE TABLE Rept_Data(id INTEGER PRIMARY KEY, CustCode TEXT, ItemName TEXT, Amount REAL,"
                       " Note TEXT);"
                       "CREATE INDEX Rept_Data_Cust ON Rept_Data(CustCode);"
                       "CREATE TABLE Rept_Log(at TEXT, what TEXT);");
    const sqlite3_int64 target = static_cast<sqlite3_int64>(megabytes) * 1024 * 1024;
    for (int batch = 0; ok; ++batch) {
        sqlite3_stmt *size = nullptr;
        sqlite3_prepare_v2(db, "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size", -1, &size,
                           nullptr);
        const sqlite3_int64 bytes = sqlite3_step(size) == SQLITE_ROW ? sqlite3_column_int64(size, 0) : 0;
        sqlite3_finalize(size);
        if (bytes >= target)
            break;
        const std::string from = std::to_string(batch * 50000);
        const std::string sql =
            "BEGIN; WITH RECURSIVE n(i) AS (SELECT " + from + "+1 UNION ALL SELECT i+1 FROM n WHERE i<" + from
            + "+50000) INSERT INTO Rept_Data(CustCode, ItemName, Amount, Note) SELECT printf('%06d', i/37),"
              " printf('产品名称 %d 焊割设备', i), i*1.25, hex(randomblob(60)) FROM n;"
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<50000) INSERT INTO Rept_Log SELECT "
              "datetime('now'), printf('batch %d row %d', "
            + std::to_string(batch) + ", i) FROM n WHERE i%100=0;" + "DELETE FROM Rept_Log WHERE rowid%7=0;"
            + "COMMIT;";
        ok = Exec(db, sql.c_str());
    }
    sqlite3_close(db);
    return ok;
}

// BuildPlain in a child process, so its page cache never counts in the peaks of the runs measured.
bool BuildPlainInChild(const std::string &path, int megabytes)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(BuildPlain(path, megabytes) ? 0 : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The engine's integrity check and a summary of the rows, of `path` opened under key (none when empty).
std::string CheckedSummary(const std::string &path, const std::string &key)
{
    sqlite3 *db = nullptr;
    std::string summary;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, CodecVfsName()) == SQLITE_OK
        && (key.empty() || sqlite3_key(db, key.data(), static_cast<int>(key.size())) == SQLITE_OK)) {
        for (const char *sql : {"PRAGMA integrity_check",
                                "SELECT count(*) || ':' || sum(id) || ':' || total(Amount) || ':' || max(Note)"
                                " FROM Rept_Data",
                                "SELECT count(*) || ':' || sum(rowid) FROM Rept_Log"}) {
            sqlite3_stmt *statement = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
            const bool row = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0);
            summary += (row ? reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)) : "<error>")
                       + std::string(" ");
            sqlite3_finalize(statement);
        }
    }
    sqlite3_close(db);
    return summary;
}

std::string ProgramFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

constexpr int kSteps = 4;
const char *const kStepNames[kSteps] = {"encrypt (aes-256)", "rekey, same mode", "rekey, reserve 32 -> 16", "decrypt"};

struct SizeRun
{
    int megabytes = 0;
    double fileMiB = 0;
    ChildRun steps[kSteps];
    bool intact = false;
};

// Builds a plain file of `megabytes` MiB in a new folder under base, runs the four commands on it and checks
// what they made. False when the folder or the file cannot be made.
bool RunAtSize(const std::filesystem::path &base, int megabytes, SizeRun &out)
{
    std::string pattern = (base / "bench-rekey-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("bench_rekey: mkdtemp");
        return false;
    }
    const std::filesystem::path folder = pattern;
    const std::string plain = (folder / "plain.db").string();
    const std::string package = (folder / "ZELM.DB3").string();
    const std::string decrypted = (folder / "decrypted.db").string();
    const std::string tool = ProgramFolder() + "/pkgcrypt";
    out.megabytes = megabytes;
    const bool built = BuildPlainInChild(plain, megabytes);
    if (built) {
        out.fileMiB = static_cast<double>(std::filesystem::file_size(plain)) / 1048576.0;
        const std::vector<std::string> argvs[kSteps] = {
            {tool, "encrypt", plain, package, "VOLK_BEM"},
            {tool, "rekey", package, "VOLK_BEM", "VOLK_BEM2"},
            {tool, "rekey", package, "VOLK_BEM2", "aes-ctr-256:VOLK_BEM"},
            {tool, "decrypt", package, decrypted, "aes-ctr-256:VOLK_BEM"},
        };
        bool ok = true;
        for (int i = 0; i < kSteps && ok; ++i)
            ok = (out.steps[i] = RunChild(argvs[i])).ok;
        // Checked after the runs: the check's own memory counts in no peak.
        if (ok) {
            const std::string expected = CheckedSummary(plain, "");
            out.intact = expected.rfind("ok ", 0) == 0 && CheckedSummary(package, "aes-ctr-256:VOLK_BEM") == expected
                         && CheckedSummary(decrypted, "") == expected;
        }
    } else {
        std::fprintf(stderr, "bench_rekey: cannot build %s\n", plain.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return built;
}

bool ParseSizes(const char *text, int &small, int &large)
{
    return std::sscanf(text, "%d,%d", &small, &large) == 2 && small > 0 && large > small;
}

} // namespace

int main(int argc, char **argv)
{
    int small = 128;
    int large = 1024;
    std::filesystem::path base = std::filesystem::temp_directory_path();
    bool usage = argc % 2 == 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sizes-mb") == 0)
            usage = usage || !ParseSizes(argv[i + 1], small, large);
        else if (std::strcmp(argv[i], "--dir") == 0)
            base = argv[i + 1];
        else
            usage = true;
    }
    if (usage) {
        std::fprintf(stderr, "usage: bench_rekey [--sizes-mb SMALL,LARGE] [--dir FOLDER]\n");
        return 2;
    }
    SizeRun runs[2];
    for (int i = 0; i < 2; ++i)
        if (!RunAtSize(base, i == 0 ? small : large, runs[i]))
            return 2;
    int result = 0;
    std::printf("%-26s %17s %17s %s\n", "pkgcrypt run", (std::to_string(small) + " MiB").c_str(),
                (std::to_string(large) + " MiB").c_str(), "");
    for (int step = 0; step < kSteps; ++step) {
        const ChildRun &a = runs[0].steps[step];
        const ChildRun &b = runs[1].steps[step];
        const bool failed = !a.ok || !b.ok;
        const bool over = a.peakMB >= kLimitMB || b.peakMB >= kLimitMB;
        const bool grows = b.peakMB - a.peakMB > kGrowthLimitMB;
        std::printf("%-26s %7.1f MB %5.1f s %7.1f MB %5.1f s %s\n", kStepNames[step], a.peakMB, a.seconds, b.peakMB,
                    b.seconds,
                    failed  ? "FAILED"
                    : over  ? "OVER THE LIMIT"
                    : grows ? "GROWS WITH THE PACKAGE"
                            : "");
        if (failed || over || grows)
            result = 1;
    }
    for (const SizeRun &run : runs) {
        std::printf("content at %.1f MiB (re-keyed package, decrypted copy): %s\n", run.fileMiB,
                    run.intact ? "intact" : "DIFFERS");
        if (!run.intact)
            result = 1;
    }
    std::printf("limits: peak resident size below %.0f MB per run, at most %.0f MB more at the larger size\n", kLimitMB,
                kGrowthLimitMB);
    return result;
}
