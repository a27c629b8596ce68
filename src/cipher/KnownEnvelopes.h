// Journal records rebuilt from envelopes the codec already made or authenticated, instead of sealed anew.
//
// A rollback-journal record is the page as it was before the transaction changed it, enveloped under the
// read key. When the engine journals a page, that page has usually just gone through the codec: it was
// read and authenticated, or written, under the same key and salt. The envelope of that plaintext is then
// known: its nonce and tag, with the counter-mode ciphertext that follows from them. So the codec keeps, per
// page, the nonce, the tag and a digest of the plaintext (never the page itself), and when the page is
// journaled with the same digest it rebuilds exactly that envelope: one counter-mode pass and no MAC. The
// record is byte for byte a page the file held or holds, so nothing new is revealed, and it needs no read
// of the file (an I/O error cannot be met or lost there). A page whose digest differs, or that has no
// note, is sealed afresh.
//
// Notes are kept for every page read (the engine journals pages it read before it took the write lock as
// well) and for pages written under the read key; a key or salt set up again, or another page size, voids
// them all. The digest of a page read or written comes out of the envelope's own pass where the processor
// allows, so keeping the note costs next to nothing. Only the tagged modes keep notes: without a tag,
// sealing anew costs the same.
#pragma once

#include "cipher/AESBlock.h"

#include <cstdint>
#include <memory>
#include <vector>

struct PageCodec;
class TADCipher;

namespace cipher {

class PlaintextDigest;

struct KnownEnvelope
{
    TAESBlock Nonce;
    TAESBlock Tag;
    TAESBlock Digest; // of the plaintext that the envelope holds
    bool Known;
};

struct KnownEnvelopes
{
    KnownEnvelopes();
    ~KnownEnvelopes();
    KnownEnvelopes(const KnownEnvelopes &) = delete;
    KnownEnvelopes &operator=(const KnownEnvelopes &) = delete;

    std::vector<KnownEnvelope> ByPage; // index: page number - 1
    int PageSize = 0;
    TAESBlock Salt{};
    const TADCipher *Cipher = nullptr; // the read slot's cipher the notes were taken under
    bool Kept = true;                  // off for connections that copy whole files: notes only cost them memory
    std::unique_ptr<PlaintextDigest> Digest;
};

// The stored page `stored` was authenticated and decrypted into `plain` through the read slot.
void NoteReadEnvelope(PageCodec &codec, std::uint32_t pageNumber, const std::uint8_t *stored, const std::uint8_t *plain,
                      int pageSize);

// The engine's page `plain` was sealed into `stored` through the write slot for the database file; noted
// only when the write slot holds the read slot's key.
void NoteWrittenEnvelope(PageCodec &codec, std::uint32_t pageNumber, const std::uint8_t *plain,
                         const std::uint8_t *stored, int pageSize);

void ForgetEnvelopes(PageCodec &codec);

// The journal record of the engine's page `page`, rebuilt into the codec's buffer from its note, or
// nullptr when there is none that holds exactly this plaintext (the caller then seals the page anew).
const std::uint8_t *JournalRecordFromNote(PageCodec &codec, const std::uint8_t *page, int pageSize,
                                          std::uint32_t pageNumber);

} // namespace cipher
