// Whether a rollback journal that a crash left may be played back into its database.
//
// SQLite plays a journal back, and then deletes it, when its records carry good checksums, and takes a
// bad checksum for the end of the journal. Read under a wrong key, another mode or no key, every record
// looks bad, so the engine would throw away the only copy of the pages the crash left half written. The
// shim therefore judges a journal before the engine reads anything of it: decrypted under the key in use,
// its first complete record must authenticate and match SQLite's checksum (else the key or the journal is
// wrong), and so must every record its headers count as synced (else the journal is damaged, and playing
// back the records before the bad one would leave the package half restored). A journal with no complete
// record (the crash came before the package was touched) may be used and deleted by anyone.
#pragma once

#include "cipher/CodecVfs.h"

namespace cipher {

inline constexpr int ErrorForeignJournal = 1605;

// Judges `journal` once (the verdict is kept in it). SQLITE_OK when SQLite may read it; otherwise
// SQLITE_IOERR_DATA with the refusal set on the database's codec (or on the database file when it has
// no codec): 1605 when the package itself authenticates under the key (the journal is another
// package's), else 1603.
int JudgeHotJournal(CodecFile &journal);

// Whether page 1 of the database, as stored, authenticates under its codec's read key and salt. A mode
// without a tag can only be judged by what it decrypts to: the type and bounds of page 1's b-tree header.
bool PageOneAuthenticates(CodecFile &database, int pageSize);

// The database file's refusal or codec error for CodecGetLastError.
bool FileError(CodecFile &database, const char **text, int *length, int *code);

} // namespace cipher
