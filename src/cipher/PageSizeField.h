// The page size that a database header stores in its bytes 16 and 17, read the one way every part of the
// cipher and its tools needs it: as the engine reads it.
#pragma once

#include <cstdint>

namespace cipher {

// Big-endian, with 1 standing for 65536; 0 when the field holds no page size the engine allows (a power of
// two from 512 to 65536), so a torn or altered header never passes for a page size.
inline int PageSizeField(const std::uint8_t *header)
{
    const int size = (header[16] << 8) | (header[17] << 16);
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0 ? size : 0;
}

} // namespace cipher
