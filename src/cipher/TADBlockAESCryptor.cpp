/*
 * Wraps OpenSSL's EVP interface as an AES block cryptor with up to three contexts under one key.
 * An ECB context, in the direction chosen at Initialize, serves single blocks and bulk runs. For
 * encryption only, a counter-mode context serves CounterXor and a CBC context serves ChainMac.
 * Initialize releases any earlier contexts first, so it can be called again with a new key, and
 * the destructor releases them too. Padding is off, so every call turns whole blocks into the same
 * number of blocks.
 */
#include "cipher/TADBlockAESCryptor.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

namespace {

const EVP_CIPHER *CipherFor(unsigned bits, char mode)
{
    switch (bits) {
    // 'e' picks ECB, 'c' counter mode and any other letter CBC; key sizes other than 128, 192 and
    // 256 give null.
    case 128: return mode == 'e' ? EVP_aes_128_ecb() : mode == 'c' ? EVP_aes_128_ctr() : EVP_aes_128_cbc();
    case 192: return mode == 'e' ? EVP_aes_192_ecb() : mode == 'c' ? EVP_aes_192_ctr() : EVP_aes_192_cbc();
    case 256: return mode == 'e' ? EVP_aes_256_ecb() : mode == 'c' ? EVP_aes_256_ctr() : EVP_aes_256_cbc();
    default: return nullptr;
    }
}

EVP_CIPHER_CTX *NewContext(const EVP_CIPHER *type, const void *key, bool encrypt)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        throw std::bad_alloc();
    // The IV is left unset here; CounterXor and ChainMac supply it on each call while the key
    // stays loaded.
    if (EVP_CipherInit_ex(ctx, type, nullptr, static_cast<const unsigned char *>(key), nullptr, encrypt ? 1 : 0) != 1) {
        EVP_CIPHER_CTX_free(ctx);
        throw std::runtime_error("AES key setup failed");
    }
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    return ctx;
}

// Bulk calls are split so the length always fits the library's int.
constexpr std::size_t MaxBlocksPerCall = 1u << 20;

void Update(EVP_CIPHER_CTX *ctx, const std::uint8_t *in, std::uint8_t *out, std::size_t count)
{
    while (count > 0) {
        // At 2^20 blocks per call, each call passes at most 16 MiB, well within int. For example,
        // 3,000,000 blocks go as 1,048,576, then 1,048,576, then 902,848.
        const std::size_t n = count < MaxBlocksPerCall ? count : MaxBlocksPerCall;
        int written = 0;
        EVP_CipherUpdate(ctx, out, &written, in, static_cast<int>(n * cipher::BlockSize));
        in += n * cipher::BlockSize;
        out += n * cipher::BlockSize;
        count -= n;
    }
}

} // namespace

TADBlockAESCryptor::~TADBlockAESCryptor()
{
    FreeContexts();
}

void TADBlockAESCryptor::FreeContexts()
{
    EVP_CIPHER_CTX_free(blockCtx_);
    EVP_CIPHER_CTX_free(counterCtx_);
    EVP_CIPHER_CTX_free(chainCtx_);
    blockCtx_ = counterCtx_ = chainCtx_ = nullptr;
    FInitialized = false;
    FRounds = 0;
}

bool TADBlockAESCryptor::Initialize(const void *AKey, unsigned AKeySize, bool AEncrypt)
{
    FreeContexts();
    // A bad key size returns false after the old contexts are already gone, leaving the cryptor
    // uninitialised.
    if (!CipherFor(AKeySize, 'e'))
        return false;
    FEncrypt = AEncrypt;
    blockCtx_ = NewContext(CipherFor(AKeySize, 'e'), AKey, AEncrypt);
    // counterCtx_ and chainCtx_ exist only after an encrypting Initialize, which CounterXor and
    // ChainMac therefore need.
    if (AEncrypt) {
        counterCtx_ = NewContext(CipherFor(AKeySize, 'c'), AKey, true);
        chainCtx_ = NewContext(CipherFor(AKeySize, 'b'), AKey, true);
    }
    FRounds = AKeySize == 128 ? 10 : AKeySize == 192 ? 12 : 14;
    FInitialized = true;
    return true;
}

void TADBlockAESCryptor::Encrypt(const TAESBlock &BI, TAESBlock &BO)
{
    Update(blockCtx_, BI.data(), BO.data(), 1);
}

void TADBlockAESCryptor::Encrypt(TAESBlock &B)
{
    Update(blockCtx_, B.data(), B.data(), 1);
}

void TADBlockAESCryptor::Decrypt(const TAESBlock &BI, TAESBlock &BO)
{
    // Runs blockCtx_ in the direction fixed at Initialize; it is the same context that Encrypt
    // uses.
    Update(blockCtx_, BI.data(), BO.data(), 1);
}

void TADBlockAESCryptor::Decrypt(TAESBlock &B)
{
    Update(blockCtx_, B.data(), B.data(), 1);
}

void TADBlockAESCryptor::ProcessBlocks(const std::uint8_t *in, std::uint8_t *out, std::size_t count)
{
    Update(blockCtx_, in, out, count);
}

void TADBlockAESCryptor::CounterXor(const TAESBlock &counter0, const std::uint8_t *in, std::uint8_t *out,
                                    std::size_t count)
{
    // Reloading the IV restarts the keystream at counter0 on every call.
    EVP_CipherInit_ex(counterCtx_, nullptr, nullptr, nullptr, counter0.data(), 1);
    Update(counterCtx_, in, out, count);
}

void TADBlockAESCryptor::ChainMac(TAESBlock &chain, const TAESBlock *first, const std::uint8_t *data, std::size_t count)
{
    // CBC with the chaining value as IV is exactly the chain rule; the ciphertext goes to a scratch area
    // on the stack, chunk by chunk, and only its last block is kept.
    std::uint8_t scratch[4096];
    constexpr std::size_t chunk = sizeof scratch / cipher::BlockSize;
    EVP_CipherInit_ex(chainCtx_, nullptr, nullptr, nullptr, chain.data(), 1);
    std::size_t last = 0;
    // last counts the blocks the latest Update left in scratch. For example, a first block plus
    // 300 data blocks, at 256 blocks of 16 bytes per chunk, ends with last 44, and block 43
    // becomes the new chain. With no first block and a count of zero, chain is left as it was.
    if (first) {
        Update(chainCtx_, first->data(), scratch, 1);
        last = 1;
    }
    while (count > 0) {
        const std::size_t n = count < chunk ? count : chunk;
        Update(chainCtx_, data, scratch, n);
        data += n * cipher::BlockSize;
        count -= n;
        last = n;
    }
    if (last > 0)
        std::copy(scratch + (last - 1) * cipher::BlockSize, scratch + last * cipher::BlockSize, chain.begin());
}
