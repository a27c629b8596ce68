// The authorizer a keyed connection gets with its key: a statement that would attach a database (ATTACH,
// or the target of VACUUM INTO) is refused unless SQLite keeps that database in memory or the file is
// stored under a key and opened through the codec's VFS, where it takes the main database's key.
//
// The shim refuses to write a plain file that a keyed connection attaches (AttachedFiles.h), but only for
// files opened through it: a name that picks another VFS ("file:x.db?vfs=unix") is judged here or not at
// all. So is a name SQLite computes only while the statement runs: it is refused.
#pragma once

#include <sqlite3.h>

#include <string>

namespace cipher {

// Installs the guard on a connection whose main database was just keyed (it replaces any authorizer).
void InstallAttachGuard(sqlite3 *db);

// Whether a keyed connection may attach the database of that name (as SQLite would read it).
bool AttachNameAllowed(sqlite3 *db, const char *name);

} // namespace cipher
