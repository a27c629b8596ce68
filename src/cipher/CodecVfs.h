// The VFS shim that carries the page codec (internal to the cipher).
//
// Each file SQLite opens through the shim is a CodecFile wrapping the file of the underlying VFS. The
// database file owns its PageCodec once keyed; its rollback journal finds it among the database files the
// shim holds open, by name. See CodecVfs.cpp for how pages are recognised.
#pragma once

#include "cipher/PageCodec.h"

#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <string>

namespace cipher {

enum class CodecFileKind { Other, Database, Journal, Wal };

struct CodecFile
{
    sqlite3_file base;
    sqlite3_file *real; // the underlying VFS's file, right behind this struct
    CodecFileKind kind;
    PageCodec *codec;          // Database: owned, nullptr until keyed
    CodecFile *database;       // Journal, Wal: the database file they belong to, if it is ours
    int walFiles;              // Database: write-ahead logs open for it
    sqlite3_int64 fieldOffset; // Journal: offset and value of the last 4-byte field written or read
    std::uint32_t fieldValue;
    const char *path; // the name SQLite opened the file under (it keeps it for the file's life)
    // Journal: opened as a journal that already existed (one a crash left) and not written to since; its
    // verdict is taken at its first read (see HotJournal.h).
    bool leftByCrash;
    enum class Verdict { Unjudged, Playable, Refused } verdict;
    // Database: a refusal the shim reported while the file had no codec to hold it.
    int refusalCode;
    std::string refusalText;
    // Database, main database of a connection opened through the shim: that connection (see AttachedFiles.h),
    // and whether other connections (of a shared cache) hold the file as their main database too.
    sqlite3 *connection;
    bool sharedMain;
    // Database without a codec: whether a keyed connection holds it as an attached database, and which.
    enum class Attached { Unknown, No, Keyed, Refused } attached;
    CodecFile *attachedBy;
    std::atomic<int> lockLevel; // SQLITE_LOCK_NONE .. SQLITE_LOCK_EXCLUSIVE, as last granted
    // A page of working space, made once at the largest page size met, never per page (see FileScratch).
    std::unique_ptr<std::uint8_t[]> scratch;
    int scratchSize;
};

// The file's working space of at least `size` bytes, or nullptr when memory cannot be had for it.
std::uint8_t *FileScratch(CodecFile &file, int size);

extern const sqlite3_io_methods CodecIoMethods;

// The shim's file of database zDb, or nullptr (no such database, or no file behind it). notOurs is set
// when a file exists but was opened through another VFS.
CodecFile *CodecFileOf(sqlite3 *db, const char *zDb, bool &notOurs);

// Calls visit on every database file open through the shim, under the lock of their list: visit must not
// open or close a file.
void ForEachOpenDatabase(void (*visit)(CodecFile &, void *), void *context) noexcept;

// The page number of the pending-byte page, which SQLite never stores.
std::uint32_t PendingBytePage(int pageSize);

} // namespace cipher
