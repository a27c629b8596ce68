/*
 * Checks the fixed-point Decimal type, which holds a value as a count of thousandths. The tests
 * cover parsing text, converting doubles, arithmetic, formatting, overflow and wrapping in a
 * QVariant. Each table-driven loop tags a failing assertion with its input, so the failing case
 * can be read from the output.
 */
#include "platform/data/Decimal.h"
#include "platform/data/DataErrors.h"

#include <gtest/gtest.h>

using data::Decimal;

// Parsing rounds to three places, half away from zero. "1.0005" gives 1001 and "-1.0005" gives
// -1001, while "1.00049999" stays at 1000. "15e-4" is 1.5 thousandths and becomes 2. Fifteen
// integer digits is the limit, so "1000000000000000" is refused.
TEST(Decimal, ParsesExactlyAndRoundsHalfAwayFromZero)
{
    struct Case
    {
        const char *text;
        bool ok;
        long long thousandths;
    } cases[] = {
        {"12.5", true, 12500},
        {"-3.25", true, -3250},
        {"0", true, 0},
        {" 7 ", true, 7000},
        {"1.0005", true, 1001},
        {"-1.0005", true, -1001},
        {"1.00049999", true, 1000},
        {".5", true, 500},
        {"12.", true, 12000},
        {"1.5e3", true, 1500000},
        {"15e-4", true, 2},
        {"+2", true, 2000},
        {"", false, 0},
        {"abc", false, 0},
        {"1.2.3", false, 0},
        {"12,5x", false, 0},
        {"999999999999999.999", true, 999999999999999999LL},
        {"1000000000000000", false, 0},
    };
    for (const Case &c : cases) {
        auto d = Decimal::Parse(QString::fromLatin1(c.text));
        // ASSERT ends the test at the first case whose success differs, so a refused input never
        // reaches the dereference below.
        ASSERT_EQ(d.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(d->Thousandths(), c.thousandths) << c.text;
        }
    }
    // With ',' named as the separator, "1,5" parses to 1500 thousandths.
    EXPECT_EQ(Decimal::Parse(u"1,5", u',')->Thousandths(), 1500);
}

// FromDouble rounds from the shortest text of the double. So 2.0005 gives 2001 as the text
// "2.0005" would, and 0.1 + 0.2 gives exactly 300.
TEST(Decimal, FromDoubleTakesTheShortestDecimalText)
{
    struct Case
    {
        double value;
        long long thousandths;
    } cases[] = {
        {2.0005, 2001}, {-2.0005, -2001}, {0.1 + 0.2, 300}, {12.3456, 12346}, {1e-4, 0}, {0.0005, 1}, {-2.5, -2500},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Decimal::FromDouble(c.value).Thousandths(), c.thousandths) << c.value;
}

// Each 0.1 adds exactly 100 thousandths, so ten of them reach 1. ToString drops trailing zeros.
// ToFixed pads or rounds half away from zero: -1.235 at two places is -1.24.
TEST(Decimal, SumsWithoutDriftAndFormats)
{
    Decimal sum;
    for (int i = 0; i < 10; ++i)
        sum += *Decimal::Parse(u"0.1");
    EXPECT_EQ(sum, Decimal::FromInt(1));
    EXPECT_EQ(sum.ToString(), "1");
    EXPECT_EQ(Decimal::FromThousandths(-3250).ToString(), "-3.25");
    EXPECT_EQ(Decimal::FromThousandths(5).ToString(), "0.005");
    EXPECT_EQ(Decimal::FromThousandths(1235).ToFixed(2), "1.24");
    EXPECT_EQ(Decimal::FromThousandths(-1235).ToFixed(2), "-1.24");
    EXPECT_EQ(Decimal::FromThousandths(-1235).ToFixed(0), "-1");
    EXPECT_EQ(Decimal::FromThousandths(1500).ToFixed(3), "1.500");
    EXPECT_EQ((*Decimal::Parse(u"1.5") * *Decimal::Parse(u"0.333")).Thousandths(), 500); // 0.4995 → 0.500
    // -0.4995 rounds away from zero to -0.500, mirroring the positive product.
    EXPECT_EQ((*Decimal::Parse(u"-1.5") * *Decimal::Parse(u"0.333")).Thousandths(), -500);
}

// A result beyond MaxThousandths throws EDatabaseError instead of wrapping, whether it comes from
// addition, multiplication or conversion.
TEST(Decimal, RaisesOnOverflow)
{
    const Decimal big = Decimal::FromThousandths(Decimal::MaxThousandths);
    EXPECT_THROW(big + Decimal::FromThousandths(1), EDatabaseError);
    EXPECT_THROW(Decimal::FromDouble(1e300), EDatabaseError);
    EXPECT_THROW(big * Decimal::FromInt(2), EDatabaseError);
}

TEST(Decimal, VariantConvertsToTextAndDouble)
{
    QVariant v = data::DecimalVariant(*Decimal::Parse(u"1234.5"));
    EXPECT_EQ(v.toString(), "1234.5");
    EXPECT_DOUBLE_EQ(v.toDouble(), 1234.5);
    ASSERT_TRUE(data::DecimalFromVariant(v));
    // A plain double variant is not taken as a decimal.
    EXPECT_FALSE(data::DecimalFromVariant(QVariant(1.5)));
}
