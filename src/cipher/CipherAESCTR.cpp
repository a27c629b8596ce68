// aes-ctr-*: page envelope = nonce and counter-mode ciphertext, no tag.
#include "cipher/Cipher.h"

#include <cstring>

namespace {

std::unique_ptr<TADCipher> CreateAESCTR()
{
    return std::make_unique<TADCipherAESCTR>();
}

// N[0..12) || BE32(0): the page number takes no part.
TAESBlock FirstCounter(const std::uint8_t *nonce)
{
    // The last four bytes start at zero; with no page number in the counter, the same nonce on two
    // pages would give the same stream.
    TAESBlock a{};
    std::memcpy(a.data(), nonce, 12);
    return a;
}

} // namespace

const TADCipherClassInfo TADCipherAESCTRClassInfo{"TADCipherAESCTR", &TADCipherAESCTR::ReserveLength, &CreateAESCTR};

void TADCipherAESCTR::Initialize(const std::uint8_t *aKeyMaterial, int aKeyLength, const TAESBlock &aSalt, int,
                                 std::uint16_t aKeySize)
{
    InitializeCryptors(aKeyMaterial, aKeyLength, aSalt, aKeySize, false);
}

int TADCipherAESCTR::Process(const TAESBlock *ApIn, TAESBlock *ApOut, int ACount, std::uint32_t, bool AEncrypt)
{
    // One block is the least: the nonce alone, with no content.
    if (!fEncryptor || !fIV || ACount < 1)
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
        // The n-1 blocks after the nonce are the content; with no tag, nothing else is reserved.
        fEncryptor->CounterXor(FirstCounter(nonce.data()), in, out + B, n - 1);
        return ProcessDone;
    }
    fEncryptor->CounterXor(FirstCounter(in), in + B, out, n - 1);
    // The trailing output block, where the nonce stood, is zeroed; no tag exists, so the result is
    // always unverified.
    std::memset(out + (n - 1) * B, 0, B);
    return ProcessUnverified;
}
