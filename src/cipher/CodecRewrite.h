// Rewriting a whole keyed database through its codec's write slot (the work of a key change).
#pragma once

#include "cipher/CodecVfs.h"

#include <functional>
#include <string>

namespace cipher {

// The first 100 bytes of the file as stored; false when the file is shorter (new or empty).
bool ReadStoredHeader(CodecFile &file, std::uint8_t (&header)[100]);

// Rewrites every page of the main database through the write slot, in one write transaction of the
// connection's own pager, so the rollback journal (records under the read key) restores the file after a
// crash at any point. Memory stays within the page caches, whatever the size of the file.
//
// With newReserve equal to the file's reserve the pages are copied one for one, from a second, read-only
// connection that reads the file under the old key. Otherwise the schema and rows are first copied into a
// temporary file beside the database, laid out with newReserve bytes per page and encrypted under a key
// of its own that dies with the process; the file loses its name as soon as it is open, so nothing of it
// outlives the process. That copy is checked and then replaces the file page by page. A commit by another connection
// since the change began stops it with SQLITE_BUSY. restoreWriteKey runs before anything is rolled back, so restored
// pages are written with the key the file keeps. Returns an SQLite code; message says why on failure, and a page that
// could not be read leaves its error in the codec.
int RewriteDatabase(sqlite3 *db, CodecFile &file, int newReserve, const std::function<void()> &restoreWriteKey,
                    std::string &message);

} // namespace cipher
