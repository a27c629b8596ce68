/*
 * Computes MD5 digests through OpenSSL's EVP interface. A small scoped context sets up the digest,
 * takes data in pieces and yields the 16-byte result. One Hash overload feeds it from a stream in
 * 4,096-byte pieces, the other from a string in one call. Digest2String turns a digest into 32 hex
 * digits.
 */
#include "cipher/TADMD5Hash.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace {

struct DigestContext
{
    // Throws when the context cannot be made or set to MD5, freeing whatever was made first; on
    // success the destructor frees it.
    DigestContext() : ctx(EVP_MD_CTX_new())
    {
        if (!ctx || EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1) {
            EVP_MD_CTX_free(ctx);
            throw std::runtime_error("MD5 is not available");
        }
    }
    ~DigestContext() { EVP_MD_CTX_free(ctx); }
    DigestContext(const DigestContext &) = delete;
    DigestContext &operator=(const DigestContext &) = delete;

    void Add(const void *data, std::size_t length) { EVP_DigestUpdate(ctx, data, length); }
    TADDigest128 Final()
    {
        TADDigest128 digest{};
        unsigned int length = 0;
        EVP_DigestFinal_ex(ctx, digest.data(), &length);
        return digest;
    }

    EVP_MD_CTX *ctx;
};

} // namespace

TADDigest128 TADMD5Hash::Hash(std::istream &AStream, std::uint64_t ACount)
{
    DigestContext md5;
    // All ones stands for no limit, so with ACount 0 the loop runs until the stream gives no more
    // bytes; that case also clears the error flags and rewinds, so the whole stream is hashed.
    std::uint64_t left = ~std::uint64_t(0);
    if (ACount == 0) {
        AStream.clear();
        AStream.seekg(0);
    } else {
        left = ACount;
    }
    char piece[4096];
    while (left > 0 && AStream) {
        // Each read asks for the smaller of what remains and the buffer: ACount 5000 reads 4096,
        // then 904.
        const std::streamsize want = static_cast<std::streamsize>(left < sizeof piece ? left : sizeof piece);
        AStream.read(piece, want);
        const std::streamsize got = AStream.gcount();
        // A short read at the end of the stream still has its bytes hashed; the failed stream only
        // ends the next pass.
        if (got <= 0)
            break;
        md5.Add(piece, static_cast<std::size_t>(got));
        left -= static_cast<std::uint64_t>(got);
    }
    return md5.Final();
}

TADDigest128 TADMD5Hash::Hash(std::string_view AValue)
{
    DigestContext md5;
    md5.Add(AValue.data(), AValue.size());
    return md5.Final();
}

std::string TADMD5Hash::Digest2String(const TADDigest128 &AValue, bool ALowerCase)
{
    const char *digits = ALowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string text;
    text.reserve(32);
    // High nibble first: byte 0xA7 becomes "a7" or "A7".
    for (std::uint8_t b : AValue) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}
