// Finding a file's salt in its rollback journal.
#pragma once

#include "cipher/AESBlock.h"

namespace cipher {

// A key change that removes the encryption writes page 1 with the plain header text. Interrupted after
// that, the file no longer holds its salt, but the journal that restores it does: the stored image of
// page 1 starts with the salt. True with the salt when the journal at journalPath holds such an image.
// pageSize, when given, receives the journal's page size.
bool SaltFromJournal(const char *journalPath, TAESBlock &salt, int *pageSize = nullptr);

} // namespace cipher
