// A 128-bit digest of page contents under a random key of its own, to tell whether two plaintexts are the
// same at a small fraction of an envelope's cost. Each 16-byte block of the content is multiplied by a key
// block of its own position, carry-less (polynomials over GF(2)); the products and the length times a
// key block of its own are added up and reduced modulo x^128 + x^7 + x^2 + x + 1. Two different contents
// differ in some block or in their length, and that one key block alone decides whether the sums meet:
// they collide with a probability of 2^-128. The key never leaves the object and the digests never leave
// the process, so no one can choose contents that collide.
//
// The products do not depend on one another, so the envelope's one-pass loop works the digest out while
// it decrypts or seals a page (see StitchedCtrMac.h), where it costs next to nothing; on its own it runs
// at the speed of the processor's carry-less multiply. Available only where the processor has one.
#pragma once

#include "cipher/AESBlock.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace cipher {

struct CarrylessLanes;

class PlaintextDigest
{
public:
    // The longest content a digest covers: a page of the largest size.
    static constexpr std::size_t MaxLength = 65536;

    static bool Available();

    // Throws when the processor has no carry-less multiply or no random key can be had.
    PlaintextDigest();
    ~PlaintextDigest();
    PlaintextDigest(const PlaintextDigest &) = delete;
    PlaintextDigest &operator=(const PlaintextDigest &) = delete;

    // `length` at most MaxLength; a tail shorter than a block counts as padded with zeros.
    TAESBlock Of(const std::uint8_t *data, std::size_t length) const;

    // For the one-pass loop: the key block of each block position, then the digest of a sum it built
    // over `length` bytes.
    const std::uint8_t *PositionKeys() const { return keys_.get(); }
    TAESBlock Finish(const CarrylessLanes &sum, std::size_t length) const;

private:
    std::unique_ptr<std::uint8_t[]> keys_; // MaxLength / 16 position blocks, then the length block
};

} // namespace cipher
