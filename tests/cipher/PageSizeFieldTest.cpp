// The page-size field of a database header, at its edge values, as the codec, its key change and
// pkgcrypt read it.
#include "cipher/PageSizeField.h"

#include <gtest/gtest.h>

#include <array>

namespace {

struct FieldCase
{
    std::uint8_t high;
    std::uint8_t low;
    int pageSize;
};

TEST(PageSizeField, ReadsWhatTheEngineAllowsAndNothingElse)
{
    const FieldCase cases[] = {
        {0x00, 0x00, 0},     // a zeroed header: no page size (never 65536)
        {0x00, 0x01, 65536}, // the engine's way of writing 65536
        {0x02, 0x00, 512},   {0x04, 0x00, 1024}, {0x10, 0x00, 4096},
        {0x80, 0x00, 32768}, {0x01, 0x00, 0},                     // 256: below the smallest
        {0x03, 0x00, 0},                                          // 768: not a power of two
        {0x02, 0x01, 0},                                          // odd
        {0x10, 0x01, 0},     {0xff, 0xff, 0},    {0x00, 0x02, 0}, // 131072: above the largest
    };
    for (const FieldCase &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.high) << " " << int(c.low));
        std::array<std::uint8_t, 100> header{};
        header[16] = c.high;
        header[17] = c.low;
        EXPECT_EQ(cipher::PageSizeField(header.data()), c.pageSize);
    }
}

} // namespace
