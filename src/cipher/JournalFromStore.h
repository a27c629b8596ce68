// Rollback-journal records taken from the file instead of encrypted again.
//
// A journal record is the page as it was before the transaction changed it, enveloped under the read key.
// A page read from the file under that key is already stored as such an envelope, so the record can be the
// stored page itself: the codec notes the nonce and tag of each page it read and authenticated, or wrote, under that
// key, and when the engine journals the page it reads the stored page again and uses it only if it still carries that
// nonce and tag and its counter-mode part decrypts to exactly the page being journaled (another ciphertext
// under an authenticated nonce and tag would be a forgery of the MAC). Anything else (a key or salt set up
// since, a page rewritten or altered on disk, a mode without a tag) is encrypted afresh. Only the
// nonce and tag are kept per page, never the page.
#pragma once

#include "cipher/PageCodec.h"

#include <sqlite3.h>

#include <cstdint>

namespace cipher {

// After `stored` (the page as read from the database file) authenticated under the read key.
void NoteReadPage(PageCodec &codec, std::uint32_t pageNumber, const std::uint8_t *stored, int pageSize);

// After `stored` (the page as written to the database file) was written whole; noted only when it was
// enveloped under the read key.
void NoteWrittenPage(PageCodec &codec, std::uint32_t pageNumber, const std::uint8_t *stored, int pageSize);

// Before the stored form of the page changes (it is written).
void ForgetStoredPage(PageCodec &codec, std::uint32_t pageNumber);

// The stored page of the database file `database` as the journal record of `page`, or nullptr when it
// cannot be (the caller then encrypts the page). The record is in the codec's buffer.
const std::uint8_t *JournalRecordFromStore(PageCodec &codec, sqlite3_file *database, const std::uint8_t *page,
                                           int pageSize, std::uint32_t pageNumber);

} // namespace cipher
