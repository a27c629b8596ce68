// The encrypting VFS shim.
//
// The technique is that of SQLite's checksum shim (ext/misc/cksumvfs.c): a VFS that sits over the default
// one, recognises page I/O on the database file and on its rollback journal, and transforms pages on their
// way to and from the disk, keeping its data in the bytes SQLite reserves at the end of every page.
//
// Database file: a read or write of a whole power-of-two page (512 .. 65536 bytes) at an offset that is a
// multiple of it is page number offset / size + 1. Every other read is header bytes SQLite reads before
// keying (100 bytes at 0, 16 at 24); they are stored plain, except that the first 16 bytes, the salt, are
// shown as the header text. A keyed file takes no other write.
//
// Rollback journal: SQLite writes each record as the 4-byte page number, the page, the 4-byte checksum, in
// three writes; records start on 8-byte boundaries after headers that start on sector boundaries, so a page
// image always sits at an offset = 4 (mod 8) while headers never do. The page number is the 4-byte field
// just before it. SQLite's checksum is computed over the plaintext it hands us and checked over the
// plaintext we hand back, so it holds. Records are encrypted with the read key (see PageCodec.h).
//
// A page that fails to decrypt, or that could not be read whole, is never handed to SQLite: the read
// fails with SQLITE_IOERR_DATA (short reads keep SQLite's own SQLITE_IOERR_SHORT_READ, zero-filled).
// No memory map is offered, and a keyed database refuses write-ahead logging: WAL frames would bypass
// the journal rules above.
#include "cipher/CodecVfs.h"
#include "cipher/AttachedFiles.h"
#include "cipher/CodecApi.h"
#include "cipher/CodecCounts.h"
#include "cipher/HotJournal.h"
#include "cipher/KeyPragmas.h"
#include "cipher/KnownEnvelopes.h"
#include "cipher/PageSizeField.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <vector>

namespace cipher {

namespace {

constexpr const char *ShimName = "mirdane-cipher";
constexpr const char *TextReserveMismatch = "the pages do not reserve the envelope space of the cipher";
constexpr const char *TextPageSizeMismatch = "a page is written at another size than its file's pages";
// Newer releases read parts of overflow pages directly when a file announces this; the shim cannot.
constexpr int IocapSubpageRead = 0x00008000;
// The plain bytes at the start of page 1 that SQLite reads on their own before keying.
constexpr sqlite3_int64 HeaderBytes = 100;

// The shim's part of a file, rounded up so that the file of the VFS below starts 8-byte aligned behind it.
constexpr std::size_t ShimPartSize = (sizeof(CodecFile) + 7) / 8 * 8;

sqlite3_vfs *Base(sqlite3_vfs *vfs)
{
    return static_cast<sqlite3_vfs *>(vfs->pAppData);
}

CodecFile *Self(sqlite3_file *file)
{
    return reinterpret_cast<CodecFile *>(file);
}

bool IsPageSize(int amount)
{
    return amount >= 512 && amount <= 65536 && (amount & (amount - 1)) == 0;
}

bool IsDatabasePage(int amount, sqlite3_int64 offset)
{
    return IsPageSize(amount) && offset % amount == 0;
}

bool IsJournalPage(int amount, sqlite3_int64 offset)
{
    return IsPageSize(amount) && offset >= 4 && offset % 8 == 4;
}

void ShowHeaderText(void *buffer, int amount, sqlite3_int64 offset)
{
    if (offset >= 16)
        return;
    const sqlite3_int64 end = offset + amount < 16 ? offset + amount : 16;
    std::memcpy(buffer, SQLiteHeaderText + offset, static_cast<std::size_t>(end - offset));
}

PageCodec *JournalCodec(CodecFile *file)
{
    return file->database ? file->database->codec : nullptr;
}

// The page number stored in front of a journal page image.
bool JournalPageNumber(CodecFile *file, sqlite3_int64 offset, std::uint32_t &pageNumber)
{
    if (file->fieldOffset == offset - 4) {
        pageNumber = file->fieldValue;
        return true;
    }
    std::uint8_t field[4];
    if (file->real->pMethods->xRead(file->real, field, 4, offset - 4) != SQLITE_OK)
        return false;
    pageNumber = GetBE32(field);
    return true;
}

// Database files open through the shim, so that a journal or write-ahead log finds the file it belongs to
// by its name. SQLite's sqlite3_database_file_object() finds it only from a name SQLite allocated itself,
// and a layer stacked over the shim (multiplex, quota) hands the shim its own copy of every name.
std::mutex OpenDatabasesLock;
std::vector<CodecFile *> OpenDatabases;

void ListDatabase(CodecFile *file)
{
    std::lock_guard<std::mutex> lock(OpenDatabasesLock);
    OpenDatabases.push_back(file);
}

void UnlistDatabase(CodecFile *file)
{
    std::lock_guard<std::mutex> lock(OpenDatabasesLock);
    OpenDatabases.erase(std::remove(OpenDatabases.begin(), OpenDatabases.end(), file), OpenDatabases.end());
}

// The open database file whose name, followed by suffix, is `name`. Several connections may hold one
// file: the journal is opened by the one that writes or plays it back, which holds the highest lock;
// between equals, SQLite's own name of a journal lies right behind its database's name, in one allocation.
CodecFile *DatabaseNamed(const char *name, std::string_view suffix)
{
    const std::string_view whole(name);
    if (whole.size() <= suffix.size() || !whole.ends_with(suffix))
        return nullptr;
    const std::string_view base = whole.substr(0, whole.size() - suffix.size());
    const auto at = reinterpret_cast<std::uintptr_t>(name);
    std::lock_guard<std::mutex> lock(OpenDatabasesLock);
    CodecFile *best = nullptr;
    for (CodecFile *file : OpenDatabases) {
        if (!file->path || base != file->path)
            continue;
        const auto from = reinterpret_cast<std::uintptr_t>(file->path);
        const auto bestFrom = best ? reinterpret_cast<std::uintptr_t>(best->path) : 0;
        const bool higher = !best || file->lockLevel > best->lockLevel;
        const bool closer =
            best && file->lockLevel == best->lockLevel && from < at && (bestFrom > at || from > bestFrom);
        if (higher || closer)
            best = file;
    }
    return best;
}

// --- io methods ---

int xClose(sqlite3_file *file)
{
    CodecFile *self = Self(file);
    int rc = SQLITE_OK;
    if (self->real->pMethods)
        rc = self->real->pMethods->xClose(self->real);
    if (self->kind == CodecFileKind::Wal && self->database)
        --self->database->walFiles;
    if (self->connection)
        UnlistKeyedConnection(*self);
    if (self->kind == CodecFileKind::Database)
        UnlistDatabase(self);
    delete self->codec;
    self->codec = nullptr;
    self->~CodecFile();
    return rc;
}

// Page 1 of a keyed database must be laid out for its mode: a header whose reserve or page size says
// otherwise would have SQLite read the envelope as content.
// A page size that was altered shows in the page count the header keeps (valid while its change counter
// matches): the pages it counts would not fit the file.
bool HeaderFitsMode(CodecFile *self, PageCodec &codec, const std::uint8_t *stored, int pageSize)
{
    if (codec.ReadSlot.KeyBytes == 0 || std::memcmp(stored, SQLiteHeaderText, 16) == 0)
        return true; // read as stored, or a plain file (1604 from decoding)
    const std::uint32_t counted = GetBE32(stored + 28);
    sqlite3_int64 fileSize = 0;
    const bool countFits = GetBE32(stored + 24) != GetBE32(stored + 92)
                           || self->real->pMethods->xFileSize(self->real, &fileSize) != SQLITE_OK
                           || static_cast<sqlite3_int64>(counted) * pageSize <= fileSize;
    if (stored[20] == codec.ReadSlot.ReserveLength && PageSizeField(stored) == pageSize && countFits)
        return true;
    CodecSetError(codec, ErrorPassword, TextBadPasswordOrCorrupt);
    ++codec.FailureCount;
    codec.FailureCode = codec.ErrorCode;
    codec.FailureText = codec.ErrorText;
    return false;
}

// A page that could not be readied in the codec's buffer: out of memory when the buffer could not grow to
// it, else the failure of the slot's cipher, whose error the codec holds.
int BufferFailure(const PageCodec &codec, int amount, int failure)
{
    return codec.BufferSize < amount ? SQLITE_IOERR_NOMEM : failure;
}

// A whole stored page: read into the codec's buffer and decrypted from there into the engine's buffer.
// A short read is passed up as zeros: part of a page is never decrypted and never handed up.
int ReadPage(CodecFile *self, PageCodec &codec, void *buffer, int amount, sqlite3_int64 offset, std::uint32_t number)
{
    std::uint8_t *stored = CodecPageBuffer(codec, amount);
    if (!stored)
        return BufferFailure(codec, amount, SQLITE_IOERR_READ);
    if (self->kind == CodecFileKind::Database)
        Count(DatabasePagesRead);
    const int rc = self->real->pMethods->xRead(self->real, stored, amount, offset);
    if (rc == SQLITE_IOERR_SHORT_READ)
        std::memset(buffer, 0, static_cast<std::size_t>(amount));
    if (rc != SQLITE_OK)
        return rc;
    if (self->kind == CodecFileKind::Database && number == 1 && !HeaderFitsMode(self, codec, stored, amount))
        return SQLITE_IOERR_DATA;
    if (!CodecDecodePage(codec, static_cast<std::uint8_t *>(buffer), amount, number))
        return SQLITE_IOERR_DATA;
    if (self->kind == CodecFileKind::Database)
        NoteReadEnvelope(codec, number, stored, static_cast<const std::uint8_t *>(buffer), amount);
    return SQLITE_OK;
}

// The page size of a keyed database as its header stores it, 0 when it cannot be read.
int StoredPageSize(CodecFile *self)
{
    std::uint8_t header[18] = {};
    if (self->real->pMethods->xRead(self->real, header + 16, 2, 16) != SQLITE_OK)
        return 0;
    return PageSizeField(header);
}

// A read of a keyed database that is neither a whole page nor inside the plain header: every page it
// touches is decrypted whole and the part asked for is copied out.
int ReadPartOfPages(CodecFile *self, std::uint8_t *buffer, int amount, sqlite3_int64 offset)
{
    const int pageSize = StoredPageSize(self);
    if (!IsPageSize(pageSize))
        return SQLITE_IOERR_READ;
    std::uint8_t *page = FileScratch(*self, pageSize);
    if (!page)
        return SQLITE_IOERR_NOMEM;
    int result = SQLITE_OK;
    while (amount > 0) {
        const sqlite3_int64 index = offset / pageSize;
        const int within = static_cast<int>(offset - index * pageSize);
        const int part = std::min(amount, pageSize - within);
        const int rc =
            ReadPage(self, *self->codec, page, pageSize, index * pageSize, static_cast<std::uint32_t>(index + 1));
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
            return rc;
        if (rc != SQLITE_OK)
            result = rc;
        std::memcpy(buffer, page + within, static_cast<std::size_t>(part));
        buffer += part;
        offset += part;
        amount -= part;
    }
    return result;
}

// Page 1 asked for at a size other than the stored one: after a crash tore page 1's header the engine
// plays the journal back, then reads page 1 at its default size to learn the real one. The stored page is
// decrypted whole at its own size; what lies beyond it in the read is handed up as zeros (the engine reads
// again once it knows the size).
int ReadPageOneAtOtherSize(CodecFile *self, std::uint8_t *buffer, int amount, int storedSize)
{
    std::uint8_t *page = FileScratch(*self, storedSize);
    if (!page)
        return SQLITE_IOERR_NOMEM;
    const int rc = ReadPage(self, *self->codec, page, storedSize, 0, 1);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        return rc;
    const int part = std::min(amount, storedSize);
    std::memcpy(buffer, page, static_cast<std::size_t>(part));
    std::memset(buffer + part, 0, static_cast<std::size_t>(amount - part));
    return rc;
}

// A record of a journal left by a crash that fails to decrypt after the first record passed: the torn
// last write the journal exists for. It is handed up as a page whose checksum cannot match, which ends
// playback exactly where SQLite's own checksum would.
int EndOfPlayback(CodecFile *self, std::uint8_t *buffer, int amount, sqlite3_int64 offset)
{
    std::uint8_t init[4];
    std::uint8_t stored[4];
    if (self->real->pMethods->xRead(self->real, init, 4, 12) != SQLITE_OK
        || self->real->pMethods->xRead(self->real, stored, 4, offset + amount) != SQLITE_OK)
        return SQLITE_IOERR_DATA;
    std::memset(buffer, 0, static_cast<std::size_t>(amount));
    if (GetBE32(init) == GetBE32(stored))
        buffer[amount - 200] = 1; // the checksum adds this byte to the initial value
    return SQLITE_OK;
}

// A salt made up for an empty file gives way to the one another connection stored with page 1 since; the
// slots derive their keys again before anything is decrypted. Until page 1 is stored the file's start is
// empty or a hole of zeros (a large first transaction writes later pages first), and the made-up salt
// stays; once this connection has written a page it is the file's.
void AdoptStoredSalt(CodecFile *self, PageCodec &codec)
{
    TAESBlock stored;
    if (!codec.SaltProvisional || self->real->pMethods->xRead(self->real, stored.data(), 16, 0) != SQLITE_OK
        || std::all_of(stored.begin(), stored.end(), [](std::uint8_t b) { return b == 0; }))
        return;
    codec.SaltProvisional = false;
    if (std::memcmp(stored.data(), SQLiteHeaderText, 16) == 0 || stored == codec.Salt)
        return;
    codec.Salt = stored;
    codec.ReadSlot.NeedsInit = true;
    codec.WriteSlot.NeedsInit = true;
}

int xRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    CodecFile *self = Self(file);
    if (self->kind == CodecFileKind::Database && !self->codec && IsDatabasePage(amount, offset))
        GuardAttachedFile(*self, false);
    if (self->kind == CodecFileKind::Database && self->codec) {
        AdoptStoredSalt(self, *self->codec);
        if (offset == 0 && IsPageSize(amount) && CodecKeyed(*self->codec)) {
            const int storedSize = StoredPageSize(self);
            if (IsPageSize(storedSize) && storedSize != amount)
                return ReadPageOneAtOtherSize(self, static_cast<std::uint8_t *>(buffer), amount, storedSize);
        }
        if (IsDatabasePage(amount, offset))
            return ReadPage(self, *self->codec, buffer, amount, offset,
                            static_cast<std::uint32_t>(offset / amount + 1));
        if (CodecKeyed(*self->codec) && offset + amount > HeaderBytes)
            return ReadPartOfPages(self, static_cast<std::uint8_t *>(buffer), amount, offset);
    }

    if (self->kind == CodecFileKind::Journal && self->leftByCrash) {
        const int rc = JudgeHotJournal(*self);
        if (rc != SQLITE_OK)
            return rc;
    }
    if (self->kind == CodecFileKind::Journal && amount != 4) {
        PageCodec *codec = JournalCodec(self);
        std::uint32_t number = 0;
        if (codec && IsJournalPage(amount, offset) && JournalPageNumber(self, offset, number) && number != 0
            && number != PendingBytePage(amount)) {
            const int rc = ReadPage(self, *codec, buffer, amount, offset, number);
            if (rc == SQLITE_IOERR_DATA && self->leftByCrash && amount > 200)
                return EndOfPlayback(self, static_cast<std::uint8_t *>(buffer), amount, offset);
            return rc;
        }
    }

    const int rc = self->real->pMethods->xRead(self->real, buffer, amount, offset);
    if (rc != SQLITE_OK)
        return rc; // errors below the shim go up as they are
    if (self->kind == CodecFileKind::Database && !IsDatabasePage(amount, offset)) {
        ShowHeaderText(buffer, amount, offset);
    } else if (self->kind == CodecFileKind::Journal && amount == 4) {
        self->fieldOffset = offset;
        self->fieldValue = GetBE32(static_cast<std::uint8_t *>(buffer));
    }
    return SQLITE_OK;
}

// A write past the end of the file would leave the pages between as a hole of zeros, which no key opens:
// they are first written as sealed zero pages, so a page of zeros inside a keyed file is always damage.
// Page 1 (always written by the commit) and the pending-byte page (never read) are left to the engine.
int SealGapBefore(CodecFile *self, PageCodec &codec, int amount, sqlite3_int64 offset)
{
    sqlite3_int64 size = 0;
    int rc = self->real->pMethods->xFileSize(self->real, &size);
    if (rc != SQLITE_OK)
        return rc;
    std::uint8_t *zeros = nullptr;
    for (sqlite3_int64 at = (size + amount - 1) / amount * amount; at < offset; at += amount) {
        const auto number = static_cast<std::uint32_t>(at / amount + 1);
        if (number == 1 || number == PendingBytePage(amount))
            continue;
        if (!zeros) {
            if (!(zeros = FileScratch(*self, amount)))
                return SQLITE_IOERR_NOMEM;
            std::memset(zeros, 0, static_cast<std::size_t>(amount));
        }
        const std::uint8_t *sealed = CodecEncodePage(codec, codec.WriteSlot, zeros, amount, number);
        if (!sealed)
            return BufferFailure(codec, amount, SQLITE_IOERR_WRITE);
        if ((rc = self->real->pMethods->xWrite(self->real, sealed, amount, at)) != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

int xWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    CodecFile *self = Self(file);
    const void *out = buffer;
    const auto *page = static_cast<const std::uint8_t *>(buffer);

    if (self->kind == CodecFileKind::Database && !self->codec) {
        if (const int rc = GuardAttachedFile(*self, true); rc != SQLITE_OK)
            return rc;
    }
    if (self->kind == CodecFileKind::Database && self->codec) {
        PageCodec &codec = *self->codec;
        if (IsDatabasePage(amount, offset)) {
            const auto number = static_cast<std::uint32_t>(offset / amount + 1);
            // A page 1 laid out without the envelope space (a backup from an ordinary file) would lose the
            // end of every page to the envelope.
            if (number == 1 && codec.WriteSlot.KeyBytes != 0 && page[20] != codec.WriteSlot.ReserveLength) {
                CodecSetError(codec, ErrorAlgorithm, TextReserveMismatch);
                return SQLITE_IOERR_WRITE;
            }
            // A page 1 whose header gives another page size (a backup or VACUUM from a file of another page
            // size writes the other file's pages cut to this one's size) would leave pages no key opens.
            // Page 1 is written first, so nothing of the file has changed yet.
            if (number == 1 && codec.WriteSlot.KeyBytes != 0 && PageSizeField(page) != amount) {
                CodecSetError(codec, ErrorAlgorithm, TextPageSizeMismatch);
                return SQLITE_IOERR_WRITE;
            }
            codec.SaltProvisional = false;
            if (codec.WriteSlot.KeyBytes != 0 && number > 1) {
                if (const int rc = SealGapBefore(self, codec, amount, offset); rc != SQLITE_OK)
                    return rc;
            }
            Count(DatabasePagesWritten);
            out = CodecEncodePage(codec, codec.WriteSlot, page, amount, number);
            if (!out)
                return BufferFailure(codec, amount, SQLITE_IOERR_WRITE);
            NoteWrittenEnvelope(codec, number, page, static_cast<const std::uint8_t *>(out), amount);
        } else if (CodecKeyed(codec)) {
            CodecSetError(codec, ErrorAlgorithm, TextBlockSize);
            return SQLITE_IOERR_WRITE;
        }
    } else if (self->kind == CodecFileKind::Journal) {
        self->leftByCrash = false;
        if (amount == 4) {
            self->fieldOffset = offset;
            self->fieldValue = GetBE32(page);
        } else if (PageCodec *codec = JournalCodec(self)) {
            std::uint32_t number = 0;
            if (IsJournalPage(amount, offset) && JournalPageNumber(self, offset, number) && number != 0
                && number != PendingBytePage(amount)) {
                out = JournalRecordFromNote(*codec, page, amount, number);
                if (!out)
                    out = CodecEncodePage(*codec, codec->ReadSlot, page, amount, number);
                if (!out)
                    return BufferFailure(*codec, amount, SQLITE_IOERR_WRITE);
            }
        }
    }
    return self->real->pMethods->xWrite(self->real, out, amount, offset);
}

int xTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    Self(file)->leftByCrash = false;
    return Self(file)->real->pMethods->xTruncate(Self(file)->real, size);
}

int xSync(sqlite3_file *file, int flags)
{
    return Self(file)->real->pMethods->xSync(Self(file)->real, flags);
}

int xFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return Self(file)->real->pMethods->xFileSize(Self(file)->real, size);
}

int xLock(sqlite3_file *file, int lock)
{
    const int rc = Self(file)->real->pMethods->xLock(Self(file)->real, lock);
    if (rc == SQLITE_OK)
        Self(file)->lockLevel = lock;
    return rc;
}

int xUnlock(sqlite3_file *file, int lock)
{
    const int rc = Self(file)->real->pMethods->xUnlock(Self(file)->real, lock);
    if (rc == SQLITE_OK)
        Self(file)->lockLevel = lock;
    return rc;
}

int xCheckReservedLock(sqlite3_file *file, int *result)
{
    return Self(file)->real->pMethods->xCheckReservedLock(Self(file)->real, result);
}

bool SameText(const char *a, const char *b)
{
    return a && b && sqlite3_stricmp(a, b) == 0;
}

int xFileControl(sqlite3_file *file, int op, void *arg)
{
    CodecFile *self = Self(file);
    if (op == SQLITE_FCNTL_VFSNAME) {
        // The shim's name in front of the names of the VFSes below it, as SQLite's own shims do.
        char *below = nullptr;
        self->real->pMethods->xFileControl(self->real, op, &below);
        *static_cast<char **>(arg) =
            below ? sqlite3_mprintf("%s/%z", ShimName, below) : sqlite3_mprintf("%s", ShimName);
        return SQLITE_OK;
    }
    if (op == SQLITE_FCNTL_PRAGMA && self->kind == CodecFileKind::Database) {
        if (const int rc = HandleKeyPragma(*self, static_cast<char **>(arg)); rc != SQLITE_NOTFOUND)
            return rc;
    }
    if (op == SQLITE_FCNTL_PRAGMA && self->kind == CodecFileKind::Database && self->codec && CodecKeyed(*self->codec)) {
        char **pragma = static_cast<char **>(arg);
        const char *name = pragma[1];
        const char *value = pragma[2];
        if (SameText(name, "journal_mode") && SameText(value, "wal")) {
            pragma[0] = sqlite3_mprintf("%s%s", CipherPrefix, TextWal);
            return SQLITE_ERROR;
        }
        if (SameText(name, "temp_store") && value && !SameText(value, "memory") && !SameText(value, "2")) {
            pragma[0] = sqlite3_mprintf("%s%s", CipherPrefix, TextTempStoreRefused);
            return SQLITE_ERROR;
        }
        // A stored file keeps its page size: its pages are sealed one by one at that size, and VACUUM
        // would read them back at the new one. The request is accepted and has no effect; when the file's
        // size cannot be learnt, the statement fails rather than let the request through.
        sqlite3_int64 size = 0;
        if (SameText(name, "page_size") && value) {
            const int rc = self->real->pMethods->xFileSize(self->real, &size);
            if (rc != SQLITE_OK)
                return rc; // the statement fails with the I/O error itself
            if (size > 0)
                return SQLITE_OK;
        }
    }
    return self->real->pMethods->xFileControl(self->real, op, arg);
}

int xSectorSize(sqlite3_file *file)
{
    return Self(file)->real->pMethods->xSectorSize(Self(file)->real);
}

int xDeviceCharacteristics(sqlite3_file *file)
{
    return Self(file)->real->pMethods->xDeviceCharacteristics(Self(file)->real) & ~IocapSubpageRead;
}

int xShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **pp)
{
    sqlite3_file *real = Self(file)->real;
    if (real->pMethods->iVersion < 2 || !real->pMethods->xShmMap)
        return SQLITE_IOERR_SHMMAP;
    return real->pMethods->xShmMap(real, region, size, extend, pp);
}

int xShmLock(sqlite3_file *file, int offset, int n, int flags)
{
    sqlite3_file *real = Self(file)->real;
    if (real->pMethods->iVersion < 2 || !real->pMethods->xShmLock)
        return SQLITE_IOERR_SHMLOCK;
    return real->pMethods->xShmLock(real, offset, n, flags);
}

void xShmBarrier(sqlite3_file *file)
{
    sqlite3_file *real = Self(file)->real;
    if (real->pMethods->iVersion >= 2 && real->pMethods->xShmBarrier)
        real->pMethods->xShmBarrier(real);
}

int xShmUnmap(sqlite3_file *file, int deleteFlag)
{
    sqlite3_file *real = Self(file)->real;
    if (real->pMethods->iVersion < 2 || !real->pMethods->xShmUnmap)
        return SQLITE_OK;
    return real->pMethods->xShmUnmap(real, deleteFlag);
}

// No memory map: every page has to pass through xRead.
int xFetch(sqlite3_file *, sqlite3_int64, int, void **pp)
{
    *pp = nullptr;
    return SQLITE_OK;
}

int xUnfetch(sqlite3_file *, sqlite3_int64, void *)
{
    return SQLITE_OK;
}

// --- vfs methods ---

int xOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *self = new (file) CodecFile{};
    self->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + ShimPartSize);
    self->fieldOffset = -1;
    self->path = name;
    if (flags & SQLITE_OPEN_MAIN_DB)
        self->kind = CodecFileKind::Database;
    else if (flags & SQLITE_OPEN_MAIN_JOURNAL)
        self->kind = CodecFileKind::Journal;
    else if (flags & SQLITE_OPEN_WAL)
        self->kind = CodecFileKind::Wal;
    // SQLite opens a journal without creating it only to look at or play back one that a crash left.
    self->leftByCrash = self->kind == CodecFileKind::Journal && !(flags & SQLITE_OPEN_CREATE);

    if (self->kind == CodecFileKind::Journal && name)
        self->database = DatabaseNamed(name, "-journal");
    else if (self->kind == CodecFileKind::Wal && name)
        self->database = DatabaseNamed(name, "-wal");
    if (self->kind == CodecFileKind::Wal && self->database && self->database->codec
        && CodecKeyed(*self->database->codec)) {
        CodecSetError(*self->database->codec, ErrorAlgorithm, TextWal);
        self->~CodecFile();
        file->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }

    if (self->kind == CodecFileKind::Database && name) {
        try {
            ListDatabase(self);
        } catch (const std::exception &) {
            self->~CodecFile();
            file->pMethods = nullptr;
            return SQLITE_NOMEM;
        }
    }
    const int rc = Base(vfs)->xOpen(Base(vfs), name, self->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (self->kind == CodecFileKind::Database)
            UnlistDatabase(self);
        self->~CodecFile();
        file->pMethods = nullptr;
        return rc;
    }
    if (self->kind == CodecFileKind::Wal && self->database)
        ++self->database->walFiles;
    file->pMethods = &CodecIoMethods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs *vfs, const char *name, int syncDir)
{
    return Base(vfs)->xDelete(Base(vfs), name, syncDir);
}

int xAccess(sqlite3_vfs *vfs, const char *name, int flags, int *result)
{
    return Base(vfs)->xAccess(Base(vfs), name, flags, result);
}

int xFullPathname(sqlite3_vfs *vfs, const char *name, int size, char *out)
{
    return Base(vfs)->xFullPathname(Base(vfs), name, size, out);
}

void *xDlOpen(sqlite3_vfs *vfs, const char *path)
{
    return Base(vfs)->xDlOpen(Base(vfs), path);
}

void xDlError(sqlite3_vfs *vfs, int bytes, char *message)
{
    Base(vfs)->xDlError(Base(vfs), bytes, message);
}

void (*xDlSym(sqlite3_vfs *vfs, void *handle, const char *symbol))(void)
{
    return Base(vfs)->xDlSym(Base(vfs), handle, symbol);
}

void xDlClose(sqlite3_vfs *vfs, void *handle)
{
    Base(vfs)->xDlClose(Base(vfs), handle);
}

int xRandomness(sqlite3_vfs *vfs, int bytes, char *out)
{
    return Base(vfs)->xRandomness(Base(vfs), bytes, out);
}

int xSleep(sqlite3_vfs *vfs, int micros)
{
    return Base(vfs)->xSleep(Base(vfs), micros);
}

int xCurrentTime(sqlite3_vfs *vfs, double *now)
{
    return Base(vfs)->xCurrentTime(Base(vfs), now);
}

int xGetLastError(sqlite3_vfs *vfs, int bytes, char *message)
{
    return Base(vfs)->xGetLastError ? Base(vfs)->xGetLastError(Base(vfs), bytes, message) : SQLITE_OK;
}

int xCurrentTimeInt64(sqlite3_vfs *vfs, sqlite3_int64 *now)
{
    sqlite3_vfs *base = Base(vfs);
    if (base->iVersion >= 2 && base->xCurrentTimeInt64)
        return base->xCurrentTimeInt64(base, now);
    double day = 0;
    const int rc = base->xCurrentTime(base, &day);
    *now = static_cast<sqlite3_int64>(day * 86400000.0);
    return rc;
}

int xSetSystemCall(sqlite3_vfs *vfs, const char *name, sqlite3_syscall_ptr call)
{
    sqlite3_vfs *base = Base(vfs);
    return base->iVersion >= 3 && base->xSetSystemCall ? base->xSetSystemCall(base, name, call) : SQLITE_NOTFOUND;
}

sqlite3_syscall_ptr xGetSystemCall(sqlite3_vfs *vfs, const char *name)
{
    sqlite3_vfs *base = Base(vfs);
    return base->iVersion >= 3 && base->xGetSystemCall ? base->xGetSystemCall(base, name) : nullptr;
}

const char *xNextSystemCall(sqlite3_vfs *vfs, const char *name)
{
    sqlite3_vfs *base = Base(vfs);
    return base->iVersion >= 3 && base->xNextSystemCall ? base->xNextSystemCall(base, name) : nullptr;
}

// No exception may cross SQLite's C frames. What a method throws becomes its I/O error, out of memory as
// SQLite's own; another exception's message is kept as the codec's error where a codec can hold it.
int Caught(CodecFile *self, int failure) noexcept
{
    try {
        throw;
    } catch (const std::bad_alloc &) {
        return SQLITE_IOERR_NOMEM;
    } catch (const std::exception &e) {
        PageCodec *codec = !self ? nullptr : self->kind == CodecFileKind::Database ? self->codec : JournalCodec(self);
        try {
            if (codec)
                CodecSetError(*codec, ErrorAlgorithm, e.what());
        } catch (...) {
        }
    } catch (...) {
    }
    return failure;
}

template <auto Method, int Failure>
struct Guarded;

template <typename... Rest, int (*Method)(sqlite3_file *, Rest...), int Failure>
struct Guarded<Method, Failure>
{
    static int Call(sqlite3_file *file, Rest... rest) noexcept
    {
        try {
            return Method(file, rest...);
        } catch (...) {
            return Caught(Self(file), Failure);
        }
    }
};

int GuardedOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags) noexcept
{
    try {
        return xOpen(vfs, name, file, flags, outFlags);
    } catch (...) {
        file->pMethods = nullptr; // SQLite closes no file whose open failed
        return Caught(nullptr, SQLITE_CANTOPEN) == SQLITE_IOERR_NOMEM ? SQLITE_NOMEM : SQLITE_CANTOPEN;
    }
}

sqlite3_vfs ShimVfs{};

} // namespace

const sqlite3_io_methods CodecIoMethods = {
    .iVersion = 3,
    .xClose = Guarded<xClose, SQLITE_IOERR_CLOSE>::Call,
    .xRead = Guarded<xRead, SQLITE_IOERR_READ>::Call,
    .xWrite = Guarded<xWrite, SQLITE_IOERR_WRITE>::Call,
    .xTruncate = Guarded<xTruncate, SQLITE_IOERR_TRUNCATE>::Call,
    .xSync = xSync,
    .xFileSize = xFileSize,
    .xLock = xLock,
    .xUnlock = xUnlock,
    .xCheckReservedLock = xCheckReservedLock,
    .xFileControl = Guarded<xFileControl, SQLITE_IOERR>::Call,
    .xSectorSize = xSectorSize,
    .xDeviceCharacteristics = xDeviceCharacteristics,
    .xShmMap = xShmMap,
    .xShmLock = xShmLock,
    .xShmBarrier = xShmBarrier,
    .xShmUnmap = xShmUnmap,
    .xFetch = xFetch,
    .xUnfetch = xUnfetch,
};

std::uint8_t *FileScratch(CodecFile &file, int size)
{
    if (file.scratchSize < size) {
        file.scratch.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]);
        file.scratchSize = file.scratch ? size : 0;
    }
    return file.scratch.get();
}

std::uint32_t PendingBytePage(int pageSize)
{
    return pageSize > 0 ? static_cast<std::uint32_t>(0x40000000 / pageSize + 1) : 0;
}

void ForEachOpenDatabase(void (*visit)(CodecFile &, void *), void *context) noexcept
{
    std::lock_guard<std::mutex> lock(OpenDatabasesLock);
    for (CodecFile *file : OpenDatabases)
        visit(*file, context);
}

CodecFile *CodecFileOf(sqlite3 *db, const char *zDb, bool &notOurs)
{
    notOurs = false;
    sqlite3_file *file = nullptr;
    if (!db || sqlite3_file_control(db, zDb, SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return nullptr;
    if (file->pMethods != &CodecIoMethods) {
        notOurs = true;
        return nullptr;
    }
    return Self(file);
}

} // namespace cipher

const char *CodecVfsName()
{
    using namespace cipher;
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
        ShimVfs = sqlite3_vfs{
            .iVersion = 3,
            .szOsFile = static_cast<int>(ShimPartSize) + base->szOsFile,
            .mxPathname = base->mxPathname,
            .pNext = nullptr,
            .zName = ShimName,
            .pAppData = base,
            .xOpen = GuardedOpen,
            .xDelete = xDelete,
            .xAccess = xAccess,
            .xFullPathname = xFullPathname,
            .xDlOpen = xDlOpen,
            .xDlError = xDlError,
            .xDlSym = xDlSym,
            .xDlClose = xDlClose,
            .xRandomness = xRandomness,
            .xSleep = xSleep,
            .xCurrentTime = xCurrentTime,
            .xGetLastError = xGetLastError,
            .xCurrentTimeInt64 = xCurrentTimeInt64,
            .xSetSystemCall = xSetSystemCall,
            .xGetSystemCall = xGetSystemCall,
            .xNextSystemCall = xNextSystemCall,
        };
        sqlite3_vfs_register(&ShimVfs, 0);
        NoteConnectionsAsTheyOpen();
    });
    return ShimName;
}
