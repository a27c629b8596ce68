#include "cipher/CodecRewrite.h"
#include "cipher/CodecApi.h"
#include "cipher/RowCopy.h"
#include "cipher/SqlHelpers.h"
#include "cipher/TADMD5Hash.h"

#include <openssl/crypto.h>

#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace cipher {

namespace {

// A file name as an SQLite URI, so query parameters can follow it.
std::string UriOf(const std::string &path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '%' || byte == '?' || byte == '#' || byte <= ' ' || byte >= 0x7f) {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 15];
        } else {
            uri += c;
        }
    }
    return uri;
}

// A connection of the codec's own through the shim, keyed with key (none when empty). Its temporary
// storage stays in memory and its page cache is as large as the caller's.
Connection OpenThroughCodec(const std::string &name, int flags, const std::string &key, const std::string &cacheSize,
                            int &rc, std::string &message)
{
    sqlite3 *raw = nullptr;
    rc = sqlite3_open_v2(name.c_str(), &raw, flags, CodecVfsName());
    Connection db(raw);
    if (rc != SQLITE_OK) {
        rc = Failure(rc, message, raw ? sqlite3_errmsg(raw) : "out of memory");
        return nullptr;
    }
    if (!key.empty() && sqlite3_key(db.get(), key.data(), static_cast<int>(key.size())) != 0) {
        rc = Failure(SQLITE_ERROR, message, sqlite3_errmsg(db.get()));
        return nullptr;
    }
    CodecKeepEnvelopeNotes(db.get(), false); // it copies the whole file
    rc = ExecSql(db.get(), "PRAGMA temp_store=MEMORY; PRAGMA cache_size=" + cacheSize, message);
    return rc == SQLITE_OK ? std::move(db) : nullptr;
}

// The error of a page that `from` could not read, handed to the codec whose change it stopped.
void TakePageError(sqlite3 *from, PageCodec &into)
{
    bool notOurs = false;
    CodecFile *file = from ? CodecFileOf(from, "main", notOurs) : nullptr;
    if (file && file->codec && file->codec->FailureCount != 0) {
        into.ErrorCode = file->codec->FailureCode;
        into.ErrorText = file->codec->FailureText;
    }
}

// The key of the temporary copy: random, in a mode with the reserve the copy needs. The copy is useless
// to anyone who finds it after a crash, also when the database loses its key.
std::string CopyKey(int reserve)
{
    const char *mode = reserve == 32 ? "aes-256:" : reserve == 16 ? "aes-ctr-256:" : "aes-ecb-256:";
    TADDigest128 random;
    sqlite3_randomness(static_cast<int>(random.size()), random.data());
    std::string key = mode + TADMD5Hash::Digest2String(random, true);
    OPENSSL_cleanse(random.data(), random.size());
    return key;
}

// A new file of a unique name beside the database. It loses its name (through the VFS below the shim) as
// soon as the copy's connection holds it open, so a crash leaves nothing behind: the system frees the
// file when the process ends.
class TemporaryCopyFile
{
public:
    explicit TemporaryCopyFile(const std::string &database)
    {
        std::string pattern = database + ".rekey-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd >= 0) {
            close(fd);
            path_ = pattern;
        }
    }
    ~TemporaryCopyFile() { Unlink(); }
    TemporaryCopyFile(const TemporaryCopyFile &) = delete;
    TemporaryCopyFile &operator=(const TemporaryCopyFile &) = delete;
    const std::string &Path() const { return path_; }
    void Unlink()
    {
        if (path_.empty())
            return;
        sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
        vfs->xDelete(vfs, path_.c_str(), 0);
        path_.clear();
    }

private:
    std::string path_;
};

bool StoredCounter(CodecFile &file, std::uint32_t &counter)
{
    std::uint8_t stored[4] = {};
    if (file.real->pMethods->xRead(file.real, stored, 4, 24) != SQLITE_OK)
        return false;
    counter = GetBE32(stored);
    return true;
}

// Copies source's main database over db's, page by page, in one write transaction of db's pager. The
// source shows the file as it was at change counter `counter`; a commit by anyone else since then stops
// the copy. backup.c reads each source page once, in order, before it writes the same page of db; db may
// spill only pages it has written, so the source never meets a page under the new key.
int CopyBack(sqlite3 *db, CodecFile &file, sqlite3 *source, std::uint32_t counter,
             const std::function<void()> &restoreWriteKey, std::string &message)
{
    sqlite3_backup *backup = sqlite3_backup_init(db, "main", source, "main");
    if (!backup)
        return Failure(sqlite3_errcode(db), message, sqlite3_errmsg(db));
    // The first step takes the exclusive lock and copies nothing; now nobody else can commit.
    int rc = sqlite3_backup_step(backup, 0);
    if (rc == SQLITE_OK) {
        std::uint32_t now = 0;
        if (!StoredCounter(file, now) || now != counter) {
            message = "the database was changed by another connection during the key change";
            rc = SQLITE_BUSY;
        }
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_backup_step(backup, -1);
    if (rc != SQLITE_DONE) {
        if (message.empty())
            message = sqlite3_errmsg(db);
        restoreWriteKey();
        sqlite3_backup_finish(backup);
        return rc == SQLITE_OK ? SQLITE_ERROR : rc;
    }
    rc = sqlite3_backup_finish(backup);
    if (rc != SQLITE_OK)
        return Failure(rc, message, sqlite3_errmsg(db));
    return SQLITE_OK;
}

// The copy must be laid out with the reserve the new key needs and pass the engine's integrity check
// before it replaces a single page of the file.
int CheckCopy(sqlite3 *copy, int newReserve, std::string &message)
{
    int rc = SQLITE_OK;
    const auto integrity = QueryColumn(copy, "PRAGMA main.integrity_check", rc, message);
    if (rc != SQLITE_OK)
        return rc;
    if (integrity.size() != 1 || integrity.front() != "ok")
        return Failure(SQLITE_CORRUPT, message, "the rebuilt database fails its integrity check");
    std::uint8_t header[100] = {};
    if (!ReadHeaderOf(copy, header) || header[20] != newReserve)
        return Failure(SQLITE_ERROR, message, "the rebuilt database does not keep the envelope space");
    return SQLITE_OK;
}

// Same reserve: the pages themselves, read by a second connection under the old key. It opens the file
// as immutable, so it takes no lock that would keep db from committing; the change counter guards it.
int RewritePages(sqlite3 *db, CodecFile &file, const std::string &path, const std::string &oldKey,
                 const std::string &cacheSize, const std::function<void()> &restoreWriteKey, std::string &message)
{
    std::uint32_t counter = 0;
    if (!StoredCounter(file, counter))
        return Failure(SQLITE_IOERR_READ, message, "cannot read the database header");
    int rc = SQLITE_OK;
    Connection source = OpenThroughCodec(UriOf(path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, oldKey,
                                         cacheSize, rc, message);
    if (!source)
        return rc;
    rc = CopyBack(db, file, source.get(), counter, restoreWriteKey, message);
    if (rc != SQLITE_OK)
        TakePageError(source.get(), *file.codec);
    return rc;
}

// Another reserve: schema and rows into a temporary copy with the new reserve, then its pages.
int Rebuild(sqlite3 *db, CodecFile &file, const std::string &path, const std::string &oldKey, int newReserve,
            const std::string &cacheSize, const std::function<void()> &restoreWriteKey, std::string &message)
{
    if (newReserve != 0 && newReserve != 16 && newReserve != 32)
        return Failure(SQLITE_MISUSE, message, "no mode lays out this envelope space");
    TemporaryCopyFile temporary(path);
    if (temporary.Path().empty())
        return Failure(SQLITE_CANTOPEN, message, "cannot create a temporary file beside the database");
    int rc = SQLITE_OK;
    // The source's read transaction keeps every other writer from committing while the rows are copied.
    Connection source =
        OpenThroughCodec(UriOf(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, oldKey, cacheSize, rc, message);
    if (!source)
        return rc;
    std::uint32_t counter = 0;
    rc = ExecSql(source.get(), "BEGIN; SELECT count(*) FROM main.sqlite_schema", message);
    if (rc == SQLITE_OK && !StoredCounter(file, counter))
        rc = Failure(SQLITE_IOERR_READ, message, "cannot read the database header");
    Connection copy;
    if (rc == SQLITE_OK) {
        std::string key = CopyKey(newReserve);
        copy =
            OpenThroughCodec(temporary.Path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, key, cacheSize, rc, message);
        OPENSSL_cleanse(key.data(), key.size());
        temporary.Unlink();
    }
    // A copy that fails is thrown away, so it needs no journal (which would need the file's name) and no
    // sync.
    if (rc == SQLITE_OK)
        rc = ExecSql(copy.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", message);
    if (rc == SQLITE_OK)
        rc = CopyRows(source.get(), copy.get(), newReserve, message);
    if (rc != SQLITE_OK) {
        TakePageError(source.get(), *file.codec);
        return rc;
    }
    source.reset();
    rc = CheckCopy(copy.get(), newReserve, message);
    if (rc == SQLITE_OK)
        rc = CopyBack(db, file, copy.get(), counter, restoreWriteKey, message);
    return rc;
}

} // namespace

bool ReadStoredHeader(CodecFile &file, std::uint8_t (&header)[100])
{
    return file.real->pMethods->xRead(file.real, header, 100, 0) == SQLITE_OK;
}

int RewriteDatabase(sqlite3 *db, CodecFile &file, int newReserve, const std::function<void()> &restoreWriteKey,
                    std::string &message)
{
    int rc = SQLITE_OK;
    const auto pages = QueryColumn(db, "PRAGMA main.page_count", rc, message);
    if (rc != SQLITE_OK || pages.empty())
        return Failure(rc, message, message);
    if (pages.front() == "0") {
        // Nothing stored yet: the first write will lay the file out with the new reserve.
        int reserve = newReserve;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
        return SQLITE_OK;
    }
    const char *path = sqlite3_db_filename(db, "main");
    const auto cacheSize = QueryColumn(db, "PRAGMA main.cache_size", rc, message);
    std::uint8_t header[100] = {};
    if (rc != SQLITE_OK || cacheSize.empty() || !path || !*path || !ReadStoredHeader(file, header))
        return Failure(rc, message, message.empty() ? "cannot read the database" : message);
    // A change cut short is undone from a journal on disk, also on a connection that keeps none or keeps
    // it in memory: for the change it keeps one.
    const auto journal = QueryColumn(db, "PRAGMA main.journal_mode", rc, message);
    if (rc != SQLITE_OK || journal.empty())
        return Failure(rc, message, message);
    const bool ownJournal = journal.front() == "off" || journal.front() == "memory";
    if (ownJournal && (rc = ExecSql(db, "PRAGMA main.journal_mode=DELETE", message)) != SQLITE_OK)
        return rc;
    const CodecKeySlot &read = file.codec->ReadSlot;
    std::string oldKey(read.KeyMaterial.begin(), read.KeyMaterial.end());
    if (header[20] == newReserve)
        rc = RewritePages(db, file, path, oldKey, cacheSize.front(), restoreWriteKey, message);
    else
        rc = Rebuild(db, file, path, oldKey, newReserve, cacheSize.front(), restoreWriteKey, message);
    OPENSSL_cleanse(oldKey.data(), oldKey.size());
    // After a failure the journal may still have to be played back (SQLite does it at the next read), and
    // leaving journal mode DELETE would delete it: the mode goes back only once a read has gone through.
    std::string ignored;
    if (ownJournal && (rc == SQLITE_OK || ExecSql(db, "SELECT count(*) FROM main.sqlite_schema", ignored) == SQLITE_OK))
        ExecSql(db, "PRAGMA main.journal_mode=" + journal.front(), ignored);
    return rc;
}

} // namespace cipher
