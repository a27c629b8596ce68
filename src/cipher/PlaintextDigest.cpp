/*
 * Computes the digest with the processor's carry-less multiply on x86. It keeps one random key
 * block for each 16-byte position of a largest page, plus one for the length. On other processors
 * Available is false and the constructor always throws, so no object exists on which Of or Finish
 * could be called.
 */
#include "cipher/PlaintextDigest.h"
#include "cipher/CarrylessSum.h"

#include <openssl/rand.h>

#include <cstring>
#include <stdexcept>

namespace cipher {

namespace {

// 65536 / 16 = 4096 positions, so the key buffer holds 4097 blocks (65552 bytes), the last one for
// the length.
constexpr std::size_t PositionBlocks = PlaintextDigest::MaxLength / BlockSize;

} // namespace

#if defined(__x86_64__) || defined(__i386__)

bool PlaintextDigest::Available()
{
    // Queried once and kept in the function-local static.
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    return has;
}

PlaintextDigest::PlaintextDigest()
{
    if (!Available())
        throw std::runtime_error("no carry-less multiply for the page digest");
    const std::size_t size = (PositionBlocks + 1) * BlockSize;
    keys_ = std::make_unique<std::uint8_t[]>(size);
    if (RAND_bytes(keys_.get(), static_cast<int>(size)) != 1)
        throw std::runtime_error("no random source for the page digest");
}

__attribute__((target("pclmul,sse2"))) TAESBlock PlaintextDigest::Of(const std::uint8_t *data, std::size_t length) const
{
    if (length > MaxLength)
        throw std::length_error("page digest: content too long");
    CarrylessLanes sum = NoCarrylessLanes();
    const auto *key = reinterpret_cast<const __m128i *>(keys_.get());
    const std::size_t whole = length / BlockSize;
    // Block j meets key block j: a 4064-byte content uses key blocks 0 to 253 and has no tail.
    for (std::size_t j = 0; j < whole; ++j)
        AddCarrylessProduct(sum, _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + BlockSize * j)),
                            _mm_loadu_si128(key + j));
    // A tail is padded with zeros but keeps its own position's key. The length block below keeps a
    // padded tail apart from content that really ends in zeros.
    if (const std::size_t tail = length % BlockSize) {
        alignas(16) std::uint8_t last[BlockSize] = {};
        std::memcpy(last, data + BlockSize * whole, tail);
        AddCarrylessProduct(sum, _mm_load_si128(reinterpret_cast<const __m128i *>(last)), _mm_loadu_si128(key + whole));
    }
    return Finish(sum, length);
}

__attribute__((target("pclmul,sse2"))) TAESBlock PlaintextDigest::Finish(const CarrylessLanes &sum,
                                                                         std::size_t length) const
{
    CarrylessLanes total = sum;
    const auto *key = reinterpret_cast<const __m128i *>(keys_.get());
    // The byte count goes into the low 64 bits and meets the last key block, which follows all the
    // position keys.
    AddCarrylessProduct(total, _mm_set_epi64x(0, static_cast<long long>(length)),
                        _mm_loadu_si128(key + PositionBlocks));
    // The 256-bit sum as high * x^128 + low, the middle lane straddling the two.
    const __m128i low = _mm_xor_si128(total.Low, _mm_slli_si128(total.Middle, 8));
    const __m128i high = _mm_xor_si128(total.High, _mm_srli_si128(total.Middle, 8));
    // x^128 = x^7 + x^2 + x + 1 (0x87): high * 0x87 reaches bit 134, and the bits above 127 fold once more.
    const __m128i r = _mm_set_epi64x(0, 0x87);
    // Selector 0x00 multiplies the low halves of both operands, and 0x01 the high half of the
    // first by the low half of the second. fromHighHalf weighs 2^64 more, hence its 8-byte shift;
    // its bits that pass bit 127 after that shift are folded by multiplying once more by 0x87.
    const __m128i fromLowHalf = _mm_clmulepi64_si128(high, r, 0x00);
    const __m128i fromHighHalf = _mm_clmulepi64_si128(high, r, 0x01);
    const __m128i overflow = _mm_clmulepi64_si128(fromHighHalf, r, 0x01);
    const __m128i reduced =
        _mm_xor_si128(_mm_xor_si128(low, fromLowHalf), _mm_xor_si128(_mm_slli_si128(fromHighHalf, 8), overflow));
    TAESBlock digest;
    _mm_storeu_si128(reinterpret_cast<__m128i *>(digest.data()), reduced);
    return digest;
}

#else

bool PlaintextDigest::Available()
{
    return false;
}

PlaintextDigest::PlaintextDigest()
{
    throw std::runtime_error("no carry-less multiply for the page digest");
}

TAESBlock PlaintextDigest::Of(const std::uint8_t *, std::size_t) const
{
    return {};
}

TAESBlock PlaintextDigest::Finish(const CarrylessLanes &, std::size_t) const
{
    return {};
}

#endif

PlaintextDigest::~PlaintextDigest() = default;

} // namespace cipher
