#include "cipher/JournalFromStore.h"
#include "cipher/CodecCounts.h"

#include <cstring>

namespace cipher {

namespace {

constexpr std::size_t MaxNotes = 65536;

// Page 1 keeps the salt and the rest of SQLite's header in the clear; its envelope follows.
std::size_t EnvelopeOffset(std::uint32_t pageNumber)
{
    return pageNumber == 1 ? 96 : 0;
}

std::size_t TagOffset(int pageSize)
{
    return static_cast<std::size_t>(pageSize) - BlockSize;
}

TADCipherAES *TaggedReadCipher(PageCodec &codec)
{
    CodecKeySlot &slot = codec.ReadSlot;
    if (slot.KeyBytes == 0 || slot.CipherClass != TADCipherAES::ClassRef() || !slot.Cipher)
        return nullptr;
    return static_cast<TADCipherAES *>(slot.Cipher.get());
}

} // namespace

void NoteReadPage(PageCodec &codec, std::uint32_t pageNumber, const std::uint8_t *stored, int pageSize)
{
    if (!TaggedReadCipher(codec))
        return;
    // Notes are hints, checked against the file when used, so dropping them costs only speed: a cap keeps a
    // long read-only session from collecting one per page of a large package.
    if (codec.StoredNotesPageSize != pageSize || codec.StoredNotes.size() >= MaxNotes) {
        codec.StoredNotes.clear();
        codec.StoredNotesPageSize = pageSize;
    }
    StoredEnvelope &envelope = codec.StoredNotes[pageNumber];
    std::memcpy(envelope.Nonce.data(), stored + EnvelopeOffset(pageNumber), BlockSize);
    std::memcpy(envelope.Tag.data(), stored + TagOffset(pageSize), BlockSize);
}

void NoteWrittenPage(PageCodec &codec, std::uint32_t pageNumber, const std::uint8_t *stored, int pageSize)
{
    // Only an envelope under the read key can be a journal record; during a key change pages are written
    // under the new one.
    const CodecKeySlot &read = codec.ReadSlot;
    const CodecKeySlot &write = codec.WriteSlot;
    if (read.NeedsInit || write.NeedsInit || read.CipherClass != write.CipherClass
        || read.KeyMaterial != write.KeyMaterial)
        return;
    NoteReadPage(codec, pageNumber, stored, pageSize);
}

void ForgetStoredPage(PageCodec &codec, std::uint32_t pageNumber)
{
    codec.StoredNotes.erase(pageNumber);
}

const std::uint8_t *JournalRecordFromStore(PageCodec &codec, sqlite3_file *database, const std::uint8_t *page,
                                           int pageSize, std::uint32_t pageNumber)
{
    if (codec.StoredNotes.empty() || codec.StoredNotesPageSize != pageSize)
        return nullptr;
    // Readies the slots first: a key or salt set up again empties the notes.
    std::uint8_t *stored = CodecPageBuffer(codec, pageSize);
    TADCipherAES *cipher = TaggedReadCipher(codec);
    const auto noted = codec.StoredNotes.find(pageNumber);
    if (!stored || !cipher || noted == codec.StoredNotes.end())
        return nullptr;
    const StoredEnvelope &envelope = noted->second;
    const std::size_t at = EnvelopeOffset(pageNumber);
    const sqlite3_int64 offset = static_cast<sqlite3_int64>(pageNumber - 1) * pageSize;
    if (database->pMethods->xRead(database, stored, pageSize, offset) != SQLITE_OK
        || std::memcmp(stored + at, envelope.Nonce.data(), BlockSize) != 0
        || std::memcmp(stored + TagOffset(pageSize), envelope.Tag.data(), BlockSize) != 0
        || (pageNumber == 1
            && (std::memcmp(stored, codec.Salt.data(), BlockSize) != 0 || std::memcmp(stored + 16, page + 16, 80) != 0))
        || !cipher->HoldsPlaintext(reinterpret_cast<const TAESBlock *>(stored + at),
                                   reinterpret_cast<const TAESBlock *>(page + at),
                                   static_cast<int>((static_cast<std::size_t>(pageSize) - at) / BlockSize), pageNumber))
        return nullptr;
    Count(JournalRecordsFromStore);
    CodecClearError(codec);
    return stored;
}

} // namespace cipher
