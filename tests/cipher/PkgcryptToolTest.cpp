// The pkgcrypt tool, run as the user runs it.
#include "CipherTestSupport.h"
#include "common/DamagedJournal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace ciphertest;

// The outcome of one run of a tool. The exit code stays -1 unless the child exited normally.
struct ToolRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Reads until read returns 0 at end of input or -1 on an error, and gives back whatever arrived
// before that. It returns an empty string when nothing was written.
std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// Tools are built into the folder of the test executables; MIRDANE_BIN_DIR names it when set.
std::string ToolPath(const char *name = "pkgcrypt")
{
    // The environment variable wins when it is set. Otherwise the tool is looked for beside the
    // running test binary, found through the Linux /proc link.
    if (const char *binDir = std::getenv("MIRDANE_BIN_DIR"))
        return std::string(binDir) + "/" + name;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// Forks, and the child points its stdout and stderr at two pipes and execs the tool with its full
// path as argv[0]. The parent reads stdout to its end, then stderr, then reaps the child. A failed
// pipe throws; a failed exec shows up as exit code 127.
ToolRun RunTool(const std::vector<std::string> &args, const char *name = "pkgcrypt")
{
    const std::string tool = ToolPath(name);
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        // The child's stdout and stderr now go to the pipes' write ends, and the read ends belong
        // to the parent alone.
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        // execv takes non-const pointers, but it does not change the strings. The tool and args
        // strings outlive the call because the child either execs or exits.
        std::vector<char *> argv{const_cast<char *>(tool.c_str())};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        // _exit keeps a child whose exec failed from running the rest of the test or flushing the
        // parent's buffered output.
        _exit(127);
    }
    // The parent must drop its own write ends, or ReadAll would never see end of input and would
    // block forever.
    close(out[1]);
    close(err[1]);
    ToolRun run;
    run.out = ReadAll(out[0]); // the tool writes a line or two: neither pipe can fill up
    run.err = ReadAll(err[0]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A tool stopped by a signal reports -1, so it cannot pass for a real exit code.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// "密码" in CP936, the bytes the tool must key with when given the UTF-8 text.
const char kPasswordCp936[] = "\xc3\xdc\xc2\xeb";

class Pkgcrypt : public ::testing::Test
{
protected:
    // Every test starts from a plain database of 1000 sample rows. Its digest is what each
    // decrypted, rekeyed or recovered copy must match.
    void SetUp() override
    {
        plain_ = dir_.File("plain.db");
        Db db = OpenPlain(plain_);
        FillSampleRows(db.get(), 1000);
        digest_ = SampleDigest(db.get());
    }
    // A writer of `package` (key "pw") killed in the middle of a change of every row. With a cache of four
    // pages the change reaches the file, its journal synced, before the commit that never comes.
    static void KillWriterMidChange(const std::string &package)
    {
        // The child opens the package, starts the update and calls _exit. That skips the Db
        // destructor, so the transaction neither commits nor rolls back and its journal stays
        // behind.
        const pid_t pid = fork();
        if (pid == 0) {
            Db db = OpenPackage(package, "pw");
            Exec(db.get(), "PRAGMA cache_size=4; BEGIN; UPDATE sample SET body=upper(body)||'x'");
            _exit(0);
        }
        int status = 0;
        // The parent waits so the journal is on disk before the caller looks for it.
        waitpid(pid, &status, 0);
    }

    TempDir dir_;
    std::string plain_;
    std::string digest_;
};

TEST_F(Pkgcrypt, EncryptIdentifyRekeyAndDecryptRoundTrip)
{
    const std::string package = dir_.File("ZELM.DB3");
    ToolRun run = RunTool({"encrypt", plain_, package, "密码"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    {
        // This scope closes the connection before the next run of the tool touches the package.
        Db db = OpenPackage(package, kPasswordCp936);
        EXPECT_EQ(SampleDigest(db.get()), digest_) << "keyed with the CP936 bytes of the password";
    }
    run = RunTool({"cipher", package, "密码"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "aes-256\n");

    // The new key is written as mode:password. A bare password, as for encrypt, gets the mode that
    // cipher reports as aes-256.
    run = RunTool({"rekey", package, "密码", "aes-ctr-128:新"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(RunTool({"cipher", package, "aes-ctr-128:新"}).out, "aes-ctr-128\n");

    const std::string out = dir_.File("out.db");
    run = RunTool({"decrypt", package, out, "aes-ctr-128:新"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto bytes = ReadFileBytes(out);
    // Sixteen bytes take in the header string's terminating NUL. Header byte 20 is SQLite's
    // reserved space per page, which must be zero once the file is plain again.
    EXPECT_EQ(0, std::memcmp(bytes.data(), "SQLite format 3", 16));
    EXPECT_EQ(bytes[20], 0);
    Db db = OpenPlain(out);
    EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(SampleDigest(db.get()), digest_);
}

TEST_F(Pkgcrypt, FailuresGoToStderrWithTheCodecsNumberAndText)
{
    const std::string package = dir_.File("ZELM.DB3");
    ASSERT_EQ(RunTool({"encrypt", plain_, package, "right"}).exitCode, 0);
    const auto stored = ReadFileBytes(package);
    // Exit code 1 stands for a failure of the work itself and 2 for bad usage. A null err means
    // only the exit code is checked.
    struct Case
    {
        std::vector<std::string> args;
        int exitCode;
        const char *err;
    } const cases[] = {
        {{"cipher", package, "wrong"},
         1,
         "pkgcrypt: error 1603: Cipher: Invalid password is specified or DB is corrupted\n"},
        {{"rekey", package, "wrong", "new"},
         1,
         "pkgcrypt: error 1603: Cipher: Invalid password is specified or DB is corrupted\n"},
        {{"decrypt", plain_, dir_.File("x.db"), "pw"}, 1, "pkgcrypt: error 1604: Cipher: DB is not encrypted\n"},
        {{"encrypt", plain_, dir_.File("y.db"), ""}, 1, "pkgcrypt: error 1: Cipher: Password must be not empty\n"},
        {{"encrypt", plain_, package, "pw"}, 1, nullptr}, // never overwrites
        {{"decrypt", package}, 2, nullptr},
        {{}, 2, nullptr},
    };
    for (const Case &c : cases) {
        // Each case is traced by its command and last argument, or as no arguments.
        SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0] + " " + c.args.back());
        const ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.err) {
            EXPECT_EQ(run.err, c.err);
        }
        // No failing run may write anything to stdout.
        EXPECT_TRUE(run.out.empty());
    }
    // The package is read back once, after all cases, so the refused encrypt onto it and both
    // failed opens with the wrong password are all shown to leave it unchanged.
    EXPECT_EQ(ReadFileBytes(package), stored) << "failed runs leave the package as it was";
    EXPECT_FALSE(std::filesystem::exists(dir_.File("x.db")));
    EXPECT_FALSE(std::filesystem::exists(dir_.File("y.db")));
    EXPECT_NE(RunTool({}).err.find("CP936"), std::string::npos) << "the usage says how passwords are taken";
}

// auto_vacuum is set before any table exists, because SQLite takes that setting only then. The
// deletes make the file shrink and move pages, so the copy must keep the pointer-map pages right.
TEST_F(Pkgcrypt, AutoVacuumDatabasesAreEncryptedAndRekeyedWithTheModesReserve)
{
    const std::string plain = dir_.File("auto.db");
    std::string digest;
    {
        Db db = OpenPlain(plain);
        ASSERT_EQ(Exec(db.get(), "PRAGMA auto_vacuum=1"), SQLITE_OK);
        FillSampleRows(db.get(), 800);
        ASSERT_EQ(Exec(db.get(), "DELETE FROM sample WHERE id%3=0"), SQLITE_OK);
        digest = SampleDigest(db.get());
    }
    const std::string package = dir_.File("ZELM.DB3");
    ToolRun run = RunTool({"encrypt", plain, package, "pw"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Header byte 20 is the reserved bytes per page. The package made with a bare password keeps
    // 32 of them.
    EXPECT_EQ(ReadFileBytes(package)[20], 32);
    const char *const keys[] = {"aes-ctr-256:pw", "aes-ecb-128:pw", "pw"};
    // Each rekey starts from the key the previous one set, ending back on the bare password.
    std::string current = "pw";
    for (const char *key : keys) {
        SCOPED_TRACE(key);
        run = RunTool({"rekey", package, current, key});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        current = key;
        Db db = OpenPackage(package, key);
        EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(Scalar(db.get(), "PRAGMA auto_vacuum"), "1");
        EXPECT_EQ(SampleDigest(db.get()), digest);
    }
    // No side file named .pkgcrypt-new is left beside the package after the rekeys.
    EXPECT_FALSE(std::filesystem::exists(package + ".pkgcrypt-new"));
}

TEST_F(Pkgcrypt, FilesShorterThanAPageAndDamagedPackagesAreRefusedWithTheCodecsError)
{
    const std::string package = dir_.File("ZELM.DB3");
    ASSERT_EQ(RunTool({"encrypt", plain_, package, "pw"}).exitCode, 0);
    const auto whole = ReadFileBytes(package);
    // 0, 1 and 300 bytes are all shorter than a page. Each is cut from the front of the real
    // package, so its first bytes are genuine.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{300}}) {
        SCOPED_TRACE(size);
        const std::string shortFile = dir_.File("short" + std::to_string(size));
        WriteFileBytes(shortFile, std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)));
        const std::string out = dir_.File("out" + std::to_string(size));
        const ToolRun run = RunTool({"decrypt", shortFile, out, "pw"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "pkgcrypt: error 1: " + shortFile + " is not a database (shorter than one page)\n");
        EXPECT_FALSE(std::filesystem::exists(out));
        // The refused source keeps its length.
        EXPECT_EQ(ReadFileBytes(shortFile).size(), size);
    }
    // A page in the middle that no longer decrypts: the codec's number and text, never "disk I/O error".
    auto bytes = ReadFileBytes(package);
    // This flips one bit in the byte halfway through the file. That byte lies well past page 1 of
    // a package holding 1000 rows.
    bytes[bytes.size() / 2] ^= 0x40;
    WriteFileBytes(package, bytes);
    const std::string expected = "error 1603: Cipher: Invalid password is specified or DB is corrupted\n";
    ToolRun run = RunTool({"decrypt", package, dir_.File("x.db"), "pw"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "pkgcrypt: " + expected);
    EXPECT_FALSE(std::filesystem::exists(dir_.File("x.db")));
    // The damaged page must stop rekey too, and the package stays exactly as damaged.
    run = RunTool({"rekey", package, "pw", "aes-ctr-128:pw"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("error 1603: "), std::string::npos) << run.err;
    EXPECT_EQ(ReadFileBytes(package), bytes);

    // A second tool is run with the package alone and reports with its own name in front of the
    // same codec text.
    run = RunTool({package}, "package-probe");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "package-probe: " + expected);
}

// The pages that hold the sample table's rows, in file order, read through the codec with key (plain when none).
std::vector<std::size_t> LeafPages(const std::string &path, const char *key)
{
    // A null key opens the file plain. The query uses SQLite's dbstat table, whose page numbers
    // count from 1. Its errors are not checked, and a failed prepare leaves the list empty.
    Db db = key ? OpenPackage(path, key) : OpenPlain(path);
    std::vector<std::size_t> pages;
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db.get(), "SELECT pageno FROM dbstat WHERE name='sample' AND pagetype='leaf' ORDER BY pageno",
                       -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        pages.push_back(static_cast<std::size_t>(sqlite3_column_int(statement, 0)));
    sqlite3_finalize(statement);
    return pages;
}

// Two of the table's leaves change places in the file, each whole and under its key where it has one.
void SwapLeaves(const std::string &path, const char *key)
{
    // At least six leaves are needed, but only the third and fifth are used. ASSERT_GE returns
    // from this function alone when it fails, and the caller's integrity check then catches the
    // missing damage.
    const std::vector<std::size_t> leaves = LeafPages(path, key);
    ASSERT_GE(leaves.size(), 6u);
    auto bytes = ReadFileBytes(path);
    const std::size_t page = 4096;
    // Page n covers bytes (n-1)*4096 up to n*4096, so leaf 7 is bytes 24576 to 28671. The page
    // size of 4096 is taken as given.
    std::swap_ranges(bytes.begin() + static_cast<long>((leaves[2] - 1) * page),
                     bytes.begin() + static_cast<long>(leaves[2] * page),
                     bytes.begin() + static_cast<long>((leaves[4] - 1) * page));
    WriteFileBytes(path, bytes);
}

// The index loses track of its table while every page stays sealed under the right key.
void UnhookIndex(const std::string &path, const char *key)
{
    // The key is required, so this damage works only on packages.
    Db db = OpenPackage(path, key);
    // writable_schema lets the stored text of the sample_code index name body instead of code. Its
    // entries still hold code values, which integrity_check then reports.
    ASSERT_EQ(Exec(db.get(), "PRAGMA writable_schema=ON;"
                             "UPDATE sqlite_schema SET sql=replace(sql,'(code)','(body)') WHERE name='sample_code'"),
              SQLITE_OK);
}

// The copy a command writes holds what the source holds: a source that fails the engine's integrity check
// is refused, whatever its copy would look like, and nothing is written or changed.
TEST_F(Pkgcrypt, SourcesFailingTheirIntegrityCheckAreRefusedAndLeftAsTheyWere)
{
    struct Case
    {
        const char *what;
        // The damage functions take the same key, so that they can read or rewrite the source
        // through the codec.
        const char *key; // the package's key; none: the source is plain
        void (*damage)(const std::string &, const char *);
        const char *command;
    } const cases[] = {
        {"decrypt, aes-ecb leaves swapped", "aes-ecb-128:pw", SwapLeaves, "decrypt"},
        {"decrypt, aes-ctr leaves swapped", "aes-ctr-256:pw", SwapLeaves, "decrypt"},
        {"decrypt, index unhooked under the key", "pw", UnhookIndex, "decrypt"},
        {"rekey, index unhooked under the key", "pw", UnhookIndex, "rekey"},
        {"rekey, aes-ecb leaves swapped", "aes-ecb-128:pw", SwapLeaves, "rekey"},
        {"encrypt, plain leaves swapped", nullptr, SwapLeaves, "encrypt"},
    };
    // The counter gives each case its own source and out files, as in source1 and out1.
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::to_string(++number);
        const std::string source = dir_.File("source" + name);
        // A package source is made by the tool under the case's key. A plain source is a byte copy
        // of plain_.
        if (c.key)
            ASSERT_EQ(RunTool({"encrypt", plain_, source, c.key}).exitCode, 0);
        else
            std::filesystem::copy_file(plain_, source);
        c.damage(source, c.key);
        {
            // The damage must really fail the engine's check, or the tool's refusal would prove
            // nothing.
            Db db = c.key ? OpenPackage(source, c.key) : OpenPlain(source);
            ASSERT_NE(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
        }
        const auto before = ReadFileBytes(source);
        const std::string out = dir_.File("out" + name);
        const std::string command = c.command;
        // rekey works in place and writes no out file. encrypt is given the plain source and a new
        // password. decrypt uses the key the source was sealed with.
        const ToolRun run = command == "rekey"     ? RunTool({"rekey", source, c.key, "new"})
                            : command == "encrypt" ? RunTool({"encrypt", source, out, "new"})
                                                   : RunTool({"decrypt", source, out, c.key});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        // rfind with a start of 0 matches only at the front, so this checks that stderr begins
        // with the prefix.
        EXPECT_EQ(run.err.rfind("pkgcrypt: error ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(source + " fails its integrity check: "), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
        EXPECT_EQ(ReadFileBytes(source), before);
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_FALSE(std::filesystem::exists(out + ".pkgcrypt-new"));
        EXPECT_FALSE(std::filesystem::exists(source + ".pkgcrypt-new"));
    }
}

// A power cut that zeroed the last page of a long text's overflow chain: decrypt refuses the package, which
// stays as it is, instead of handing the text up with NULs.
TEST_F(Pkgcrypt, APackageWithAZeroedOverflowPageIsRefusedAndLeftAsItIs)
{
    const std::string package = dir_.File("ZELM.DB3");
    ASSERT_EQ(RunTool({"encrypt", plain_, package, "pw"}).exitCode, 0);
    // This only checks that ZeroLastOverflowPage returns nonzero.
    ASSERT_NE(ZeroLastOverflowPage(package, "pw"), 0u);
    const auto damaged = ReadFileBytes(package);
    const ToolRun run = RunTool({"decrypt", package, dir_.File("x.db"), "pw"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "pkgcrypt: error 1603: Cipher: Invalid password is specified or DB is corrupted\n");
    EXPECT_FALSE(std::filesystem::exists(dir_.File("x.db")));
    EXPECT_EQ(ReadFileBytes(package), damaged);
}

// A package that a killed writer (a key change among them) left with its journal: every command that opens
// it with the right key plays the journal back first, also those that only read it.
TEST_F(Pkgcrypt, JournalLeftByAKilledWriterIsPlayedBackByEveryCommand)
{
    const std::string package = dir_.File("ZELM.DB3");
    ASSERT_EQ(RunTool({"encrypt", plain_, package, "pw"}).exitCode, 0);
    // rekey must come last. Afterwards the key is pw2, and KillWriterMidChange opens with pw.
    for (const char *command : {"cipher", "decrypt", "rekey"}) {
        SCOPED_TRACE(command);
        // Each command gets its own fresh journal from a new killed writer.
        KillWriterMidChange(package);
        ASSERT_TRUE(std::filesystem::exists(package + "-journal"));
        const std::string out = dir_.File(std::string(command) + ".db");
        const ToolRun run = std::string(command) == "cipher"    ? RunTool({command, package, "pw"})
                            : std::string(command) == "decrypt" ? RunTool({command, package, out, "pw"})
                                                                : RunTool({command, package, "pw", "pw2"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_FALSE(std::filesystem::exists(package + "-journal"));
        const char *key = std::string(command) == "rekey" ? "pw2" : "pw";
        Db db = OpenPackage(package, key);
        EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
        // The digest equals the original, because playing the journal back undoes the uncommitted
        // update.
        EXPECT_EQ(SampleDigest(db.get()), digest_);
    }
    // The decrypt run must also have written its plain copy.
    EXPECT_TRUE(std::filesystem::exists(dir_.File("decrypt.db")));
}

// A journal damaged inside the records its headers count as synced is never partly played back: every
// command refuses it with the codec's error and leaves the package and the journal as they were.
TEST_F(Pkgcrypt, DamagedJournalIsRefusedAndPackageAndJournalLeftByteForByte)
{
    const std::string package = dir_.File("ZELM.DB3");
    ASSERT_EQ(RunTool({"encrypt", plain_, package, "pw"}).exitCode, 0);
    // The package and journal are captured once, just as the killed writer left them.
    KillWriterMidChange(package);
    const auto asText = [](const std::vector<std::uint8_t> &bytes) { return std::string(bytes.begin(), bytes.end()); };
    const std::string stored = asText(ReadFileBytes(package));
    const std::string journal = asText(ReadFileBytes(package + "-journal"));
    // Damage goes into records 1 and 2, so at least three counted records must exist.
    ASSERT_GE(journaldamage::CountedRecords(journal), 3u);

    using journaldamage::Damage;
    for (const auto &[damage, record] :
         {std::pair{Damage::CutInsideCountedRecord, 1u}, std::pair{Damage::FlippedByteInCountedRecord, 2u}}) {
        SCOPED_TRACE(journaldamage::Name(damage));
        const std::string damaged = journaldamage::Damaged(journal, damage, record);
        // Both files are rewritten before each kind of damage, so neither kind depends on what the
        // runs before it left.
        WriteFileBytes(package, {stored.begin(), stored.end()});
        WriteFileBytes(package + "-journal", {damaged.begin(), damaged.end()});
        const std::string out = dir_.File("out.db");
        // All three commands meet the same damaged pair one after another. This holds only because
        // each failed run is checked to change neither file.
        for (const std::vector<std::string> &args : {std::vector<std::string>{"decrypt", package, out, "pw"},
                                                     std::vector<std::string>{"rekey", package, "pw", "pw2"},
                                                     std::vector<std::string>{"cipher", package, "pw"}}) {
            SCOPED_TRACE(args[0]);
            const ToolRun run = RunTool(args);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err, "pkgcrypt: error 1603: Cipher: Invalid password is specified or DB is corrupted\n");
            // out is never made, since decrypt stops before writing.
            EXPECT_FALSE(std::filesystem::exists(out));
            EXPECT_TRUE(asText(ReadFileBytes(package)) == stored) << "the package changed";
            EXPECT_TRUE(asText(ReadFileBytes(package + "-journal")) == damaged) << "the journal changed";
        }
    }
}

} // namespace
