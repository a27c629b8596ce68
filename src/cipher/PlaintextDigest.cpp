#include "cipher/PlaintextDigest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <new>
#include <stdexcept>

namespace cipher {

namespace {

constexpr unsigned char FixedIv[12] = {};

} // namespace

PlaintextDigest::PlaintextDigest()
{
    unsigned char key[16];
    if (RAND_bytes(key, sizeof key) != 1)
        throw std::runtime_error("no random source for the page digest");
    ctx_ = EVP_CIPHER_CTX_new();
    if (!ctx_)
        throw std::bad_alloc();
    const bool ok = EVP_EncryptInit_ex(ctx_, EVP_aes_128_gcm(), nullptr, key, FixedIv) == 1;
    OPENSSL_cleanse(key, sizeof key);
    if (!ok) {
        EVP_CIPHER_CTX_free(ctx_);
        throw std::runtime_error("page digest setup failed");
    }
}

PlaintextDigest::~PlaintextDigest()
{
    EVP_CIPHER_CTX_free(ctx_);
}

TAESBlock PlaintextDigest::Of(const std::uint8_t *data, std::size_t length)
{
    // The data goes in as associated data only: nothing is encrypted, the tag is GHASH of it (masked with
    // one block of the key stream, the same for every digest).
    TAESBlock digest{};
    int written = 0;
    EVP_EncryptInit_ex(ctx_, nullptr, nullptr, nullptr, FixedIv);
    while (length > 0) {
        const int part = length > INT_MAX / 2 ? INT_MAX / 2 : static_cast<int>(length);
        EVP_EncryptUpdate(ctx_, nullptr, &written, data, part);
        data += part;
        length -= static_cast<std::size_t>(part);
    }
    unsigned char none[16];
    EVP_EncryptFinal_ex(ctx_, none, &written);
    EVP_CIPHER_CTX_ctrl(ctx_, EVP_CTRL_GCM_GET_TAG, static_cast<int>(digest.size()), digest.data());
    return digest;
}

} // namespace cipher
