// The cipher objects that turn one page region into its stored envelope and back.
//
// A class reference (`TADCipherClass`) is what the registry holds: it creates an object of its class and
// answers the class's reserve length without one.
#pragma once

#include "cipher/AESBlock.h"
#include "cipher/StitchedCtrMac.h"
#include "cipher/TADBlockAESCryptor.h"

#include <cstdint>
#include <memory>

namespace cipher {
class PlaintextDigest;
}

class TADCipher;

struct TADCipherClassInfo
{
    const char *ClassName;
    unsigned (*ReserveLength)();
    std::unique_ptr<TADCipher> (*Create)();
};
using TADCipherClass = const TADCipherClassInfo *;

// One per class, constant-initialised, so the registry is ready before any other initialiser runs.
extern const TADCipherClassInfo TADCipherAESClassInfo;
extern const TADCipherClassInfo TADCipherAESCTRClassInfo;
extern const TADCipherClassInfo TADCipherAESECBClassInfo;

// Results of Process.
enum : int {
    ProcessDone = 0,           // done; on decryption the tag matched
    ProcessTagMismatch = 1,    // decrypted, but the tag did not match
    ProcessNotInitialized = 2, // a cryptor this direction needs is missing (or the region is too small)
    ProcessUnverified = 3,     // done; this mode cannot verify what it decrypted
};

class TADCipher
{
public:
    virtual ~TADCipher() = default;
    virtual void FreeCryptors() = 0;
    static unsigned ReserveLength() { return 0; }
    // aKeyMaterial: the whole password, mode prefix included; aSalt: the file's salt (aSaltLength is 16);
    // aKeySize: the AES key size in bits. Any other size than 128, 192, 256 leaves the object without
    // cryptors.
    virtual void Initialize(const std::uint8_t *aKeyMaterial, int aKeyLength, const TAESBlock &aSalt, int aSaltLength,
                            std::uint16_t aKeySize) = 0;
    // One page region of ACount blocks from ApIn into ApOut (distinct buffers). Never throws.
    virtual int Process(const TAESBlock *ApIn, TAESBlock *ApOut, int ACount, std::uint32_t APageNum, bool AEncrypt) = 0;
};

// Shared by the two counter modes: the AES cryptors and the nonce generator.
class TADCipherAESBase : public TADCipher
{
public:
    TADCipherAESBase();
    ~TADCipherAESBase() override;
    TADCipherAESBase(const TADCipherAESBase &) = delete;
    TADCipherAESBase &operator=(const TADCipherAESBase &) = delete;
    void FreeCryptors() override;
    // ANSI X9.31 A.2.4 with AES under fIV: 0 and a fresh nonce in N, or 2 without fIV.
    int NextNonce(TAESBlock &N);

protected:
    // Derives the encryption and nonce keys (and the MAC key when `withMac`) from the password and
    // salt and sets up their cryptors; a key size that cannot be derived leaves none.
    void InitializeCryptors(const std::uint8_t *aKeyMaterial, int aKeyLength, const TAESBlock &aSalt,
                            std::uint16_t aKeySize, bool withMac);

    std::unique_ptr<TADBlockAESCryptor> fEncryptor;
    std::unique_ptr<TADBlockAESCryptor> fMac;
    std::unique_ptr<TADBlockAESCryptor> fIV;
    TAESBlock fIVSeed{};
    // The encryption and MAC keys once more, expanded for the processor's AES instructions (Rounds 0
    // where there are none): the envelope's two passes then run as one (see StitchedCtrMac.h).
    cipher::AesRoundKeys encKeys_;
    cipher::AesRoundKeys macKeys_;
};

// aes-128/192/256: counter mode with the page number in the counter, and a CBC-MAC tag. 32 reserved bytes.
class TADCipherAES final : public TADCipherAESBase
{
public:
    static unsigned ReserveLength() { return 32; }
    static constexpr TADCipherClass ClassRef() { return &TADCipherAESClassInfo; }
    void Initialize(const std::uint8_t *aKeyMaterial, int aKeyLength, const TAESBlock &aSalt, int aSaltLength,
                    std::uint16_t aKeySize) override;
    int Process(const TAESBlock *ApIn, TAESBlock *ApOut, int ACount, std::uint32_t APageNum, bool AEncrypt) override;
    // The envelope of ApIn with a nonce and tag this key gave or verified before for exactly this plaintext
    // and page (the caller makes sure): the nonce, the counter-mode part, the tag; no MAC pass.
    int Reseal(const TAESBlock *ApIn, TAESBlock *ApOut, int ACount, std::uint32_t APageNum, const TAESBlock &ANonce,
               const TAESBlock &ATag);

    // From now on every page this object opens or seals in one pass also gets the digest of its plaintext
    // (the content blocks, without nonce and tag) under `digest`, which must outlive that use; nullptr
    // stops it. Where the one pass is not available no digests are made.
    void DigestPlaintexts(const cipher::PlaintextDigest *digest) { digest_ = digest; }
    // The digest the last Process call made, when it opened or sealed page `page` with its plaintext at
    // `plain`; once only.
    bool TakePlaintextDigest(std::uint32_t page, const std::uint8_t *plain, TAESBlock &digest);

private:
    TAESBlock MacStart(std::uint32_t page, const std::uint8_t *nonce, int n) const;
    // Counter mode and MAC in one pass, with the plaintext's digest when one is wanted.
    void OnePass(const TAESBlock &counter0, TAESBlock &chain, const std::uint8_t *in, std::uint8_t *out,
                 std::size_t count, bool encrypt, std::uint32_t page);

    const cipher::PlaintextDigest *digest_ = nullptr;
    TAESBlock digestMade_{};
    std::uint32_t digestPage_ = 0;
    const std::uint8_t *digestPlain_ = nullptr; // nullptr: the last call made no digest
};

// aes-ctr-128/192/256: counter mode without a tag. 16 reserved bytes.
class TADCipherAESCTR final : public TADCipherAESBase
{
public:
    static unsigned ReserveLength() { return 16; }
    static constexpr TADCipherClass ClassRef() { return &TADCipherAESCTRClassInfo; }
    void Initialize(const std::uint8_t *aKeyMaterial, int aKeyLength, const TAESBlock &aSalt, int aSaltLength,
                    std::uint16_t aKeySize) override;
    int Process(const TAESBlock *ApIn, TAESBlock *ApOut, int ACount, std::uint32_t APageNum, bool AEncrypt) override;
};

// aes-ecb-128/192/256: every block on its own, key from MD5. No reserved bytes.
class TADCipherAESECB final : public TADCipher
{
public:
    static unsigned ReserveLength() { return 0; }
    static constexpr TADCipherClass ClassRef() { return &TADCipherAESECBClassInfo; }
    void FreeCryptors() override;
    void Initialize(const std::uint8_t *aKeyMaterial, int aKeyLength, const TAESBlock &aSalt, int aSaltLength,
                    std::uint16_t aKeySize) override;
    int Process(const TAESBlock *ApIn, TAESBlock *ApOut, int ACount, std::uint32_t APageNum, bool AEncrypt) override;

private:
    std::unique_ptr<TADBlockAESCryptor> fEncryptor;
    std::unique_ptr<TADBlockAESCryptor> fDecryptor;
};
