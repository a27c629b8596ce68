#include "client/DecimalText.h"

#include <gtest/gtest.h>

#include <limits>

using decimaltext::DecimalKey;
using decimaltext::FormatFixed;

namespace {

struct FixedCase
{
    double value; // the values the check formats are doubles
    int places;
    const char *text;
};

// Ties go away from zero; everything else is the correctly rounded text of the exact binary value.
const FixedCase kFixedCases[] = {
    {0.0625, 3, "0.063"}, // glibc: 0.062
    {-0.0625, 3, "-0.063"},
    {0.1875, 3, "0.188"},
    {2.5, 0, "3"}, // glibc: 2
    {-2.5, 0, "-3"},
    {3.5, 0, "4"},
    {0.5, 0, "1"},
    {9.9995, 3, "9.999"}, // not a tie in binary: the double lies just below
    {9.9375, 0, "10"},
    {99.5, 0, "100"},
    {-99.5, 0, "-100"},
    {999.9375, 3, "999.938"},
    {0.0, 3, "0.000"},
    {1.5, 3, "1.500"},
    {12.3456, 3, "12.346"},
    {2147483.6475, 3, "2147483.647"}, // not a tie: the double lies just below
    {2147483.6875, 3, "2147483.688"}, // a tie beyond the old 32-bit key range
    {281474976710656.0625, 3, "281474976710656.063"},
};

TEST(DecimalTextTest, FixedTextsRoundTiesAwayFromZero)
{
    for (const FixedCase &c : kFixedCases)
        EXPECT_EQ(FormatFixed(c.value, c.places).toStdString(), c.text) << double(c.value) << " places " << c.places;
}

struct KeyCase
{
    double value;
    qint64 key;
};

const KeyCase kKeyCases[] = {
    {1.5, 1500},
    {12.3456, 12346},
    {0.0625, 63},
    {-0.0625, -63},
    {0.0004, 0},
    {-0.0004, 0}, // "-0.000"
    {0.001, 1},
    {2147483.647, 2147483647},
    {2147483.648, 2147483648LL}, // beyond 32 bits: compared like any other value
    {-2147483.649, -2147483649LL},
    {999999999999.999, 999999999999999LL},
};

TEST(DecimalTextTest, KeysAreTheThreeDecimalTextReadAsInteger)
{
    for (const KeyCase &c : kKeyCases) {
        const auto key = DecimalKey(c.value);
        ASSERT_TRUE(key.has_value()) << c.value;
        EXPECT_EQ(*key, c.key) << c.value;
    }
}

TEST(DecimalTextTest, SumsThatDifferInTheLastBitsShareAKey)
{
    const double sum = double(0.1L + 0.2L + 0.3L);
    EXPECT_EQ(DecimalKey(sum), DecimalKey(0.6));
    EXPECT_EQ(*DecimalKey(0.1 + 0.2), 300);
}

TEST(DecimalTextTest, NoKeyBeyondSixtyFourBitsOrForNonNumbers)
{
    EXPECT_FALSE(DecimalKey(1e16).has_value());
    EXPECT_FALSE(DecimalKey(-1e300).has_value());
    EXPECT_FALSE(DecimalKey(std::numeric_limits<double>::infinity()).has_value());
    EXPECT_FALSE(DecimalKey(std::numeric_limits<double>::quiet_NaN()).has_value());
    EXPECT_TRUE(DecimalKey(9e15).has_value());
}

} // namespace
