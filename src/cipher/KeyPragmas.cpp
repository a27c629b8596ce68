#include "cipher/KeyPragmas.h"
#include "cipher/AttachedFiles.h"
#include "cipher/CodecApi.h"
#include "cipher/HexDigit.h"

#include <openssl/crypto.h>

#include <exception>
#include <new>
#include <string>
#include <string_view>

namespace cipher {

namespace {

struct KeyPragma
{
    const char *name;
    bool rekey;
    bool hex;
};

constexpr KeyPragma KeyPragmas[] = {
    {"key", false, false}, {"rekey", true, false}, {"hexkey", false, true}, {"hexrekey", true, true}};

const KeyPragma *FindKeyPragma(const char *name)
{
    for (const KeyPragma &pragma : KeyPragmas) {
        if (name && sqlite3_stricmp(name, pragma.name) == 0)
            return &pragma;
    }
    return nullptr;
}

bool DecodeHex(std::string_view text, std::string &bytes)
{
    if (text.size() % 2 != 0)
        return false;
    bytes.clear();
    bytes.reserve(text.size() / 2); // grown once: no copy of a part of the key is left behind
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

// The statement fails with rc and text. SQLITE_NOTFOUND would have SQLite take the pragma as not handled
// (and as done); SQLITE_OK as done.
int Refuse(char **pragma, int rc, const char *prefix, const char *text)
{
    pragma[0] = sqlite3_mprintf("%s%s", prefix, text);
    return rc == SQLITE_OK || rc == SQLITE_NOTFOUND ? SQLITE_ERROR : rc;
}

// The error of a failed key call: the codec's own (1603 for another key, a page that failed) or, when the
// codec holds none, the one the call set on the connection.
std::string KeyCallError(sqlite3 *db, CodecFile &file)
{
    if (file.codec && file.codec->ErrorCode != 0)
        return file.codec->ErrorText;
    return sqlite3_errmsg(db);
}

struct Cleansed
{
    std::string bytes;
    ~Cleansed() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

int RunKeyPragma(CodecFile &file, char **pragma, const KeyPragma &which)
{
    sqlite3 *db = ConnectionOfMain(file);
    bool notOurs = false;
    if (!db || CodecFileOf(db, "main", notOurs) != &file)
        return Refuse(pragma, SQLITE_ERROR, CipherPrefix, TextKeyPragmaMainOnly);
    // A pragma without a value never removes a key.
    if (!pragma[2] && which.rekey)
        return Refuse(pragma, SQLITE_ERROR, CipherPrefix, TextEmptyPassword);
    Cleansed key;
    if (pragma[2] && !which.hex)
        key.bytes = pragma[2];
    else if (pragma[2] && !DecodeHex(pragma[2], key.bytes))
        return Refuse(pragma, SQLITE_ERROR, CipherPrefix, TextHexKey);
    if (file.codec)
        CodecClearError(*file.codec);
    const int length = static_cast<int>(key.bytes.size());
    const int rc =
        which.rekey ? sqlite3_rekey(db, key.bytes.data(), length) : sqlite3_key(db, key.bytes.data(), length);
    if (rc == 0)
        return SQLITE_OK;
    return Refuse(pragma, rc == 1 ? SQLITE_ERROR : rc, "", KeyCallError(db, file).c_str());
}

} // namespace

int HandleKeyPragma(CodecFile &file, char **pragma)
{
    const KeyPragma *which = FindKeyPragma(pragma[1]);
    if (!which)
        return SQLITE_NOTFOUND;
    try {
        return RunKeyPragma(file, pragma, *which);
    } catch (const std::bad_alloc &) {
        return SQLITE_NOMEM;
    } catch (const std::exception &e) {
        return Refuse(pragma, SQLITE_ERROR, CipherPrefix, e.what());
    }
}

} // namespace cipher
