// SQLite's key pragmas on a database opened through the shim: PRAGMA key, rekey, hexkey and hexrekey.
//
// The system SQLite knows no such pragmas; it hands every pragma on a database file to its VFS as the
// file control SQLITE_FCNTL_PRAGMA while the statement is being prepared, and takes the VFS's answer as
// the statement's. The shim answers the four here with what sqlite3_key or sqlite3_rekey answer: success,
// or their error (code and text), never a success that did nothing.
//
// The work runs inside the preparation of the PRAGMA statement, on the same connection. SQLite supports
// statements run while another is prepared (it loads the schema that way); the PRAGMA statement is not
// running yet, so a key change sees no statement in progress, and whatever the work does to the
// connection's prepared statements does not reach the PRAGMA statement, which is made ready afterwards.
// As the work is done by the preparation, a statement SQLite prepares again before it runs (one expired by
// a later change of functions or schema) does it again: rekey then rewrites the file a second time to the
// same key. The pragmas are meant to be prepared and run at once, as sqlite3_exec does.
#pragma once

#include "cipher/CodecVfs.h"

namespace cipher {

inline constexpr const char *TextEmptyPassword = "Password must be not empty";
inline constexpr const char *TextKeyPragmaMainOnly = "the key pragmas apply to the main database of a connection";
inline constexpr const char *TextHexKey = "a hexadecimal key must be an even number of hexadecimal digits";

// Handles pragma (the file control's argument: [0] answer, [1] name, [2] value or nullptr) when it is
// one of the key pragmas on the database file `file`; SQLITE_NOTFOUND for any other pragma.
int HandleKeyPragma(CodecFile &file, char **pragma);

} // namespace cipher
