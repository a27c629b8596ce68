// A 128-bit digest of page contents under a random key of its own: GHASH (AES-GCM's MAC with a fixed IV).
// It tells whether two plaintexts are the same at a fraction of an envelope's cost. The key never leaves
// the object and the digests never leave the process, so no one can choose contents that collide; two
// different pages of n blocks give the same digest with a probability of about n / 2^128.
#pragma once

#include "cipher/AESBlock.h"

#include <cstddef>
#include <cstdint>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace cipher {

class PlaintextDigest
{
public:
    // Throws when no random key or no cipher context can be had.
    PlaintextDigest();
    ~PlaintextDigest();
    PlaintextDigest(const PlaintextDigest &) = delete;
    PlaintextDigest &operator=(const PlaintextDigest &) = delete;

    TAESBlock Of(const std::uint8_t *data, std::size_t length);

private:
    EVP_CIPHER_CTX *ctx_ = nullptr;
};

} // namespace cipher
