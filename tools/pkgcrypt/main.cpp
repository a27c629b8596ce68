// pkgcrypt: encrypts, decrypts, re-keys and identifies data packages from the command line.
#include "AnsiPassword.h"
#include "cipher/CodecApi.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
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

struct CloseDb
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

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

int CopyInto(sqlite3 *from, sqlite3 *to)
{
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return sqlite3_errcode(to);
    const int step = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    return step == SQLITE_DONE ? finish : step;
}

// Copies source into a new file `out` keyed with outKey (none when empty), then re-keys it to finalKey.
int WriteCopy(sqlite3 *source, const std::string &out, const std::string &outKey, const std::string &finalKey)
{
    Failure failure{};
    int rc = SQLITE_OK;
    {
        Db target = OpenChecked(out, outKey, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, failure);
        if (!target) {
            RemoveOutput(out);
            return Report(failure);
        }
        rc = CopyInto(source, target.get());
        if (rc == SQLITE_OK)
            rc = sqlite3_rekey(target.get(), finalKey.data(), static_cast<int>(finalKey.size()));
        if (rc != SQLITE_OK)
            failure = FailureOf(target.get(), rc);
    }
    if (rc != SQLITE_OK) {
        RemoveOutput(out);
        return Report(failure);
    }
    return 0;
}

// encrypt and decrypt: a new file `out` from `source` opened with sourceKey. Decrypting makes the copy under
// the package's own key first (so its pages keep the package's reserve) and then removes the key.
int CopyCommand(const std::string &source, const std::string &sourceKey, const std::string &out,
                const std::string &password, bool encrypt)
{
    if (password.empty())
        return Report({1, "Cipher: Password must be not empty"});
    if (Exists(out))
        return Report({1, out + " already exists"});
    Failure failure{};
    Db from = OpenChecked(source, sourceKey, SQLITE_OPEN_READONLY, failure);
    if (!from)
        return Report(failure);
    return encrypt ? WriteCopy(from.get(), out, "", password) : WriteCopy(from.get(), out, password, "");
}

int Rekey(const std::string &package, const std::string &oldPassword, const std::string &newPassword)
{
    Failure failure{};
    Db db = OpenChecked(package, oldPassword, SQLITE_OPEN_READWRITE, failure);
    if (!db)
        return Report(failure);
    const int rc = sqlite3_rekey(db.get(), newPassword.data(), static_cast<int>(newPassword.size()));
    return rc == SQLITE_OK ? 0 : Report(FailureOf(db.get(), rc));
}

int PrintCipher(const std::string &package, const std::string &password)
{
    Failure failure{};
    Db db = OpenChecked(package, password, SQLITE_OPEN_READONLY, failure);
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
