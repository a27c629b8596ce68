/*
 * Keeps one database's page codec. SetSlotKey stores a key and its cipher class in a slot and
 * marks the slot for initialisation. CodecPageBuffer initialises marked slots lazily and readies
 * the shared buffer. CodecDecodePage and CodecEncodePage then move one page between that buffer
 * and the engine's page through CryptRegion. Each page operation clears the codec's error on
 * success, or sets it and counts a failure, so ErrorCode describes the last page while
 * FailureCount and FailureText survive later successes. Initialising the read slot drops all
 * envelope notes, because they hold only for the read cipher and salt they were taken under.
 */
#include "cipher/PageCodec.h"
#include "cipher/CipherRegistry.h"
#include "cipher/CodecCounts.h"

#include <openssl/crypto.h>

#include <cstring>
#include <exception>

CodecKeySlot::~CodecKeySlot()
{
    if (!KeyMaterial.empty())
        OPENSSL_cleanse(KeyMaterial.data(), KeyMaterial.size());
}

void SetSlotKey(CodecKeySlot &slot, const void *key, int length)
{
    // A null key or a negative length counts as no key: the slot then has KeyBytes 0 and passes
    // pages through unchanged.
    if (length < 0 || !key)
        length = 0;
    // Copy first: the new key may be the slot's own material (a failed key change restores it).
    std::vector<std::uint8_t> material(static_cast<const std::uint8_t *>(key),
                                       static_cast<const std::uint8_t *>(key) + length);
    if (!slot.KeyMaterial.empty())
        OPENSSL_cleanse(slot.KeyMaterial.data(), slot.KeyMaterial.size());
    slot.KeyMaterial = std::move(material);
    slot.KeyMaterialLength = length;
    slot.KeyBytes = 0;
    slot.ReserveLength = 0;
    if (length > 0) {
        TADCipherClass cipherClass = nullptr;
        int keyBytes = 0;
        int nameLength = 0;
        // The key may begin with a cipher name that selects its class and key size. A key without
        // one gets AES with 32 key bytes, which Initialize later receives as 256 bits.
        if (!FindCipherByPrefix(slot.KeyMaterial.data(), length, cipherClass, keyBytes, nameLength)) {
            cipherClass = TADCipherAES::ClassRef();
            keyBytes = 32;
        }
        // Another class than the slot's object: the object goes; the next initialisation makes a new one.
        if (slot.CipherClass != cipherClass)
            slot.Cipher.reset();
        slot.CipherClass = cipherClass;
        slot.KeyBytes = keyBytes;
        slot.ReserveLength = static_cast<int>(cipherClass->ReserveLength());
    }
    // Set even when the key was removed, so CodecPageBuffer still calls InitSlotCipher and, for
    // the read slot, the notes are forgotten.
    slot.NeedsInit = true;
}

void InitSlotCipher(PageCodec &codec, CodecKeySlot &slot)
{
    // Runs before the empty-key check, so clearing the read key also voids notes taken under the
    // old one.
    if (&slot == &codec.ReadSlot)
        cipher::ForgetEnvelopes(codec);
    if (slot.KeyMaterialLength <= 0 || slot.KeyBytes == 0)
        return;
    if (!slot.Cipher)
        slot.Cipher = slot.CipherClass->Create();
    slot.Cipher->Initialize(slot.KeyMaterial.data(), slot.KeyMaterialLength, codec.Salt, codec.SaltLength,
                            static_cast<std::uint16_t>(slot.KeyBytes * 8));
}

void CodecSetError(PageCodec &codec, int code, std::string_view text)
{
    codec.ErrorCode = code;
    codec.ErrorText = cipher::CipherPrefix;
    codec.ErrorText += text;
}

void CodecClearError(PageCodec &codec)
{
    codec.ErrorCode = 0;
    codec.ErrorText.clear();
}

bool CodecKeyed(const PageCodec &codec)
{
    // True while either slot has a cipher, which covers a key change from or to an unencrypted
    // file where one slot holds no key.
    return codec.ReadSlot.KeyBytes != 0 || codec.WriteSlot.KeyBytes != 0;
}

namespace {

bool StartsWithHeaderText(const std::uint8_t *page)
{
    // sizeof counts the terminating NUL, so all 16 bytes must match, including the final zero.
    return page && std::memcmp(page, cipher::SQLiteHeaderText, sizeof cipher::SQLiteHeaderText) == 0;
}

} // namespace

int CryptRegion(PageCodec &codec, CodecKeySlot &slot, bool encrypt, std::uint32_t pageNumber,
                const std::uint8_t *source, std::uint8_t *target, int length, const std::uint8_t *storedPage)
{
    if (slot.KeyBytes == 0) {
        std::memcpy(target, source, static_cast<std::size_t>(length));
        return 0;
    }
    if (!slot.Cipher) {
        CodecSetError(codec, cipher::ErrorAlgorithm, cipher::TextNoAlgorithm);
        return 1;
    }
    // Ciphers work on whole 16-byte blocks. A 4096-byte page gives 256 blocks; its page-1 region
    // is 4000 bytes, which gives 250 blocks.
    if (length % 16 != 0) {
        CodecSetError(codec, cipher::ErrorAlgorithm, cipher::TextBlockSize);
        return 1;
    }
    cipher::Count(cipher::EnvelopeCount);
    const int r = slot.Cipher->Process(reinterpret_cast<const TAESBlock *>(source),
                                       reinterpret_cast<TAESBlock *>(target), length / 16, pageNumber, encrypt);
    // An encrypted page 1 starts with its salt. A stored page 1 that begins with the header text
    // therefore marks a file that was never encrypted, not a wrong key.
    const bool plainPage1 = !encrypt && pageNumber == 1 && StartsWithHeaderText(storedPage);
    switch (r) {
    case ProcessDone: return 0;
    case ProcessTagMismatch:
        if (plainPage1)
            CodecSetError(codec, cipher::ErrorNotEncrypted, cipher::TextNotEncrypted);
        else
            CodecSetError(codec, cipher::ErrorPassword, cipher::TextBadPasswordOrCorrupt);
        return 1;
    // A mode without a tag cannot detect a wrong key, so its output is accepted, except for a
    // plaintext page 1.
    case ProcessUnverified:
        if (plainPage1) {
            CodecSetError(codec, cipher::ErrorNotEncrypted, cipher::TextNotEncrypted);
            return 1;
        }
        return 0;
    default: CodecSetError(codec, cipher::ErrorAlgorithm, cipher::TextInitFailed); return 1;
    }
}

namespace {

void CountFailure(PageCodec &codec)
{
    ++codec.FailureCount;
    codec.FailureCode = codec.ErrorCode;
    codec.FailureText = codec.ErrorText;
}

void Failed(PageCodec &codec, const std::exception &e)
{
    CodecSetError(codec, cipher::ErrorAlgorithm, e.what());
    CountFailure(codec);
}

void Done(PageCodec &codec, bool ok)
{
    if (ok)
        CodecClearError(codec);
    else
        CountFailure(codec);
}

} // namespace

std::uint8_t *CodecPageBuffer(PageCodec &codec, int pageSize)
{
    try {
        // NeedsInit is cleared only after InitSlotCipher returns, so a slot whose initialisation
        // threw is tried again on the next page.
        for (CodecKeySlot *slot : {&codec.ReadSlot, &codec.WriteSlot}) {
            if (slot->NeedsInit) {
                InitSlotCipher(codec, *slot);
                slot->NeedsInit = false;
            }
        }
        codec.PageSize = pageSize;
        // The buffer only grows, and when it does, its previous contents are not kept.
        if (codec.PageSize > codec.BufferSize) {
            codec.Buffer = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(codec.PageSize));
            codec.BufferSize = codec.PageSize;
        }
        return codec.Buffer.get();
    } catch (const std::exception &e) {
        Failed(codec, e);
        return nullptr;
    }
}

bool CodecDecodePage(PageCodec &codec, std::uint8_t *page, int pageSize, std::uint32_t pageNumber)
{
    // Expects the caller to have placed the stored page in the codec's buffer after
    // CodecPageBuffer; this function does not ready the slots itself.
    const std::uint8_t *stored = codec.Buffer.get();
    const int offset = cipher::RegionOffset(pageNumber);
    const bool ok =
        CryptRegion(codec, codec.ReadSlot, false, pageNumber, stored + offset, page + offset, pageSize - offset, stored)
        == 0;
    // Page 1's first 96 bytes lie outside the envelope. The salt in bytes 0 to 15 is replaced by
    // the header text the engine expects, and bytes 16 to 95 are copied as stored.
    if (ok && pageNumber == 1) {
        std::memcpy(page, cipher::SQLiteHeaderText, 16);
        std::memcpy(page + 16, stored + 16, 80);
    }
    Done(codec, ok);
    return ok;
}

const std::uint8_t *CodecEncodePage(PageCodec &codec, CodecKeySlot &slot, const std::uint8_t *page, int pageSize,
                                    std::uint32_t pageNumber)
{
    std::uint8_t *buffer = CodecPageBuffer(codec, pageSize);
    if (!buffer)
        return nullptr;
    const int offset = cipher::RegionOffset(pageNumber);
    const bool ok =
        CryptRegion(codec, slot, true, pageNumber, page + offset, buffer + offset, pageSize - offset, nullptr) == 0;
    if (ok && pageNumber == 1) {
        // Without a key, page 1 is stored exactly as the engine holds it. With a key, the salt
        // takes the header text's place so that the file's first bytes carry it.
        if (slot.KeyBytes == 0) {
            std::memcpy(buffer, page, cipher::PageOneHeaderBytes);
        } else {
            std::memcpy(buffer, codec.Salt.data(), 16);
            std::memcpy(buffer + 16, page + 16, 80);
        }
    }
    Done(codec, ok);
    return ok ? buffer : nullptr;
}
