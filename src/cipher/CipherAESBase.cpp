// Cryptor ownership and the nonce generator shared by the two counter modes.
#include "cipher/Cipher.h"
#include "cipher/KeyDerivation.h"

#include <openssl/crypto.h>

#include <openssl/rand.h>

#include <bit>
#include <chrono>
#include <ctime>
#include <stdexcept>

namespace {

// Local date and time as days since 30 December 1899, the time of day as the fraction.
double LocalDayCount()
{
    const auto now = std::chrono::system_clock::now();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
    std::tm local{};
    localtime_r(&seconds, &local);
    const double localSeconds = static_cast<double>(micros) / 1e6 + static_cast<double>(local.tm_gmtoff);
    return localSeconds / 86400.0 + 25569.0;
}

} // namespace

TADCipherAESBase::TADCipherAESBase()
{
    // Any starting value serves (the nonce is stored with every page); a random one keeps two objects
    // created in the same clock tick from drawing the same sequence.
    if (RAND_bytes(fIVSeed.data(), static_cast<int>(fIVSeed.size())) != 1)
        throw std::runtime_error("no random source for the nonce generator");
}

TADCipherAESBase::~TADCipherAESBase()
{
    OPENSSL_cleanse(&encKeys_, sizeof encKeys_);
    OPENSSL_cleanse(&macKeys_, sizeof macKeys_);
}

void TADCipherAESBase::FreeCryptors()
{
    fEncryptor.reset();
    fMac.reset();
    fIV.reset();
    OPENSSL_cleanse(&encKeys_, sizeof encKeys_);
    OPENSSL_cleanse(&macKeys_, sizeof macKeys_);
}

void TADCipherAESBase::InitializeCryptors(const std::uint8_t *aKeyMaterial, int aKeyLength, const TAESBlock &aSalt,
                                          std::uint16_t aKeySize, bool withMac)
{
    FreeCryptors();
    std::uint8_t keyE[32], keyA[32], keyR[32];
    const std::size_t length = aKeyLength > 0 ? static_cast<std::size_t>(aKeyLength) : 0;
    const bool ok = cipher::DeriveKey(cipher::LabelEncrypt, aKeyMaterial, length, aSalt, aKeySize, keyE)
                    && (!withMac || cipher::DeriveKey(cipher::LabelMac, aKeyMaterial, length, aSalt, aKeySize, keyA))
                    && cipher::DeriveKey(cipher::LabelNonce, aKeyMaterial, length, aSalt, aKeySize, keyR);
    if (ok) {
        fEncryptor = std::make_unique<TADBlockAESCryptor>();
        fEncryptor->Initialize(keyE, aKeySize, true);
        if (withMac) {
            fMac = std::make_unique<TADBlockAESCryptor>();
            fMac->Initialize(keyA, aKeySize, true);
            cipher::ExpandEncryptionKey(keyE, aKeySize, encKeys_);
            cipher::ExpandEncryptionKey(keyA, aKeySize, macKeys_);
        }
        fIV = std::make_unique<TADBlockAESCryptor>();
        fIV->Initialize(keyR, aKeySize, true);
    }
    OPENSSL_cleanse(keyE, sizeof keyE);
    OPENSSL_cleanse(keyA, sizeof keyA);
    OPENSSL_cleanse(keyR, sizeof keyR);
}

int TADCipherAESBase::NextNonce(TAESBlock &N)
{
    if (!fIV)
        return ProcessNotInitialized;
    TAESBlock dt{};
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(LocalDayCount());
    for (int i = 0; i < 8; ++i) // little-endian, whatever the host
        dt[i] = static_cast<std::uint8_t>(bits >> (8 * i));

    TAESBlock i;
    fIV->Encrypt(dt, i); // I = E(DT)
    TAESBlock r = i;
    cipher::XorBlock(r, fIVSeed.data());
    fIV->Encrypt(r); // R = E(I xor V)
    TAESBlock v = r;
    cipher::XorBlock(v, i.data());
    fIV->Encrypt(v); // V = E(R xor I)
    fIVSeed = v;
    N = r;
    return ProcessDone;
}
