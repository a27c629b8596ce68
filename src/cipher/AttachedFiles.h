// Database files that a keyed connection attaches (by ATTACH, or as the target of VACUUM INTO).
//
// The shim cannot tell from a file which connection opened it, and a caller may set or clear the
// connection's authorizer, so the refusal at ATTACH cannot be the only guard. The shim keeps the list of
// keyed connections; at the first page a database file without a codec reads or writes, it asks those
// connections whether one of them holds the file as an attached database. If so, a file stored under a
// key takes the main database's key and mode; any other file (new, empty or plain) is never written: a
// keyed connection writes no plaintext database file.
#pragma once

#include "cipher/CodecVfs.h"

namespace cipher {

inline constexpr const char *TextAttachRefused =
    "an encrypted database cannot attach a file or VACUUM INTO one: the file would not be encrypted";
inline constexpr const char *TextTempStoreRefused = "temporary storage of an encrypted database stays in memory";

// The main database file of a keyed connection, listed from keying until the file closes.
void ListKeyedConnection(CodecFile &main, sqlite3 *db);
void UnlistKeyedConnection(CodecFile &main);

// A file control reaches the file, not the connection. Every connection that opens its main database
// through the shim is noted in that file (an automatic extension of SQLite's, registered once), keyed or
// not, so a pragma on the file can reach its connection.
void NoteConnectionsAsTheyOpen();
// The connection whose main database the file is; nullptr when not known, or when several connections
// share the file (shared cache), where a pragma could not tell which one sent it.
sqlite3 *ConnectionOfMain(const CodecFile &main);

// Called for a page read or write of a database file that has no codec. SQLITE_OK lets it go on (the file
// may have been given a codec); otherwise the write is refused with the error set on the main database.
int GuardAttachedFile(CodecFile &file, bool write);

// Whether the file at path holds a database stored under a key: long enough for a page and not
// beginning with the plain header text.
bool LooksKeyed(const char *path);

} // namespace cipher
