#pragma once
// Telling whether a file put back at a package's place is the very package a connection has open:
// the files under two connections are compared as stored on disk, below the page cipher (salt, plain
// header with its change counter and page count, sealed pages), so that an older copy or another
// package never passes for it.

struct sqlite3;

namespace db {

// True when the main database files of both connections hold the same bytes.
bool SameStoredBytes(sqlite3 *a, sqlite3 *b);

} // namespace db
