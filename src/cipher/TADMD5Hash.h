// RFC 1321 MD5 digests; the block-by-block mode takes its key from one.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

using TADDigest128 = std::array<std::uint8_t, 16>;

class TADMD5Hash
{
public:
    // ACount 0: the whole stream from position 0; otherwise min(ACount, bytes left) from the current
    // position. Read in pieces of 4,096 bytes.
    static TADDigest128 Hash(std::istream &AStream, std::uint64_t ACount);
    static TADDigest128 Hash(std::string_view AValue);
    static std::string Digest2String(const TADDigest128 &AValue, bool ALowerCase);
};
