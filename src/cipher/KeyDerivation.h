// Key derivation of the counter modes: SP 800-90A Block_Cipher_df with AES, with the package format's own
// deviations (the "number of bytes" field, the IV blocks and the way the key is completed; see the .cpp).
#pragma once

#include "cipher/AESBlock.h"
#include "cipher/TADBlockAESCryptor.h"

#include <cstddef>
#include <cstdint>

namespace cipher {

// The labels that make the three keys of one password differ.
inline constexpr std::uint8_t LabelEncrypt = 'E';
inline constexpr std::uint8_t LabelMac = 'A';
inline constexpr std::uint8_t LabelNonce = 'R';

// Writes keySize/8 bytes to key; false (and nothing written) for a size other than 128, 192 or 256 bits.
bool DeriveKey(std::uint8_t label, const std::uint8_t *material, std::size_t materialLength, const TAESBlock &salt,
               unsigned keySize, std::uint8_t *key);

// The chaining value over count blocks: C := E_K(C xor B_i) from C = 0.
TAESBlock BCC(TADBlockAESCryptor &K, const std::uint8_t *blocks, std::size_t count);

} // namespace cipher
