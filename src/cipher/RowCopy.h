// Copying a whole database, schema and rows, into an empty database of another connection.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace cipher {

// The first 100 bytes of db's main file as the engine sees them (the header text in front); false when the
// file is shorter or cannot be read.
bool ReadHeaderOf(sqlite3 *db, std::uint8_t (&header)[100]);

// Copies the main database of `from` into the empty main database of `to`, the way VACUUM copies it, with
// `reserve` bytes reserved at the end of every page: page size, encoding and auto-vacuum first; then the
// tables, their indexes and their rows (every rowid kept), sqlite_sequence, the schema entries that own no
// storage (views, triggers, virtual tables), user_version, application_id and the default cache size. Rows
// stream through one statement pair per table, so memory stays within the two connections' page caches;
// indexes are built as the rows go in, never by a sort that would need temporary storage. A caller that
// needs `from` not to change meanwhile holds a read transaction on it. Returns an SQLite code; message
// says why on failure.
int CopyRows(sqlite3 *from, sqlite3 *to, int reserve, std::string &message);

} // namespace cipher
