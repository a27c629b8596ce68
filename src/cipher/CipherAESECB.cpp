// aes-ecb-*: every block on its own, under a key taken from MD5(password || salt).
#include "cipher/Cipher.h"
#include "cipher/TADMD5Hash.h"

#include <openssl/crypto.h>

#include <vector>

namespace {

std::unique_ptr<TADCipher> CreateAESECB()
{
    return std::make_unique<TADCipherAESECB>();
}

} // namespace

const TADCipherClassInfo TADCipherAESECBClassInfo{"TADCipherAESECB", &TADCipherAESECB::ReserveLength, &CreateAESECB};

void TADCipherAESECB::FreeCryptors()
{
    fEncryptor.reset();
    fDecryptor.reset();
}

void TADCipherAESECB::Initialize(const std::uint8_t *aKeyMaterial, int aKeyLength, const TAESBlock &aSalt, int,
                                 std::uint16_t aKeySize)
{
    FreeCryptors();
    // Any other size leaves both cryptors empty, so Process returns ProcessNotInitialized.
    if (aKeySize != 128 && aKeySize != 192 && aKeySize != 256)
        return;
    // A negative length counts as an empty password; the salt follows it in the hashed input.
    std::vector<std::uint8_t> input(aKeyMaterial, aKeyMaterial + (aKeyLength > 0 ? aKeyLength : 0));
    input.insert(input.end(), aSalt.begin(), aSalt.end());
    TADDigest128 d = TADMD5Hash::Hash(std::string_view(reinterpret_cast<const char *>(input.data()), input.size()));
    OPENSSL_cleanse(input.data(), input.size());

    // 128: D; 192: D || D[0..8); 256: D || D.
    std::uint8_t key[32];
    // Both copies fill 32 bytes: 128 bits read D, 192 bits read D and the first 8 bytes of the
    // second copy, 256 bits read D twice.
    std::copy(d.begin(), d.end(), key);
    std::copy(d.begin(), d.end(), key + 16);
    fEncryptor = std::make_unique<TADBlockAESCryptor>();
    fDecryptor = std::make_unique<TADBlockAESCryptor>();
    fEncryptor->Initialize(key, aKeySize, true);
    // ECB decrypts with the inverse cipher, so unlike the counter modes this class keeps a second
    // cryptor keyed for decryption.
    fDecryptor->Initialize(key, aKeySize, false);
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(d.data(), d.size());
}

int TADCipherAESECB::Process(const TAESBlock *ApIn, TAESBlock *ApOut, int ACount, std::uint32_t, bool AEncrypt)
{
    TADBlockAESCryptor *cryptor = AEncrypt ? fEncryptor.get() : fDecryptor.get();
    // A count of zero passes and processes nothing; only a missing cryptor or a negative count is
    // refused.
    if (!cryptor || ACount < 0)
        return ProcessNotInitialized;
    cryptor->ProcessBlocks(reinterpret_cast<const std::uint8_t *>(ApIn), reinterpret_cast<std::uint8_t *>(ApOut),
                           static_cast<std::size_t>(ACount));
    // Every block is content and none is a tag, so decryption can never be verified.
    return ProcessUnverified;
}
