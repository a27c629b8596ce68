#include "cipher/KeyDerivation.h"

#include <openssl/crypto.h>

#include <memory>

namespace cipher {

TAESBlock BCC(TADBlockAESCryptor &K, const std::uint8_t *blocks, std::size_t count)
{
    TAESBlock chain{};
    K.ChainMac(chain, nullptr, blocks, count);
    return chain;
}

bool DeriveKey(std::uint8_t label, const std::uint8_t *material, std::size_t materialLength, const TAESBlock &salt,
               unsigned keySize, std::uint8_t *key)
{
    // The format's "number of bytes" field: 16, 25 and 33 (the standard would say 16, 24, 32).
    std::uint32_t nf = 0;
    switch (keySize) {
    case 128: nf = 16; break;
    case 192: nf = 25; break;
    case 256: nf = 33; break;
    default: return false;
    }
    const std::size_t keyLength = keySize / 8;

    // IV_i || S, where S = BE32(len(input)) || BE32(Nf) || input || 0x80 || zero padding and
    // input = label || salt || material. The first block is rewritten for every i.
    const std::size_t inputLength = 1 + salt.size() + materialLength;
    std::size_t sLength = 8 + inputLength + 1;
    sLength = (sLength + BlockSize - 1) / BlockSize * BlockSize;
    const std::size_t seqLength = BlockSize + sLength;
    auto seq = std::make_unique<std::uint8_t[]>(seqLength);
    std::uint8_t *s = seq.get() + BlockSize;
    PutBE32(s, static_cast<std::uint32_t>(inputLength));
    PutBE32(s + 4, nf);
    s[8] = label;
    std::copy(salt.begin(), salt.end(), s + 9);
    if (materialLength > 0)
        std::copy(material, material + materialLength, s + 9 + salt.size());
    s[8 + inputLength] = 0x80;

    // The fixed df key 00 01 02 ... of the chosen size.
    std::uint8_t k0[32];
    for (std::uint8_t i = 0; i < 32; ++i)
        k0[i] = i;
    TADBlockAESCryptor dfKey;
    dfKey.Initialize(k0, keySize, true);

    // 2 BCC runs for 128 bits, 3 for 192 and 256; IV_i is 15 zero bytes and then i.
    const int runs = keySize == 128 ? 2 : 3;
    std::uint8_t temp[48];
    for (int i = 0; i < runs; ++i) {
        seq[BlockSize - 1] = static_cast<std::uint8_t>(i);
        const TAESBlock c = BCC(dfKey, seq.get(), seqLength / BlockSize);
        std::copy(c.begin(), c.end(), temp + i * BlockSize);
    }

    // K' = temp[0, keylen), X = temp[keylen, keylen + 16); the key starts with E_K'(X).
    TADBlockAESCryptor kPrime;
    kPrime.Initialize(temp, keySize, true);
    TAESBlock x;
    std::copy(temp + keyLength, temp + keyLength + BlockSize, x.begin());
    kPrime.Encrypt(x);
    std::copy(x.begin(), x.end(), key);
    if (keySize == 192) // completed with the last 8 bytes of K'
        std::copy(temp + 16, temp + 24, key + 16);
    else if (keySize == 256) // both halves equal
        std::copy(x.begin(), x.end(), key + 16);

    OPENSSL_cleanse(temp, sizeof temp);
    OPENSSL_cleanse(x.data(), x.size());
    OPENSSL_cleanse(seq.get(), seqLength);
    return true;
}

} // namespace cipher
