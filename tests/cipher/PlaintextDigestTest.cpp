// The page digest: what the vector instructions work out is the carry-less sum the digest is defined as
// (checked against a plain bit-by-bit version of it), and the envelope's one pass gives the same digest
// as the digest on its own, only for the page and plaintext it just opened or sealed.
#include "cipher/PlaintextDigest.h"
#include "cipher/Cipher.h"

#include "CipherTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using ciphertest::RandomBytes;

using cipher::PlaintextDigest;

// 128-bit polynomials over GF(2), bit i of the little-endian number the coefficient of x^i.
struct Poly
{
    std::uint64_t lo = 0, hi = 0;
};

Poly Load(const std::uint8_t *p)
{
    Poly a;
    std::memcpy(&a.lo, p, 8);
    std::memcpy(&a.hi, p + 8, 8);
    return a;
}

// a * b mod x^128 + x^7 + x^2 + x + 1, one bit of b at a time.
Poly MulMod(Poly a, Poly b)
{
    Poly product;
    for (int i = 0; i < 128; ++i) {
        const bool bit = i < 64 ? (b.lo >> i) & 1 : (b.hi >> (i - 64)) & 1;
        if (bit) {
            product.lo ^= a.lo;
            product.hi ^= a.hi;
        }
        const bool carry = a.hi >> 63;
        a.hi = (a.hi << 1) | (a.lo >> 63);
        a.lo <<= 1;
        if (carry)
            a.lo ^= 0x87;
    }
    return product;
}

TAESBlock ReferenceDigest(const PlaintextDigest &digest, const std::uint8_t *data, std::size_t length)
{
    const std::uint8_t *keys = digest.PositionKeys();
    Poly sum;
    const auto add = [&sum](Poly p) {
        sum.lo ^= p.lo;
        sum.hi ^= p.hi;
    };
    std::size_t j = 0;
    for (; 16 * j < length; ++j) {
        std::uint8_t block[16] = {};
        std::memcpy(block, data + 16 * j, std::min<std::size_t>(16, length - 16 * j));
        add(MulMod(Load(block), Load(keys + 16 * j)));
    }
    add(MulMod(Poly{length, 0}, Load(keys + PlaintextDigest::MaxLength)));
    TAESBlock out;
    std::memcpy(out.data(), &sum.lo, 8);
    std::memcpy(out.data() + 8, &sum.hi, 8);
    return out;
}

TEST(PlaintextDigest, IsTheCarrylessSumItIsDefinedAs)
{
    if (!PlaintextDigest::Available())
        GTEST_SKIP() << "no carry-less multiply on this processor";
    const PlaintextDigest digest;
    // Empty, a tail alone, whole blocks, the content of page 1 and of another page of 4 KiB, the longest.
    for (const std::size_t length : {0u, 5u, 16u, 33u, 3968u, 4064u, 65536u}) {
        SCOPED_TRACE(length);
        const auto data = RandomBytes(length, static_cast<unsigned>(length));
        EXPECT_EQ(digest.Of(data.data(), length), ReferenceDigest(digest, data.data(), length));
    }
    // All ones everywhere makes every product reach the top bits, where the reduction folds twice.
    const std::vector<std::uint8_t> ones(4064, 0xff);
    EXPECT_EQ(digest.Of(ones.data(), ones.size()), ReferenceDigest(digest, ones.data(), ones.size()));
}

TEST(PlaintextDigest, TellsContentsAndLengthsApart)
{
    if (!PlaintextDigest::Available())
        GTEST_SKIP() << "no carry-less multiply on this processor";
    const PlaintextDigest digest;
    const auto page = RandomBytes(4064, 7);
    const TAESBlock whole = digest.Of(page.data(), page.size());
    for (const std::size_t at : {0u, 15u, 2031u, 4063u}) {
        auto changed = page;
        changed[at] ^= 0x01;
        EXPECT_NE(digest.Of(changed.data(), changed.size()), whole) << at;
    }
    // Zeros at the end are content too.
    std::vector<std::uint8_t> shorter(4048, 0), longer(4064, 0);
    EXPECT_NE(digest.Of(shorter.data(), shorter.size()), digest.Of(longer.data(), longer.size()));
    // Another object has another key.
    const PlaintextDigest other;
    EXPECT_NE(other.Of(page.data(), page.size()), whole);
}

TEST(PlaintextDigest, ComesOutOfTheEnvelopesPassOnlyForThePageItJustProcessed)
{
    if (!PlaintextDigest::Available() || !cipher::ProcessorHasAes())
        GTEST_SKIP() << "no AES instructions or carry-less multiply on this processor";
    const PlaintextDigest digest;
    TADCipherAES aes;
    const std::string password = "secret";
    TAESBlock salt;
    salt.fill(0x3c);
    aes.Initialize(reinterpret_cast<const std::uint8_t *>(password.data()), int(password.size()), salt, 16, 256);
    aes.DigestPlaintexts(&digest);

    // A region of page 1 (after the 96 bytes that stay plain) and of another page.
    for (const int regionBlocks : {(4096 - 96) / 16, 4096 / 16}) {
        SCOPED_TRACE(regionBlocks);
        const std::size_t content = std::size_t(regionBlocks - 2) * 16;
        auto plain = RandomBytes(std::size_t(regionBlocks) * 16, unsigned(regionBlocks));
        std::fill(plain.begin() + std::ptrdiff_t(content), plain.end(), 0);
        const TAESBlock expected = digest.Of(plain.data(), content);
        std::vector<std::uint8_t> sealed(plain.size()), opened(plain.size());
        TAESBlock made{};
        const auto seal = [&] {
            return aes.Process(reinterpret_cast<const TAESBlock *>(plain.data()),
                               reinterpret_cast<TAESBlock *>(sealed.data()), regionBlocks, 9, true);
        };
        const auto open = [&] {
            return aes.Process(reinterpret_cast<const TAESBlock *>(sealed.data()),
                               reinterpret_cast<TAESBlock *>(opened.data()), regionBlocks, 9, false);
        };

        ASSERT_EQ(seal(), ProcessDone);
        EXPECT_FALSE(aes.TakePlaintextDigest(8, plain.data(), made)) << "another page";
        ASSERT_EQ(seal(), ProcessDone);
        EXPECT_FALSE(aes.TakePlaintextDigest(9, opened.data(), made)) << "another plaintext";
        ASSERT_EQ(seal(), ProcessDone);
        ASSERT_TRUE(aes.TakePlaintextDigest(9, plain.data(), made));
        EXPECT_EQ(made, expected) << "sealing";
        EXPECT_FALSE(aes.TakePlaintextDigest(9, plain.data(), made)) << "taken twice";

        ASSERT_EQ(open(), ProcessDone);
        ASSERT_TRUE(aes.TakePlaintextDigest(9, opened.data(), made));
        EXPECT_EQ(made, expected) << "opening";

        sealed[100] ^= 1;
        ASSERT_EQ(open(), ProcessTagMismatch);
        EXPECT_FALSE(aes.TakePlaintextDigest(9, opened.data(), made)) << "a page that failed its tag";
    }
}

} // namespace
