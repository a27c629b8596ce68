// Public entry points of the package page codec.
//
// Every package is opened through the encrypting VFS shim whose name CodecVfsName() returns:
//
//   sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, CodecVfsName());
//   sqlite3_key(db, password, length);      // right after opening, before any statement
//
// Key bytes are the password in the system ANSI code page (CP936); the caller converts. A cipher failure
// surfaces as a failing SQLite call; CodecGetLastError() then holds the codec's own number (1602, 1603,
// 1604, or 1605 for a journal left beside the package by another package) and its text, which begins
// "Cipher: ". Failures of sqlite3_key / sqlite3_rekey themselves that are
// not page errors are set as the connection's error (sqlite3_errmsg), also beginning "Cipher: ".
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

// Registers the shim over the default VFS once (thread-safe) and returns its name; never the default VFS.
const char *CodecVfsName();

// Does ahead of time what the first keyed connection of a process would otherwise pay for: seeds OpenSSL's
// random generator for the calling thread and registers the shim. Call it on the thread that will open the
// package, at a moment when nobody waits; calling it again costs next to nothing.
void CodecWarmUp();

extern "C" {
// Keys the main database of a connection. 0 = success.
int sqlite3_key(sqlite3 *db, const void *key, int length);
// Changes the key of the main database; an empty key leaves a plain SQLite file. 0 = success.
int sqlite3_rekey(sqlite3 *db, const void *key, int length);
}

// The main database's last codec error, if any: text ("Cipher: ..."), its length in bytes and its code.
// The text stays valid until the next operation on the connection.
bool CodecGetLastError(sqlite3 *db, const char **text, int *length, int *code);

// The error of the last page of the main database that failed to decrypt since it was keyed, also when
// pages read later cleared the last error (a check that reads on past a bad page): text, length, code.
// False when no page failed.
bool CodecGetPageFailure(sqlite3 *db, const char **text, int *length, int *code);

// The cipher name of the main database ("aes-256", ...): 0 when found, 1 when the database is not keyed.
int CodecGetCipherName(sqlite3 *db, const char **name, int *length);

// Whether the main database's codec keeps a note of every page's envelope (on when keyed), which lets the
// journal take records without sealing them anew at about 50 bytes a page. A connection that copies or
// re-keys a whole file gains nothing from them and turns them off, so its memory does not grow with the file.
void CodecKeepEnvelopeNotes(sqlite3 *db, bool keep);

// The driver's "Encrypt" rule: with a mode name (not empty, not "No") and a password that is not empty and
// holds no ':', the key material is "<mode>:<password>"; otherwise the password unchanged.
std::string ApplyEncryptPrefix(const std::string &password, const std::string &encryptParam);

// The nine mode names joined by ';' in registry order (the driver offers "No;" followed by this list).
std::string CipherNames();

// What the codec did since the process started, over all connections (for benchmarks): envelope operations
// (a page, or the part of page 1 after its header, encrypted or decrypted under a key), and whole pages
// read from and written to keyed database files (journal records not included).
struct CodecCounts
{
    std::uint64_t envelopes = 0;
    std::uint64_t pagesRead = 0;
    std::uint64_t pagesWritten = 0;
    // Journal records rebuilt from an envelope the codec made or authenticated before (a counter-mode
    // pass, no envelope operation).
    std::uint64_t journalRecordsFromNotes = 0;
};
CodecCounts CodecGetCounts();
