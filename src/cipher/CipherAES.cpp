// aes-*: page envelope = nonce, counter-mode ciphertext, CBC-MAC tag.
#include "cipher/Cipher.h"

#include <openssl/crypto.h>

#include <cstring>

namespace {

std::unique_ptr<TADCipher> CreateAES()
{
    return std::make_unique<TADCipherAES>();
}

// BE32(page) || N[0..8) || BE32(0)
TAESBlock FirstCounter(std::uint32_t page, const std::uint8_t *nonce)
{
    TAESBlock a{};
    cipher::PutBE32(a.data(), page);
    std::memcpy(a.data() + 4, nonce, 8);
    return a;
}

// The tag: CBC-MAC from a zero chain over BE32(page) || N[8..16) || BE32(n), then the nonce and the
// ciphertext blocks, which lie together in `blocks` (count of them).
TAESBlock Tag(TADBlockAESCryptor &mac, std::uint32_t page, const std::uint8_t *nonce, int n, const std::uint8_t *blocks,
              std::size_t count)
{
    TAESBlock start{};
    cipher::PutBE32(start.data(), page);
    std::memcpy(start.data() + 4, nonce + 8, 8);
    cipher::PutBE32(start.data() + 12, static_cast<std::uint32_t>(n));
    TAESBlock chain{};
    mac.ChainMac(chain, &start, blocks, count);
    return chain;
}

} // namespace

const TADCipherClassInfo TADCipherAESClassInfo{"TADCipherAES", &TADCipherAES::ReserveLength, &CreateAES};

void TADCipherAES::Initialize(const std::uint8_t *aKeyMaterial, int aKeyLength, const TAESBlock &aSalt, int,
                              std::uint16_t aKeySize)
{
    InitializeCryptors(aKeyMaterial, aKeyLength, aSalt, aKeySize, true);
}

int TADCipherAES::Process(const TAESBlock *ApIn, TAESBlock *ApOut, int ACount, std::uint32_t APageNum, bool AEncrypt)
{
    if (!fEncryptor || !fMac || !fIV || ACount < 2)
        return ProcessNotInitialized;
    const auto *in = reinterpret_cast<const std::uint8_t *>(ApIn);
    auto *out = reinterpret_cast<std::uint8_t *>(ApOut);
    const std::size_t n = static_cast<std::size_t>(ACount);
    constexpr std::size_t B = cipher::BlockSize;

    if (AEncrypt) {
        TAESBlock nonce;
        if (NextNonce(nonce) != ProcessDone)
            return ProcessNotInitialized;
        std::memcpy(out, nonce.data(), B);
        fEncryptor->CounterXor(FirstCounter(APageNum, nonce.data()), in, out + B, n - 2);
        // The tag covers the nonce and every ciphertext block: output blocks 0 .. n-2.
        const TAESBlock tag = Tag(*fMac, APageNum, nonce.data(), ACount, out, n - 1);
        std::memcpy(out + (n - 1) * B, tag.data(), B);
        return ProcessDone;
    }

    const TAESBlock tag = Tag(*fMac, APageNum, in, ACount, in, n - 1);
    fEncryptor->CounterXor(FirstCounter(APageNum, in), in + B, out, n - 2);
    std::memset(out + (n - 2) * B, 0, 2 * B);
    return CRYPTO_memcmp(tag.data(), in + (n - 1) * B, B) == 0 ? ProcessDone : ProcessTagMismatch;
}

int TADCipherAES::Reseal(const TAESBlock *ApIn, TAESBlock *ApOut, int ACount, std::uint32_t APageNum,
                         const TAESBlock &ANonce, const TAESBlock &ATag)
{
    if (!fEncryptor || ACount < 2)
        return ProcessNotInitialized;
    const std::size_t n = static_cast<std::size_t>(ACount);
    ApOut[0] = ANonce;
    fEncryptor->CounterXor(FirstCounter(APageNum, ANonce.data()), reinterpret_cast<const std::uint8_t *>(ApIn),
                           reinterpret_cast<std::uint8_t *>(ApOut + 1), n - 2);
    ApOut[n - 1] = ATag;
    return ProcessDone;
}
