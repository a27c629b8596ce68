// The page codec of one keyed database: its salt, its two key slots and its last error.
//
// Normally both slots hold the same key. They differ only while a key change runs: the read slot keeps the
// key the file is stored under (it decrypts pages and encrypts rollback-journal records, so the journal can
// always restore the file it belongs to), the write slot holds the key that pages are written with.
#pragma once

#include "cipher/AESBlock.h"
#include "cipher/Cipher.h"
#include "cipher/KnownEnvelopes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cipher {

// What SQLite expects in the first 16 bytes of a database file; an encrypted file keeps its salt there.
inline constexpr char SQLiteHeaderText[16] = "SQLite format 3";
// Page 1 keeps the salt and the engine's header in its first bytes; its envelope covers what follows them.
inline constexpr int PageOneHeaderBytes = 96;
// Where a page's envelope begins: after the header on page 1, at the page's start on every other.
inline constexpr int RegionOffset(std::uint32_t pageNumber)
{
    return pageNumber == 1 ? PageOneHeaderBytes : 0;
}

inline constexpr int ErrorAlgorithm = 1602;
inline constexpr int ErrorPassword = 1603;
inline constexpr int ErrorNotEncrypted = 1604;

inline constexpr const char *TextNoAlgorithm = "Algorythm is not assigned";
inline constexpr const char *TextBlockSize = "Invalid block size";
inline constexpr const char *TextWal = "WAL journal mode is not supported for encrypted databases";
// What every text of the cipher begins with; the texts above are kept without it.
inline constexpr const char *CipherPrefix = "Cipher: ";
inline constexpr const char *TextInitFailed = "Failed to initialize algorythm";
inline constexpr const char *TextBadPasswordOrCorrupt = "Invalid password is specified or DB is corrupted";
inline constexpr const char *TextBadPassword = "Invalid password is specified";
inline constexpr const char *TextNotEncrypted = "DB is not encrypted";

} // namespace cipher

struct CodecKeySlot
{
    CodecKeySlot() = default;
    ~CodecKeySlot();
    CodecKeySlot(const CodecKeySlot &) = delete;
    CodecKeySlot &operator=(const CodecKeySlot &) = delete;

    bool NeedsInit = false;
    TADCipherClass CipherClass = nullptr;
    std::unique_ptr<TADCipher> Cipher; // created once, re-initialised on later key changes
    int KeyBytes = 0;                  // 0: no cipher, pages pass unchanged
    int KeyMaterialLength = 0;
    int ReserveLength = 0;
    std::vector<std::uint8_t> KeyMaterial;
};

struct PageCodec
{
    int PageSize = 0;
    int SaltLength = 16;
    int BufferSize = 0;
    TAESBlock Salt{};
    // Made up for a file that was still empty when keyed: another connection may store page 1 first,
    // and then its salt is the file's.
    bool SaltProvisional = false;
    std::unique_ptr<std::uint8_t[]> Buffer;
    CodecKeySlot ReadSlot;
    CodecKeySlot WriteSlot;
    std::string ErrorText; // "Cipher: " and the text
    int ErrorCode = 0;
    std::uint64_t FailureCount = 0; // pages that failed, so a caller can tell whether a whole run was clean
    int FailureCode = 0;            // the error of the last page that failed, kept when a later page clears it
    std::string FailureText;
    cipher::KnownEnvelopes Known; // envelopes whose journal records need no new seal
};

void SetSlotKey(CodecKeySlot &slot, const void *key, int length);
void InitSlotCipher(PageCodec &codec, CodecKeySlot &slot);
void CodecSetError(PageCodec &codec, int code, std::string_view text);
void CodecClearError(PageCodec &codec);
bool CodecKeyed(const PageCodec &codec);

// One page region through a slot; 0 done, 1 failed (error set in the codec). storedPage is the page as
// stored, given for page 1 on decryption so an unencrypted file can be told apart from a wrong key.
int CryptRegion(PageCodec &codec, CodecKeySlot &slot, bool encrypt, std::uint32_t pageNumber,
                const std::uint8_t *source, std::uint8_t *target, int length, const std::uint8_t *storedPage);

// Per page. The stored form of a page lives in the codec's buffer on its way between file and engine:
// CodecPageBuffer readies it (keys the slots' ciphers after a key change, grows it to the page size) and
// returns it, nullptr on failure. CodecDecodePage decrypts the stored page held there into the engine's
// page through the read slot. CodecEncodePage encrypts the engine's page into it through `slot` (the write
// slot for the database file, the read slot for journal records) and returns it; the engine's page keeps
// its plaintext. Failures set the codec's error and return nullptr / false; success clears it.
std::uint8_t *CodecPageBuffer(PageCodec &codec, int pageSize);
bool CodecDecodePage(PageCodec &codec, std::uint8_t *page, int pageSize, std::uint32_t pageNumber);
const std::uint8_t *CodecEncodePage(PageCodec &codec, CodecKeySlot &slot, const std::uint8_t *page, int pageSize,
                                    std::uint32_t pageNumber);
