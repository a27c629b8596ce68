// The 16-byte block every cipher works in, and the big-endian counters the page formats are built from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using TAESBlock = std::array<std::uint8_t, 16>;
using PAESBlock = TAESBlock *;

namespace cipher {

inline constexpr std::size_t BlockSize = 16;

inline void PutBE32(std::uint8_t *to, std::uint32_t value)
{
    to[0] = static_cast<std::uint8_t>(value >> 24);
    to[1] = static_cast<std::uint8_t>(value >> 16);
    to[2] = static_cast<std::uint8_t>(value >> 8);
    to[3] = static_cast<std::uint8_t>(value);
}

inline std::uint32_t GetBE32(const std::uint8_t *from)
{
    return (std::uint32_t(from[0]) << 24) | (std::uint32_t(from[1]) << 16) | (std::uint32_t(from[2]) << 8)
           | std::uint32_t(from[3]);
}

inline void XorBlock(TAESBlock &into, const std::uint8_t *with)
{
    for (std::size_t i = 0; i < BlockSize; ++i)
        into[i] ^= with[i];
}

} // namespace cipher
