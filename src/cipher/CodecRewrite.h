// Rewriting a whole keyed database through its codec's write slot (the work of a key change).
#pragma once

#include "cipher/CodecVfs.h"

#include <functional>
#include <string>

namespace cipher {

// The first 100 bytes of the file as stored; false when the file is shorter (new or empty).
bool ReadStoredHeader(CodecFile &file, std::uint8_t (&header)[100]);

// Rewrites every page of the main database through the write slot, in one transaction of SQLite's own,
// so a crash leaves the rollback journal to restore the file. With newReserve equal to the file's reserve
// the pages are copied one for one; otherwise the schema and rows are copied into a new in-memory database
// with newReserve bytes reserved per page (as VACUUM does, but the reserve may also shrink), which then
// replaces the file page by page. restoreWriteKey runs before anything is rolled back, so restored pages
// are written with the key the file keeps. Returns an SQLite code; message says why on failure.
int RewriteDatabase(sqlite3 *db, CodecFile &file, int newReserve, const std::function<void()> &restoreWriteKey,
                    std::string &message);

} // namespace cipher
