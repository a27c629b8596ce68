// Keying a database, changing its key, and what the driver asks of the codec afterwards.
#include "cipher/AttachGuard.h"
#include "cipher/AttachedFiles.h"
#include "cipher/CipherRegistry.h"
#include "cipher/CodecApi.h"
#include "cipher/CodecRewrite.h"
#include "cipher/CodecVfs.h"
#include "cipher/HotJournal.h"
#include "cipher/JournalSalt.h"
#include "cipher/KeyPragmas.h"
#include "cipher/KnownEnvelopes.h"
#include "cipher/PageSizeField.h"
#include "cipher/SqlHelpers.h"

#include <cstring>
#include <exception>
#include <mutex>

namespace {

// Serialises attaching codecs across the process (creating and installing them, reading the salt).
std::mutex CodecLock;

constexpr const char *TextReserveFailed = "failed to reserve an envelope space";
constexpr const char *TextChangeFailed = "failed to change the DB password";
constexpr const char *TextNotShim = "the database is not opened through the cipher VFS";

// Every failure of keying reaches the connection behind the cipher's prefix, as the codec's own errors do.
int Failed(sqlite3 *db, const std::string &text, int rc = 1)
{
    cipher::SetConnectionError(db, cipher::CipherPrefix + text);
    return rc;
}

bool SameKey(const CodecKeySlot &slot, const void *key, int length)
{
    return slot.KeyMaterialLength == length
           && std::memcmp(slot.KeyMaterial.data(), key, static_cast<std::size_t>(length)) == 0;
}

// The salt a file keeps: its first 16 bytes; for a new or empty file 16 random bytes. A file that shows the
// plain header text may be a removal of its encryption cut short; its journal then holds the salt.
TAESBlock StoredSalt(sqlite3 *db, const char *zDb, cipher::CodecFile &file, int &pageSize, bool &provisional)
{
    TAESBlock salt{};
    pageSize = 4096;
    provisional = false;
    sqlite3_int64 size = 0;
    sqlite3_file *real = file.real;
    if (real->pMethods->xFileSize(real, &size) != SQLITE_OK || size < 16
        || real->pMethods->xRead(real, salt.data(), 16, 0) != SQLITE_OK) {
        sqlite3_randomness(static_cast<int>(salt.size()), salt.data());
        provisional = true;
        return salt;
    }
    std::uint8_t header[100];
    if (cipher::ReadStoredHeader(file, header)) {
        if (const int stored = cipher::PageSizeField(header))
            pageSize = stored;
    }
    if (std::memcmp(salt.data(), cipher::SQLiteHeaderText, 16) == 0) {
        const char *path = sqlite3_db_filename(db, zDb);
        if (path && *path)
            cipher::SaltFromJournal(sqlite3_filename_journal(path), salt);
    }
    return salt;
}

// A crash can tear the first sector of page 1, salt included, and every commit rewrites page 1. SQLite
// journals page 1 before it rewrites it, so while a journal left by a crash holds page 1, its image holds
// the salt the journal's records were written under. It is taken when the stored page 1 does not
// authenticate under its own salt (a page 1 that does, beside a journal with another salt, is a package
// with a stale journal of another one, which the journal's judgement refuses).
void TakeSaltOfHotJournal(sqlite3 *db, const char *zDb, cipher::CodecFile &file)
{
    PageCodec &codec = *file.codec;
    const char *path = sqlite3_db_filename(db, zDb);
    TAESBlock salt{};
    int pageSize = 0;
    if (!path || !*path || !cipher::SaltFromJournal(sqlite3_filename_journal(path), salt, &pageSize)
        || salt == codec.Salt || cipher::PageOneAuthenticates(file, pageSize))
        return;
    codec.Salt = salt;
    codec.SaltProvisional = false;
    codec.ReadSlot.NeedsInit = true;
    codec.WriteSlot.NeedsInit = true;
    CodecClearError(codec);
}

int AttachLocked(sqlite3 *db, int index, const void *key, int length)
{
    const char *zDb = sqlite3_db_name(db, index);
    if (!zDb)
        return 0;
    bool notOurs = false;
    cipher::CodecFile *file = cipher::CodecFileOf(db, zDb, notOurs);
    if (notOurs)
        return Failed(db, TextNotShim);
    if (!file)
        return 0;
    if (file->codec && file->codec->ReadSlot.KeyBytes != 0) {
        if (SameKey(file->codec->ReadSlot, key, length))
            return 0;
        CodecSetError(*file->codec, cipher::ErrorPassword, cipher::TextBadPassword);
        return 1;
    }
    if (length <= 0 || !key)
        return 0;
    if (file->walFiles > 0)
        return Failed(db, cipher::TextWal);

    auto codec = std::make_unique<PageCodec>();
    codec->Salt = StoredSalt(db, zDb, *file, codec->PageSize, codec->SaltProvisional);
    codec->SaltLength = 16;
    codec->Buffer = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(codec->PageSize));
    codec->BufferSize = codec->PageSize;
    SetSlotKey(codec->ReadSlot, key, length);
    SetSlotKey(codec->WriteSlot, key, length);
    delete file->codec;
    file->codec = codec.release();
    TakeSaltOfHotJournal(db, zDb, *file);

    // A new file is laid out with the mode's reserve; an existing one keeps the reserve of its header.
    int reserve = file->codec->ReadSlot.ReserveLength;
    sqlite3_file_control(db, zDb, SQLITE_FCNTL_RESERVE_BYTES, &reserve);
    if (index == 0) {
        cipher::InstallAttachGuard(db);
        cipher::ListKeyedConnection(*file, db);
    }
    // Temporary tables, sort runs and VACUUM copies would otherwise reach the disk as plaintext.
    std::string error;
    if (cipher::ExecSql(db, "PRAGMA temp_store=MEMORY", error) != SQLITE_OK)
        return Failed(db, error);
    return 0;
}

// Attaches a codec keyed with key to database `index` of the connection; 0 on success.
int CodecAttach(sqlite3 *db, int index, const void *key, int length)
{
    std::lock_guard<std::mutex> lock(CodecLock);
    try {
        return AttachLocked(db, index, key, length);
    } catch (const std::exception &e) {
        return Failed(db, e.what());
    }
}

} // namespace

extern "C" int sqlite3_key(sqlite3 *db, const void *key, int length)
{
    if (!db)
        return 1;
    if (!key || length <= 0)
        return Failed(db, cipher::TextEmptyPassword);
    return CodecAttach(db, 0, key, length);
}

namespace {

// Whether a key change can start now: outside any transaction and statement (the rewrite copies the whole
// file in a transaction of its own), and with a journal that is gone after every commit (a kept journal
// would keep records under the old key past the change; write-ahead logging is refused outright).
bool RekeyCanStart(sqlite3 *db, const std::uint8_t (&header)[100], bool haveHeader)
{
    if (!sqlite3_get_autocommit(db) || cipher::StatementsBusy(db))
        return false;
    if (haveHeader && (header[18] == 2 || header[19] == 2))
        return false;
    int rc = SQLITE_OK;
    std::string error;
    const auto journal = cipher::QueryColumn(db, "PRAGMA main.journal_mode", rc, error);
    if (rc != SQLITE_OK || (!journal.empty() && (journal.front() == "wal" || journal.front() == "persist")))
        return false;
    const auto locking = cipher::QueryColumn(db, "PRAGMA main.locking_mode", rc, error);
    return rc == SQLITE_OK && !(!locking.empty() && locking.front() == "exclusive");
}

int RekeyMain(sqlite3 *db, const void *key, int length)
{
    bool notOurs = false;
    cipher::CodecFile *file = cipher::CodecFileOf(db, "main", notOurs);
    if (notOurs)
        return Failed(db, TextNotShim);
    if (!file)
        return 0;
    if (!key || length < 0)
        length = 0;
    const bool storedPlain = !file->codec || file->codec->ReadSlot.KeyBytes == 0;
    if (storedPlain && length == 0)
        return 0; // stays as it is

    // The reserve the file has and the one the new key needs decide between a page-for-page rewrite and
    // a rebuild.
    std::uint8_t header[100] = {};
    const bool haveHeader = cipher::ReadStoredHeader(*file, header);
    int newReserve = 0;
    if (length > 0) {
        TADCipherClass cipherClass = TADCipherAES::ClassRef();
        int keyBytes = 0;
        int nameLength = 0;
        FindCipherByPrefix(key, length, cipherClass, keyBytes, nameLength);
        newReserve = static_cast<int>(cipherClass->ReserveLength());
    }
    const bool rebuild = haveHeader && header[20] != newReserve;
    const char *failureText = rebuild ? TextReserveFailed : TextChangeFailed;
    if (!RekeyCanStart(db, header, haveHeader))
        return Failed(db, failureText, SQLITE_ERROR);

    if (!file->codec) {
        const int rc = CodecAttach(db, 0, key, length);
        if (rc != 0)
            return rc;
    }
    PageCodec &codec = *file->codec;
    if (storedPlain) {
        // Pages are read as stored until the change commits; the encrypted file gets a salt of its own.
        sqlite3_randomness(static_cast<int>(codec.Salt.size()), codec.Salt.data());
        codec.SaltProvisional = false;
        SetSlotKey(codec.ReadSlot, nullptr, 0);
    }
    SetSlotKey(codec.WriteSlot, key, length);
    const auto restoreWriteKey = [&codec] {
        SetSlotKey(codec.WriteSlot, codec.ReadSlot.KeyMaterial.data(), codec.ReadSlot.KeyMaterialLength);
    };

    std::string why;
    const int rc = cipher::RewriteDatabase(db, *file, newReserve, restoreWriteKey, why);
    if (rc != SQLITE_OK) {
        // The file keeps the old key; pages written from now on must stay readable with it.
        restoreWriteKey();
        return Failed(db, failureText, rc);
    }
    SetSlotKey(codec.ReadSlot, key, length);
    return 0;
}

} // namespace

extern "C" int sqlite3_rekey(sqlite3 *db, const void *key, int length)
{
    if (!db)
        return 1;
    try {
        return RekeyMain(db, key, length);
    } catch (const std::exception &e) {
        return Failed(db, e.what());
    }
}

bool CodecGetLastError(sqlite3 *db, const char **text, int *length, int *code)
{
    bool notOurs = false;
    cipher::CodecFile *file = cipher::CodecFileOf(db, "main", notOurs);
    return file && cipher::FileError(*file, text, length, code);
}

bool CodecGetPageFailure(sqlite3 *db, const char **text, int *length, int *code)
{
    bool notOurs = false;
    cipher::CodecFile *file = cipher::CodecFileOf(db, "main", notOurs);
    if (!file || !file->codec || file->codec->FailureCount == 0)
        return false;
    const PageCodec &codec = *file->codec;
    if (text)
        *text = codec.FailureText.c_str();
    if (length)
        *length = static_cast<int>(codec.FailureText.size());
    if (code)
        *code = codec.FailureCode;
    return true;
}

void CodecKeepEnvelopeNotes(sqlite3 *db, bool keep)
{
    bool notOurs = false;
    cipher::CodecFile *file = cipher::CodecFileOf(db, "main", notOurs);
    if (!file || !file->codec)
        return;
    file->codec->Known.Kept = keep;
    if (!keep) {
        cipher::ForgetEnvelopes(*file->codec);
        file->codec->Known.ByPage.shrink_to_fit();
    }
}

int CodecGetCipherName(sqlite3 *db, const char **name, int *length)
{
    bool notOurs = false;
    cipher::CodecFile *file = cipher::CodecFileOf(db, "main", notOurs);
    const char *found = nullptr;
    if (file && file->codec)
        found = CipherNameOf(file->codec->WriteSlot.CipherClass, file->codec->WriteSlot.KeyBytes);
    if (name)
        *name = found;
    if (length)
        *length = found ? static_cast<int>(std::strlen(found)) : 0;
    return found ? 0 : 1;
}
