// aes-*: page envelope = nonce, counter-mode ciphertext, CBC-MAC tag.
#include "cipher/Cipher.h"
#include "cipher/KeyDerivation.h"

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

// The MAC chain after its start block BE32(page) || N[8..16) || BE32(n).
TAESBlock MacStart(TADBlockAESCryptor &mac, std::uint32_t page, const std::uint8_t *nonce, int count)
{
    TAESBlock b{};
    cipher::PutBE32(b.data(), page);
    std::memcpy(b.data() + 4, nonce + 8, 8);
    cipher::PutBE32(b.data() + 12, static_cast<std::uint32_t>(count));
    mac.Encrypt(b);
    return b;
}

} // namespace

const TADCipherClassInfo TADCipherAESClassInfo{"TADCipherAES", &TADCipherAES::ReserveLength, &CreateAES};

void TADCipherAES::Initialize(const std::uint8_t *aKeyMaterial, int aKeyLength, const TAESBlock &aSalt, int,
                              std::uint16_t aKeySize)
{
    FreeCryptors();
    fEncryptor = std::make_unique<TADBlockAESCryptor>();
    fMac = std::make_unique<TADBlockAESCryptor>();
    fIV = std::make_unique<TADBlockAESCryptor>();
    std::uint8_t keyE[32], keyA[32], keyR[32];
    const std::size_t length = aKeyLength > 0 ? static_cast<std::size_t>(aKeyLength) : 0;
    const bool ok = cipher::DeriveKey(cipher::LabelEncrypt, aKeyMaterial, length, aSalt, aKeySize, keyE)
        && cipher::DeriveKey(cipher::LabelMac, aKeyMaterial, length, aSalt, aKeySize, keyA)
        && cipher::DeriveKey(cipher::LabelNonce, aKeyMaterial, length, aSalt, aKeySize, keyR);
    if (ok) {
        fEncryptor->Initialize(keyE, aKeySize, true);
        fMac->Initialize(keyA, aKeySize, true);
        fIV->Initialize(keyR, aKeySize, true);
    } else {
        FreeCryptors();
    }
    OPENSSL_cleanse(keyE, sizeof keyE);
    OPENSSL_cleanse(keyA, sizeof keyA);
    OPENSSL_cleanse(keyR, sizeof keyR);
}

int TADCipherAES::Process(const TAESBlock *ApIn, TAESBlock *ApOut, int ACount, std::uint32_t APageNum,
                          bool AEncrypt)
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
        TAESBlock chain = MacStart(*fMac, APageNum, nonce.data(), ACount);
        fMac->ChainMac(chain, out, n - 1);
        std::memcpy(out + (n - 1) * B, chain.data(), B);
        return ProcessDone;
    }

    TAESBlock chain = MacStart(*fMac, APageNum, in, ACount);
    fMac->ChainMac(chain, in, n - 1);
    fEncryptor->CounterXor(FirstCounter(APageNum, in), in + B, out, n - 2);
    std::memset(out + (n - 2) * B, 0, 2 * B);
    return CRYPTO_memcmp(chain.data(), in + (n - 1) * B, B) == 0 ? ProcessDone : ProcessTagMismatch;
}
