// The page envelope's two passes in one: counter mode over the content and the CBC-MAC over the
// ciphertext, block by block with the processor's AES instructions. The MAC is a chain, each block waiting
// for the one before, so the AES unit idles between its rounds; the counter blocks, independent of each
// other, fill those gaps, and the counter pass costs next to nothing. The results are those of the
// separate passes, byte for byte. Available only where the processor has AES instructions.
#pragma once

#include "cipher/AESBlock.h"

#include <cstddef>
#include <cstdint>

namespace cipher {

struct CarrylessLanes;

// The expanded encryption key as the AES instructions take it: Rounds + 1 round keys.
struct AesRoundKeys
{
    alignas(16) std::uint8_t Bytes[15 * 16];
    int Rounds = 0; // 0: not available (no AES instructions, or no key)
};

bool ProcessorHasAes();

// FIPS-197 key expansion for encryption; keyBits 128, 192 or 256. Leaves Rounds 0 without AES instructions.
void ExpandEncryptionKey(const std::uint8_t *key, unsigned keyBits, AesRoundKeys &keys);

// chain := E_mac(chain xor block) for each of count blocks of data.
void ChainBlocks(const AesRoundKeys &mac, TAESBlock &chain, const std::uint8_t *data, std::size_t count);

// For j = 0 .. count-1, with K_j := E_enc(counter0 + j) (the counter a 128-bit big-endian number):
// decrypting, out_j := in_j xor K_j and the chain takes in_j; encrypting, out_j := in_j xor K_j and the
// chain takes out_j. The chain rule: chain := E_mac(chain xor block). Both keys must be available.
void CtrMac(const AesRoundKeys &enc, const AesRoundKeys &mac, const TAESBlock &counter0, TAESBlock &chain,
            const std::uint8_t *in, std::uint8_t *out, std::size_t count, bool encrypt);

// The same, adding each plaintext block j (in_j encrypting, out_j decrypting) times digestKeys block j into
// `sum`, as PlaintextDigest does; the processor must also have its carry-less multiply.
void CtrMacDigest(const AesRoundKeys &enc, const AesRoundKeys &mac, const TAESBlock &counter0, TAESBlock &chain,
                  const std::uint8_t *in, std::uint8_t *out, std::size_t count, bool encrypt,
                  const std::uint8_t *digestKeys, CarrylessLanes &sum);

} // namespace cipher
