// FIPS-197 AES with one expanded key for one direction, on top of OpenSSL's libcrypto.
// Besides single blocks it offers the three bulk forms the page formats need; each gives exactly what the
// block-by-block definition gives, only in one library call.
#pragma once

#include "cipher/AESBlock.h"

#include <cstddef>
#include <cstdint>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

class TADBlockAESCryptor
{
public:
    TADBlockAESCryptor() = default;
    ~TADBlockAESCryptor();
    TADBlockAESCryptor(const TADBlockAESCryptor &) = delete;
    TADBlockAESCryptor &operator=(const TADBlockAESCryptor &) = delete;

    // AKeySize in bits: 128, 192 or 256; anything else leaves the object uninitialised and returns false.
    bool Initialize(const void *AKey, unsigned AKeySize, bool AEncrypt);
    bool Initialized() const { return FInitialized; }
    int Rounds() const { return FRounds; }

    void Encrypt(const TAESBlock &BI, TAESBlock &BO);
    void Encrypt(TAESBlock &B);
    void Decrypt(const TAESBlock &BI, TAESBlock &BO);
    void Decrypt(TAESBlock &B);

    // Each block on its own (the direction the object was keyed for).
    void ProcessBlocks(const std::uint8_t *in, std::uint8_t *out, std::size_t count);
    // out_j := in_j xor E(counter0 + j), the counter a 128-bit big-endian number. Encryption keys only.
    void CounterXor(const TAESBlock &counter0, const std::uint8_t *in, std::uint8_t *out, std::size_t count);
    // chain := E(chain xor B_i) for the block `first` (when given) and then every block of data.
    // Encryption keys only.
    void ChainMac(TAESBlock &chain, const TAESBlock *first, const std::uint8_t *data, std::size_t count);

private:
    void FreeContexts();

    int FRounds = 0;
    bool FInitialized = false;
    bool FEncrypt = true;
    EVP_CIPHER_CTX *blockCtx_ = nullptr;   // ECB: single blocks and block-by-block runs
    EVP_CIPHER_CTX *counterCtx_ = nullptr; // CTR, encryption keys only
    EVP_CIPHER_CTX *chainCtx_ = nullptr;   // CBC, encryption keys only
};
