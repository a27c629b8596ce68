#include "cipher/KnownEnvelopes.h"
#include "cipher/CodecCounts.h"
#include "cipher/PageCodec.h"
#include "cipher/PlaintextDigest.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace cipher {

namespace {

// Bounds the notes of a large package (about 49 bytes a page: 25 MB at most); pages beyond are sealed anew.
constexpr std::uint32_t MaxNotedPages = 1u << 19;

// The plaintext an envelope holds: the region without the reserve at its end.
std::size_t ContentLength(std::uint32_t pageNumber, int pageSize)
{
    return static_cast<std::size_t>(pageSize - RegionOffset(pageNumber)) - 2 * BlockSize;
}

TADCipherAES *TaggedReadCipher(PageCodec &codec)
{
    CodecKeySlot &slot = codec.ReadSlot;
    if (slot.KeyBytes == 0 || slot.NeedsInit || slot.CipherClass != TADCipherAES::ClassRef() || !slot.Cipher)
        return nullptr;
    return static_cast<TADCipherAES *>(slot.Cipher.get());
}

bool NotesHold(const KnownEnvelopes &known, const PageCodec &codec, const TADCipher *cipher, int pageSize)
{
    return known.PageSize == pageSize && known.Cipher == cipher && known.Salt == codec.Salt;
}

// The digest of the plaintext `plain` that `slot` just opened or sealed: made in the same pass when the
// slot's cipher could, else worked out here. The cipher is told to make the next ones itself.
TAESBlock DigestOf(const KnownEnvelopes &known, CodecKeySlot &slot, std::uint32_t pageNumber, const std::uint8_t *plain,
                   std::size_t length)
{
    TAESBlock digest;
    if (slot.CipherClass == TADCipherAES::ClassRef() && slot.Cipher) {
        auto *cipher = static_cast<TADCipherAES *>(slot.Cipher.get());
        const bool made = cipher->TakePlaintextDigest(pageNumber, plain, digest);
        cipher->DigestPlaintexts(known.Digest.get());
        if (made)
            return digest;
    }
    return known.Digest->Of(plain, length);
}

void Note(PageCodec &codec, CodecKeySlot &slot, std::uint32_t pageNumber, const std::uint8_t *plain,
          const std::uint8_t *stored, int pageSize)
{
    TADCipherAES *cipher = TaggedReadCipher(codec);
    if (!codec.Known.Kept || !cipher || pageNumber == 0 || pageNumber > MaxNotedPages || pageSize < 512
        || static_cast<std::size_t>(pageSize) > PlaintextDigest::MaxLength || !PlaintextDigest::Available())
        return;
    KnownEnvelopes &known = codec.Known;
    try {
        if (!NotesHold(known, codec, cipher, pageSize)) {
            known.ByPage.clear();
            known.PageSize = pageSize;
            known.Cipher = cipher;
            known.Salt = codec.Salt;
        }
        if (!known.Digest)
            known.Digest = std::make_unique<PlaintextDigest>();
        if (known.ByPage.size() < pageNumber)
            known.ByPage.resize(std::clamp<std::size_t>(known.ByPage.size() * 2, pageNumber, MaxNotedPages),
                                KnownEnvelope{});
        KnownEnvelope &note = known.ByPage[pageNumber - 1];
        const auto at = static_cast<std::size_t>(RegionOffset(pageNumber));
        std::memcpy(note.Nonce.data(), stored + at, BlockSize);
        std::memcpy(note.Tag.data(), stored + pageSize - BlockSize, BlockSize);
        note.Digest = DigestOf(known, slot, pageNumber, plain + at, ContentLength(pageNumber, pageSize));
        note.Known = true;
    } catch (const std::exception &) {
        // Notes only save work: without them every record is sealed anew.
        known.ByPage.clear();
    }
}

} // namespace

KnownEnvelopes::KnownEnvelopes() = default;
KnownEnvelopes::~KnownEnvelopes() = default;

void NoteReadEnvelope(PageCodec &codec, std::uint32_t pageNumber, const std::uint8_t *stored, const std::uint8_t *plain,
                      int pageSize)
{
    Note(codec, codec.ReadSlot, pageNumber, plain, stored, pageSize);
}

void NoteWrittenEnvelope(PageCodec &codec, std::uint32_t pageNumber, const std::uint8_t *plain,
                         const std::uint8_t *stored, int pageSize)
{
    // During a key change pages are written under the new key: such an envelope is no journal record.
    const CodecKeySlot &read = codec.ReadSlot;
    const CodecKeySlot &write = codec.WriteSlot;
    if (write.NeedsInit || write.CipherClass != read.CipherClass || write.KeyBytes != read.KeyBytes
        || write.KeyMaterial != read.KeyMaterial)
        return;
    Note(codec, codec.WriteSlot, pageNumber, plain, stored, pageSize);
}

void ForgetEnvelopes(PageCodec &codec)
{
    codec.Known.ByPage.clear();
    codec.Known.Cipher = nullptr;
}

const std::uint8_t *JournalRecordFromNote(PageCodec &codec, const std::uint8_t *page, int pageSize,
                                          std::uint32_t pageNumber)
{
    KnownEnvelopes &known = codec.Known;
    if (pageNumber == 0 || pageNumber > known.ByPage.size() || !known.ByPage[pageNumber - 1].Known)
        return nullptr;
    // Readies the slots first: a key set up again since voids the notes.
    std::uint8_t *buffer = CodecPageBuffer(codec, pageSize);
    TADCipherAES *cipher = TaggedReadCipher(codec);
    if (!buffer || !cipher || !NotesHold(known, codec, cipher, pageSize) || pageNumber > known.ByPage.size())
        return nullptr;
    const KnownEnvelope &note = known.ByPage[pageNumber - 1];
    const auto at = static_cast<std::size_t>(RegionOffset(pageNumber));
    if (!note.Known || known.Digest->Of(page + at, ContentLength(pageNumber, pageSize)) != note.Digest)
        return nullptr;
    const int blocks = static_cast<int>((static_cast<std::size_t>(pageSize) - at) / BlockSize);
    if (cipher->Reseal(reinterpret_cast<const TAESBlock *>(page + at), reinterpret_cast<TAESBlock *>(buffer + at),
                       blocks, pageNumber, note.Nonce, note.Tag)
        != ProcessDone)
        return nullptr;
    if (pageNumber == 1) {
        std::memcpy(buffer, codec.Salt.data(), BlockSize);
        std::memcpy(buffer + BlockSize, page + BlockSize, PageOneHeaderBytes - BlockSize);
    }
    Count(JournalRecordsFromNotes);
    CodecClearError(codec);
    return buffer;
}

} // namespace cipher
