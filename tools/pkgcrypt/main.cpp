// pkgcrypt: encrypts, decrypts, re-keys and identifies data packages from the command line.
#include "AnsiPassword.h"
#include "cipher/CipherRegistry.h"
#include "cipher/CodecApi.h"
#include "cipher/PageSizeField.h"
#include "cipher/RowCopy.h"
#include "cipher/SqlHelpers.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char *Usage =
    "usage: pkgcrypt encrypt PLAIN OUT PASSWORD     write an encrypted copy of a plain SQLite file\n"
    "       pkgcrypt decrypt PACKAGE OUT PASSWORD   write a plain SQLite copy of a package\n"
    "       pkgcrypt rekey PACKAGE OLD NEW          change the password in place (an empty OLD: the\n"
    "                                               file is plain; an empty NEW: remove the encryption)\n"
    "       pkgcrypt cipher PACKAGE PASSWORD        print the package's cipher name\n"
    "Passwords are taken as UTF-8 and converted to CP936 (GBK) bytes, as the reporting program keys\n"
    "packages; a character CP936 cannot hold becomes '?'. A password may carry a mode prefix such as\n"
    "\"aes-ctr-256:\". OUT must not exist.\n";

// Every connection's page cache: large enough to keep I/O in big runs, small beside the package.
constexpr const char *CacheSettings = "PRAGMA temp_store=MEMORY; PRAGMA cache_size=-8192";

// An existing package is opened for writing where the file allows it: a journal that a crash left beside it
// (a key change killed midway among them) is played back when the right key opens it. SQLite falls back
// to reading alone when the file is write-protected.
constexpr int OpenExisting = SQLITE_OPEN_READWRITE;

using Db = cipher::Connection;

// A failure with the codec's number and text when the codec holds one, else the engine's.
struct Failure
{
    int code;
    std::string text;
};

Failure FailureOf(sqlite3 *db, int rc)
{
    const char *text = nullptr;
    int length = 0;
    int code = 0;
    if (db && CodecGetLastError(db, &text, &length, &code))
        return {code, std::string(text, static_cast<std::size_t>(length))};
    return {rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

int Report(const Failure &failure)
{
    std::fprintf(stderr, "pkgcrypt: error %d: %s\n", failure.code, failure.text.c_str());
    return 1;
}

// Opens path through the codec's VFS, keys it with password (none when empty) and reads its schema, so
// a wrong password or a file that is no database shows at once.
Db OpenChecked(const std::string &path, const std::string &password, int flags, Failure &failure)
{
    sqlite3 *raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, CodecVfsName());
    Db db(raw);
    if (rc == SQLITE_OK && !password.empty())
        rc = sqlite3_key(db.get(), password.data(), static_cast<int>(password.size()));
    // Every command reads or writes the whole file: the codec's per-page notes would only grow with it.
    if (rc == SQLITE_OK)
        CodecKeepEnvelopeNotes(db.get(), false);
    // Sort runs and temporary tables stay in memory, as plaintext must; the page cache bounds the memory.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db.get(), CacheSettings, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        failure = FailureOf(db.get(), rc);
        return nullptr;
    }
    return db;
}

bool Exists(const std::string &path)
{
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

void RemoveOutput(const std::string &path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::filesystem::remove(path + "-journal", ignored);
}

// A file shorter than one page holds no database, whatever an engine opening it would make of it.
bool HoldsAPage(const std::string &path, Failure &failure)
{
    std::ifstream in(path, std::ios::binary);
    std::uint8_t header[18] = {};
    in.read(reinterpret_cast<char *>(header), sizeof header);
    const int stored = cipher::PageSizeField(header);
    const std::uintmax_t pageSize = in && stored != 0 ? static_cast<std::uintmax_t>(stored) : 512;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size >= pageSize)
        return true;
    failure = {1, error ? path + ": " + error.message() : path + " is not a database (shorter than one page)"};
    return false;
}

// The reserve a key lays out; the file's header must show it.
int ReserveOf(const std::string &key)
{
    if (key.empty())
        return 0;
    TADCipherClass cipherClass = TADCipherAES::ClassRef();
    int keyBytes = 0;
    int nameLength = 0;
    FindCipherByPrefix(key.data(), static_cast<int>(key.size()), cipherClass, keyBytes, nameLength);
    return static_cast<int>(cipherClass->ReserveLength());
}

// The engine's integrity check of an open database. A page that does not decrypt reports the codec's
// error; otherwise the message names the file and the check's first findings, on one line.
bool PassesIntegrityCheck(sqlite3 *db, const std::string &path, Failure &failure)
{
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(3)", -1, &statement, nullptr);
    std::string findings;
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto *row = sqlite3_column_text(statement, 0);
        findings += (findings.empty() ? "" : "; ") + std::string(row ? reinterpret_cast<const char *>(row) : "");
        rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    if (rc == SQLITE_DONE && findings == "ok")
        return true;
    const char *text = nullptr;
    int length = 0;
    int code = 0;
    // The check reads on past a page that fails; the pages after it clear the last error, not the failure.
    if (CodecGetLastError(db, &text, &length, &code) || CodecGetPageFailure(db, &text, &length, &code)) {
        failure = {code, std::string(text, static_cast<std::size_t>(length))};
        return false;
    }
    if (rc != SQLITE_DONE)
        findings = sqlite3_errmsg(db);
    std::replace(findings.begin(), findings.end(), '\n', ' ');
    failure = {1, path + " fails its integrity check: " + findings};
    return false;
}

// A finished file is checked as it will be used: opened with its key, the engine's integrity check, and
// the header's reserve the key's.
bool Verify(const std::string &path, const std::string &key, Failure &failure)
{
    Db db = OpenChecked(path, key, SQLITE_OPEN_READONLY, failure);
    if (!db || !PassesIntegrityCheck(db.get(), path, failure))
        return false;
    std::ifstream in(path, std::ios::binary);
    char header[21] = {};
    in.read(header, sizeof header);
    const bool plainHeader = std::memcmp(header, "SQLite format 3", 16) == 0;
    if (!in || static_cast<std::uint8_t>(header[20]) != ReserveOf(key) || plainHeader != key.empty()) {
        failure = {1, path + " is not laid out for its key"};
        return false;
    }
    return true;
}

// Makes a finished file durable and gives it its final name in one step, so the name shows either the
// old file or the whole new one.
bool Publish(const std::string &from, const std::string &to, Failure &failure)
{
    const int fd = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0)
        close(fd);
    if (!synced || std::rename(from.c_str(), to.c_str()) != 0) {
        failure = {1, to + ": " + std::strerror(errno)};
        return false;
    }
    const std::string folder = std::filesystem::absolute(to).parent_path().string();
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

// Where a new file is built before it is checked and takes its name.
std::string WorkFile(const std::string &path)
{
    return path + ".pkgcrypt-new";
}

bool RekeyTo(sqlite3 *db, const std::string &key, Failure &failure)
{
    if (sqlite3_rekey(db, key.data(), static_cast<int>(key.size())) == SQLITE_OK)
        return true;
    failure = FailureOf(db, SQLITE_ERROR);
    return false;
}

// A built work file is checked under its key and then takes the target's name; otherwise it goes.
int Finish(bool built, const std::string &work, const std::string &target, const std::string &key, Failure &failure)
{
    if (built && Verify(work, key, failure) && Publish(work, target, failure))
        return 0;
    RemoveOutput(work);
    return Report(failure);
}

// Copies the schema and rows of source into `out` keyed with key (none when empty), laid out with that
// key's reserve; the copy is checked and only then given its name.
int WriteCopy(sqlite3 *source, const std::string &out, const std::string &key)
{
    const std::string work = WorkFile(out);
    RemoveOutput(work);
    Failure failure{};
    bool ok = false;
    {
        Db target = OpenChecked(work, key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, failure);
        std::string why;
        // A copy that fails is thrown away: it needs no journal, and Publish syncs it once.
        ok = target
             && sqlite3_exec(target.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr)
                    == SQLITE_OK;
        if (ok && cipher::CopyRows(source, target.get(), ReserveOf(key), why) != SQLITE_OK) {
            ok = false;
            // A page of the source that cannot be read is the source's error, not the copy's.
            const char *text = nullptr;
            int length = 0;
            int code = 0;
            if (CodecGetLastError(source, &text, &length, &code))
                failure = {code, std::string(text, static_cast<std::size_t>(length))};
            else
                failure = {1, why};
        } else if (!ok) {
            failure = FailureOf(target.get(), sqlite3_errcode(target.get()));
        }
    }
    return Finish(ok, work, out, key, failure);
}

// encrypt and decrypt: a new file `out` from `source` opened with sourceKey.
int CopyCommand(const std::string &source, const std::string &sourceKey, const std::string &out,
                const std::string &password, bool encrypt)
{
    if (password.empty())
        return Report({1, "Cipher: Password must be not empty"});
    if (Exists(out))
        return Report({1, out + " already exists"});
    Failure failure{};
    if (!HoldsAPage(source, failure))
        return Report(failure);
    // The source is checked whole first: a copy carries over only the rows that its damaged b-trees still
    // reach, and would pass its own check.
    Db from = OpenChecked(source, sourceKey, OpenExisting, failure);
    if (!from || !PassesIntegrityCheck(from.get(), source, failure))
        return Report(failure);
    return WriteCopy(from.get(), out, encrypt ? password : "");
}

// The change is made on a copy, which is checked under the new key before it replaces the package; the
// package stays locked against writers meanwhile. Any failure leaves the package byte for byte as it was,
// and a kill leaves at most the copy and its journal, which the next run throws away.
int Rekey(const std::string &package, const std::string &oldPassword, const std::string &newPassword)
{
    Failure failure{};
    if (!HoldsAPage(package, failure))
        return Report(failure);
    Db db = OpenChecked(package, oldPassword, SQLITE_OPEN_READWRITE, failure);
    if (!db)
        return Report(failure);
    if (sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Report(FailureOf(db.get(), sqlite3_errcode(db.get())));
    if (!PassesIntegrityCheck(db.get(), package, failure))
        return Report(failure);
    const std::string work = WorkFile(package);
    RemoveOutput(work);
    std::error_code error;
    bool ok = std::filesystem::copy_file(package, work, error);
    if (!ok)
        failure = {1, work + ": " + error.message()};
    if (ok) {
        Db copy = OpenChecked(work, oldPassword, SQLITE_OPEN_READWRITE, failure);
        ok = copy && RekeyTo(copy.get(), newPassword, failure);
    }
    return Finish(ok, work, package, newPassword, failure);
}

int PrintCipher(const std::string &package, const std::string &password)
{
    Failure failure{};
    if (!HoldsAPage(package, failure))
        return Report(failure);
    Db db = OpenChecked(package, password, OpenExisting, failure);
    if (!db)
        return Report(failure);
    const char *name = nullptr;
    int length = 0;
    if (CodecGetCipherName(db.get(), &name, &length) == 0)
        std::printf("%.*s\n", length, name);
    else
        std::printf("<unencrypted>\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto is = [&](const char *command, std::size_t count) {
        return !args.empty() && args[0] == command && args.size() == count;
    };
    try {
        if (is("encrypt", 4))
            return CopyCommand(args[1], "", args[2], pkgcrypt::Utf8ToCp936(args[3]), true);
        if (is("decrypt", 4)) {
            const std::string password = pkgcrypt::Utf8ToCp936(args[3]);
            return CopyCommand(args[1], password, args[2], password, false);
        }
        if (is("rekey", 4))
            return Rekey(args[1], pkgcrypt::Utf8ToCp936(args[2]), pkgcrypt::Utf8ToCp936(args[3]));
        if (is("cipher", 3))
            return PrintCipher(args[1], pkgcrypt::Utf8ToCp936(args[2]));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "pkgcrypt: %s\n", e.what());
        return 1;
    }
    std::fputs(Usage, stderr);
    return 2;
}
