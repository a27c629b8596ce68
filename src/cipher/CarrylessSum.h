// The running sum behind the page digest (see PlaintextDigest.h): each 16-byte block times the key block
// of its position, carry-less, added up without reduction in three lanes (the low, middle and high parts
// of the 256-bit products). Shared by the digest on its own and by the envelope's one-pass loop, which
// works it out in the gaps of its MAC chain; both must give the same sum.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace cipher {

struct CarrylessLanes
{
    __m128i Low;
    __m128i Middle;
    __m128i High;
};

__attribute__((target("pclmul,sse2"), always_inline)) inline CarrylessLanes NoCarrylessLanes()
{
    return {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
}

// lanes += block * key: four independent 64 x 64-bit products, so consecutive blocks overlap freely.
__attribute__((target("pclmul,sse2"), always_inline)) inline void AddCarrylessProduct(CarrylessLanes &lanes,
                                                                                      __m128i block, __m128i key)
{
    lanes.Low = _mm_xor_si128(lanes.Low, _mm_clmulepi64_si128(block, key, 0x00));
    lanes.High = _mm_xor_si128(lanes.High, _mm_clmulepi64_si128(block, key, 0x11));
    lanes.Middle = _mm_xor_si128(
        lanes.Middle, _mm_xor_si128(_mm_clmulepi64_si128(block, key, 0x01), _mm_clmulepi64_si128(block, key, 0x10)));
}

} // namespace cipher

#endif
