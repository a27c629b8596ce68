/*
 * Implements the stitched counter-mode and CBC-MAC pass with AES-NI intrinsics on x86 builds. Key
 * expansion runs in scalar code, using one AES instruction for SubWord, and Next steps the 128-bit
 * counter. CtrMacRounds runs the keystream rounds and the chain rounds of each block in one loop,
 * optionally adding carry-less products for the page digest. CtrMacKeys picks the round count at
 * run time and instantiates the loop for 10, 12 or 14 rounds. On other builds every function does
 * nothing, ProcessorHasAes reports false and ExpandEncryptionKey leaves Rounds at 0.
 */
#include "cipher/StitchedCtrMac.h"
#include "cipher/CarrylessSum.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MIRDANE_AESNI 1
#endif

namespace cipher {

#ifdef MIRDANE_AESNI

namespace {

#define AES_TARGET __attribute__((target("aes,pclmul,sse4.1")))

// SubWord of a word: with the word in all four columns, ShiftRows moves nothing, so the last round with a
// zero round key is SubBytes alone.
AES_TARGET std::uint32_t SubWord(std::uint32_t word)
{
    const __m128i state = _mm_aesenclast_si128(_mm_set1_epi32(static_cast<int>(word)), _mm_setzero_si128());
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(state));
}

// 32-bit words in memory order, as the key schedule reads them.
std::uint32_t Load32(const std::uint8_t *p)
{
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// The counter as a 128-bit big-endian number, one step on; the byte order AES wants.
AES_TARGET __m128i Next(__m128i counter)
{
    // swap reverses the byte order, turning the big-endian counter into a little-endian 128-bit
    // number, and back again at the end.
    const __m128i swap = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m128i n = _mm_shuffle_epi8(counter, swap); // little-endian 128-bit number now
    const __m128i one = _mm_set_epi64x(0, 1);
    const __m128i low = _mm_add_epi64(n, one);
    // A carry out of the low half when it wrapped to zero.
    const __m128i wrapped = _mm_cmpeq_epi64(low, _mm_setzero_si128());
    // Only the low lane can carry: one is zero in its high lane, so the mask keeps just the low
    // lane's wrap flag, and the byte shift moves it into the high lane. For example, a low half of
    // all ones plus one gives zero, and the high half rises by one.
    const __m128i carry = _mm_slli_si128(_mm_and_si128(wrapped, one), 8);
    n = _mm_add_epi64(low, carry);
    return _mm_shuffle_epi8(n, swap);
}

// With Digesting, the plaintext blocks also go into the page digest's sum (key block j for block j): the
// carry-less products, like the counter blocks, run while the chain waits.
template <int Rounds, bool Digesting>
AES_TARGET void CtrMacRounds(const __m128i *ek, const __m128i *mk, __m128i counter, __m128i &chain,
                             const std::uint8_t *in, std::uint8_t *out, std::size_t count, bool encrypt,
                             const __m128i *digestKeys, CarrylessLanes *sum)
{
    __m128i c = chain;
    // The sum is worked on in a local copy and stored back once, after the loop.
    CarrylessLanes lanes = Digesting ? *sum : NoCarrylessLanes();
    for (std::size_t j = 0; j < count; ++j) {
        // The counter advances before the rounds, so block j uses counter0 + j and the next
        // block's keystream does not wait on this one.
        __m128i k = _mm_xor_si128(counter, ek[0]);
        counter = Next(counter);
        for (int r = 1; r < Rounds; ++r)
            k = _mm_aesenc_si128(k, ek[r]);
        k = _mm_aesenclast_si128(k, ek[Rounds]);
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 16 * j));
        const __m128i y = _mm_xor_si128(x, k);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16 * j), y);
        // The digest always takes plaintext: the input when encrypting, the output when
        // decrypting. The chain below always takes the ciphertext, which is the other of the two.
        if constexpr (Digesting)
            AddCarrylessProduct(lanes, encrypt ? x : y, _mm_loadu_si128(digestKeys + j));
        // Out-of-order execution runs the next counter blocks while this chain step waits on its rounds.
        c = _mm_xor_si128(c, _mm_xor_si128(encrypt ? y : x, mk[0]));
        for (int r = 1; r < Rounds; ++r)
            c = _mm_aesenc_si128(c, mk[r]);
        c = _mm_aesenclast_si128(c, mk[Rounds]);
    }
    chain = c;
    if constexpr (Digesting)
        *sum = lanes;
}

template <bool Digesting>
AES_TARGET void CtrMacKeys(const AesRoundKeys &enc, const AesRoundKeys &mac, const TAESBlock &counter0,
                           TAESBlock &chain, const std::uint8_t *in, std::uint8_t *out, std::size_t count, bool encrypt,
                           const std::uint8_t *digestKeys, CarrylessLanes *sum)
{
    // The mac round keys are run with enc.Rounds rounds, so both keys must have the same size.
    const auto *ek = reinterpret_cast<const __m128i *>(enc.Bytes);
    const auto *mk = reinterpret_cast<const __m128i *>(mac.Bytes);
    const auto *dk = reinterpret_cast<const __m128i *>(digestKeys);
    const __m128i counter = _mm_loadu_si128(reinterpret_cast<const __m128i *>(counter0.data()));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chain.data()));
    // Any round count other than 10 or 12 runs 14 rounds.
    switch (enc.Rounds) {
    case 10: CtrMacRounds<10, Digesting>(ek, mk, counter, c, in, out, count, encrypt, dk, sum); break;
    case 12: CtrMacRounds<12, Digesting>(ek, mk, counter, c, in, out, count, encrypt, dk, sum); break;
    default: CtrMacRounds<14, Digesting>(ek, mk, counter, c, in, out, count, encrypt, dk, sum); break;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(chain.data()), c);
}

} // namespace

bool ProcessorHasAes()
{
    // Computed once on the first call and reused after that.
    static const bool has = __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
    return has;
}

void ExpandEncryptionKey(const std::uint8_t *key, unsigned keyBits, AesRoundKeys &keys)
{
    keys.Rounds = 0;
    // nk is the key length in 32-bit words. With rounds = nk + 6, the schedule has 44, 52 or 60
    // words, which the 60-word array holds.
    const int nk = keyBits == 128 ? 4 : keyBits == 192 ? 6 : keyBits == 256 ? 8 : 0;
    // An unsupported size or missing AES instructions leave Rounds at 0 and Bytes untouched.
    if (nk == 0 || !ProcessorHasAes())
        return;
    const int rounds = nk + 6;
    const int words = 4 * (rounds + 1);
    std::uint32_t w[60];
    for (int i = 0; i < nk; ++i)
        w[i] = Load32(key + 4 * i);
    std::uint8_t rcon = 1;
    for (int i = nk; i < words; ++i) {
        std::uint32_t t = w[i - 1];
        if (i % nk == 0) {
            t = SubWord((t >> 8) | (t << 24)) ^ rcon; // RotWord, in memory order on a little-endian host
            // rcon doubles in GF(2^8), reduced by 0x1b when the top bit was set, so 0x80 is
            // followed by 0x1b.
            rcon = static_cast<std::uint8_t>((rcon << 1) ^ ((rcon & 0x80) ? 0x1b : 0));
        } else if (nk > 6 && i % nk == 4) {
            t = SubWord(t);
        }
        w[i] = w[i - nk] ^ t;
    }
    std::memcpy(keys.Bytes, w, static_cast<std::size_t>(words) * 4);
    keys.Rounds = rounds;
}

AES_TARGET void ChainBlocks(const AesRoundKeys &mac, TAESBlock &chain, const std::uint8_t *data, std::size_t count)
{
    const auto *mk = reinterpret_cast<const __m128i *>(mac.Bytes);
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chain.data()));
    for (std::size_t j = 0; j < count; ++j) {
        c = _mm_xor_si128(c, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 16 * j)), mk[0]));
        // Unlike CtrMacRounds, this loop reads its round count at run time from mac.Rounds.
        for (int r = 1; r < mac.Rounds; ++r)
            c = _mm_aesenc_si128(c, mk[r]);
        c = _mm_aesenclast_si128(c, mk[mac.Rounds]);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(chain.data()), c);
}

void CtrMac(const AesRoundKeys &enc, const AesRoundKeys &mac, const TAESBlock &counter0, TAESBlock &chain,
            const std::uint8_t *in, std::uint8_t *out, std::size_t count, bool encrypt)
{
    // Without the digest, the key and sum arguments are never read, so null is passed.
    CtrMacKeys<false>(enc, mac, counter0, chain, in, out, count, encrypt, nullptr, nullptr);
}

void CtrMacDigest(const AesRoundKeys &enc, const AesRoundKeys &mac, const TAESBlock &counter0, TAESBlock &chain,
                  const std::uint8_t *in, std::uint8_t *out, std::size_t count, bool encrypt,
                  const std::uint8_t *digestKeys, CarrylessLanes &sum)
{
    CtrMacKeys<true>(enc, mac, counter0, chain, in, out, count, encrypt, digestKeys, &sum);
}

#else

bool ProcessorHasAes()
{
    return false;
}

void ExpandEncryptionKey(const std::uint8_t *, unsigned, AesRoundKeys &keys)
{
    keys.Rounds = 0;
}

void ChainBlocks(const AesRoundKeys &, TAESBlock &, const std::uint8_t *, std::size_t) {}

void CtrMac(const AesRoundKeys &, const AesRoundKeys &, const TAESBlock &, TAESBlock &, const std::uint8_t *,
            std::uint8_t *, std::size_t, bool)
{
}

void CtrMacDigest(const AesRoundKeys &, const AesRoundKeys &, const TAESBlock &, TAESBlock &, const std::uint8_t *,
                  std::uint8_t *, std::size_t, bool, const std::uint8_t *, CarrylessLanes &)
{
}

#endif

} // namespace cipher
