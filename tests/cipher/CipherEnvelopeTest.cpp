// The page envelope of every mode: round trips, what a changed byte or a moved page does, fresh nonces.
#include "cipher/CipherRegistry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

const TAESBlock kSalt = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

// Starts from AES with 32 key bytes and lets FindCipherByPrefix choose class and size from a
// leading mode name and colon; the key size in bits is keyBytes * 8, so "aes-ctr-128:pw" gives
// 128. The whole password, prefix included, is passed as key material.
std::unique_ptr<TADCipher> Keyed(const std::string &password)
{
    TADCipherClass cipherClass = TADCipherAES::ClassRef();
    int keyBytes = 32, nameLength = 0;
    FindCipherByPrefix(password.data(), static_cast<int>(password.size()), cipherClass, keyBytes, nameLength);
    auto object = cipherClass->Create();
    object->Initialize(reinterpret_cast<const std::uint8_t *>(password.data()), static_cast<int>(password.size()),
                       kSalt, 16, static_cast<std::uint16_t>(keyBytes * 8));
    return object;
}

// A plaintext region as the engine hands it over: content, then the reserve left zero.
std::vector<std::uint8_t> PlainRegion(std::size_t length, unsigned reserve, unsigned seed)
{
    std::vector<std::uint8_t> region(length, 0);
    // Only the bytes before the reserve get content, as the low 8 bits of seed + i * 13. For
    // example, length 512 and reserve 32 fill bytes 0..479 and leave 480..511 zero.
    for (std::size_t i = 0; i + reserve < length; ++i)
        region[i] = static_cast<std::uint8_t>(seed + i * 13);
    return region;
}

int Transform(TADCipher &object, const std::vector<std::uint8_t> &in, std::vector<std::uint8_t> &out,
              std::uint32_t page, bool encrypt)
{
    // Pre-filling with 0xee makes any block that Process leaves unwritten show up as a mismatch,
    // not as a lucky zero; the block count is size / 16, so every length used here is a multiple
    // of 16.
    out.assign(in.size(), 0xee);
    return object.Process(reinterpret_cast<const TAESBlock *>(in.data()), reinterpret_cast<TAESBlock *>(out.data()),
                          static_cast<int>(in.size() / 16), page, encrypt);
}

TEST(PageEnvelope, EveryModeRoundTripsPage1AndOtherPagesAtSmallestAndUsualPageSize)
{
    for (const TADCipherRegRow &row : TADCipherReg) {
        // The reserve is the tail the mode leaves zero in the plaintext, so PlainRegion must leave
        // it empty for the round trip to compare equal.
        const unsigned reserve = row.FClass->ReserveLength();
        // Only the AES class reports ProcessDone on decryption; the other modes report
        // ProcessUnverified.
        const int expected = row.FClass == TADCipherAES::ClassRef() ? ProcessDone : ProcessUnverified;
        auto object = Keyed(std::string(row.FName) + ":pw");
        for (int pageSize : {512, 4096}) {
            for (std::uint32_t page : {1u, 2u, 1000u}) {
                SCOPED_TRACE(std::string(row.FName) + " size " + std::to_string(pageSize) + " page "
                             + std::to_string(page));
                // The page-1 region is 96 bytes shorter than the page, e.g. 512 - 96 = 416 bytes,
                // which is 26 blocks.
                const std::size_t length = static_cast<std::size_t>(pageSize) - (page == 1 ? 96 : 0);
                const auto plain = PlainRegion(length, reserve, page);
                std::vector<std::uint8_t> stored, back;
                // Encryption reports ProcessUnverified only for ECB; every other mode reports
                // ProcessDone.
                ASSERT_EQ(Transform(*object, plain, stored, page, true),
                          row.FClass == TADCipherAESECB::ClassRef() ? ProcessUnverified : ProcessDone);
                EXPECT_NE(stored, plain);
                EXPECT_EQ(Transform(*object, stored, back, page, false), expected);
                EXPECT_EQ(back, plain);
            }
        }
    }
}

TEST(PageEnvelope, Aes256RejectsEveryChangedByteOfNonceCiphertextAndTag)
{
    auto object = Keyed("secret");
    // With a 32-byte reserve the content ends at byte 479, so back[510] must be zero after any
    // decryption.
    const auto plain = PlainRegion(512, 32, 1);
    std::vector<std::uint8_t> stored, back;
    ASSERT_EQ(Transform(*object, plain, stored, 2, true), ProcessDone);
    ASSERT_EQ(Transform(*object, stored, back, 2, false), ProcessDone);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        auto changed = stored;
        // Flipping one bit in turn at every stored byte, nonce and tag included, must each time
        // give ProcessTagMismatch.
        changed[i] ^= 0x01;
        EXPECT_EQ(Transform(*object, changed, back, 2, false), ProcessTagMismatch) << "byte " << i;
        EXPECT_EQ(back[510], 0) << "the plaintext region is complete whatever the tag says";
    }
}

TEST(PageEnvelope, Aes256EnvelopeMovedToAnotherPageNumberIsRejected)
{
    auto object = Keyed("secret");
    const auto plain = PlainRegion(4096, 32, 4);
    std::vector<std::uint8_t> stored, back;
    ASSERT_EQ(Transform(*object, plain, stored, 5, true), ProcessDone);
    // 0x10005 has the same low 16 bits as page 5, so it checks that the higher bits of the page
    // number count too.
    for (std::uint32_t other : {1u, 4u, 6u, 0x10005u})
        EXPECT_EQ(Transform(*object, stored, back, other, false), ProcessTagMismatch) << other;
    EXPECT_EQ(Transform(*object, stored, back, 5, false), ProcessDone);
}

TEST(PageEnvelope, SamePlaintextTwiceGivesTwoEnvelopesThatBothDecrypt)
{
    for (const char *password : {"secret", "aes-ctr-256:secret"}) {
        auto object = Keyed(password);
        const auto plain = PlainRegion(1024, 32, 7);
        std::vector<std::uint8_t> first, second, back;
        // The same plaintext on the same page must give two different envelopes, so something
        // besides key, page and content enters each encryption.
        Transform(*object, plain, first, 3, true);
        Transform(*object, plain, second, 3, true);
        EXPECT_NE(first, second) << password;
        Transform(*object, first, back, 3, false);
        EXPECT_EQ(back, plain);
        Transform(*object, second, back, 3, false);
        EXPECT_EQ(back, plain);
    }
}

TEST(PageEnvelope, WrongKeyIsDetectedOnlyWhereTheModeHasATag)
{
    struct Case
    {
        const char *right;
        const char *wrong;
        int result;
    } const cases[] = {
        {"right", "wrong", ProcessTagMismatch},
        {"aes-128:right", "AES-128:right", ProcessTagMismatch}, // the prefix is key material
        {"aes-ctr-128:right", "aes-ctr-128:wrong", ProcessUnverified},
        {"aes-ecb-256:right", "aes-ecb-256:wrong", ProcessUnverified},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.right);
        const auto plain = PlainRegion(4096, 32, 9);
        std::vector<std::uint8_t> stored, back;
        Transform(*Keyed(c.right), plain, stored, 2, true);
        EXPECT_EQ(Transform(*Keyed(c.wrong), stored, back, 2, false), c.result);
        // Even where no tag reports the wrong key, the wrong key must still not give back the
        // plaintext.
        EXPECT_NE(back, plain);
    }
}

TEST(PageEnvelope, WithoutCryptorsProcessReportsNotInitialised)
{
    std::vector<std::uint8_t> in(512, 0), out;
    for (const TADCipherRegRow &row : TADCipherReg) {
        SCOPED_TRACE(row.FName);
        auto fresh = row.FClass->Create();
        EXPECT_EQ(Transform(*fresh, in, out, 2, true), ProcessNotInitialized);
        EXPECT_EQ(Transform(*fresh, in, out, 2, false), ProcessNotInitialized);
        // 160 is not an AES key size (the FIPS test shows that Initialize refuses it), so the
        // object stays without cryptors and keeps reporting ProcessNotInitialized.
        fresh->Initialize(reinterpret_cast<const std::uint8_t *>("pw"), 2, kSalt, 16, 160);
        EXPECT_EQ(Transform(*fresh, in, out, 2, true), ProcessNotInitialized);
    }
}

TEST(PageEnvelope, ReinitialisedObjectUsesTheNewKeyOnly)
{
    auto object = Keyed("first");
    const auto plain = PlainRegion(4096, 32, 2);
    std::vector<std::uint8_t> underFirst, underSecond, back;
    Transform(*object, plain, underFirst, 2, true);
    const std::string second = "second";
    // The new key replaces the old one: an envelope made under "first" no longer verifies.
    object->Initialize(reinterpret_cast<const std::uint8_t *>(second.data()), 6, kSalt, 16, 256);
    Transform(*object, plain, underSecond, 2, true);
    EXPECT_EQ(Transform(*object, underFirst, back, 2, false), ProcessTagMismatch);
    EXPECT_EQ(Transform(*object, underSecond, back, 2, false), ProcessDone);
    // A separately built object gets the same key, because it uses the same salt and, with no
    // prefix, 256 bits.
    EXPECT_EQ(Transform(*Keyed("second"), underSecond, back, 2, false), ProcessDone);
}

class NonceProbe : public TADCipherAESBase
{
public:
    // Builds only the fIV cryptor, after freeing any earlier cryptors. Its key is the material
    // XORed with the salt, repeated every 16 bytes, for at most 32 bytes; "k" sets key[0] = 'k' ^
    // salt[0] and leaves the rest zero.
    void Initialize(const std::uint8_t *m, int n, const TAESBlock &salt, int, std::uint16_t bits) override
    {
        FreeCryptors();
        fIV = std::make_unique<TADBlockAESCryptor>();
        std::uint8_t key[32] = {};
        for (int i = 0; i < n && i < 32; ++i)
            key[i] = m[i] ^ salt[static_cast<std::size_t>(i) % 16];
        fIV->Initialize(key, bits, true);
    }
    // NextNonce is the only thing under test, so Process does nothing.
    int Process(const TAESBlock *, TAESBlock *, int, std::uint32_t, bool) override { return 0; }
};

TEST(NonceGenerator, NoncesDifferWithinOneClockTickAndWithoutKeyReportNotInitialised)
{
    NonceProbe probe;
    TAESBlock nonce;
    EXPECT_EQ(probe.NextNonce(nonce), ProcessNotInitialized);
    probe.Initialize(reinterpret_cast<const std::uint8_t *>("k"), 1, kSalt, 16, 128);
    std::set<TAESBlock> seen;
    for (int i = 0; i < 10000; ++i) { // far more than one per clock tick
        ASSERT_EQ(probe.NextNonce(nonce), ProcessDone);
        seen.insert(nonce);
    }
    // The set holds duplicates once, so a size of 10000 means every nonce was new.
    EXPECT_EQ(seen.size(), 10000u);
    // Two objects under the same key start from different states.
    NonceProbe other;
    other.Initialize(reinterpret_cast<const std::uint8_t *>("k"), 1, kSalt, 16, 128);
    TAESBlock a, b;
    // probe has already drawn 10000 nonces, so a is its 10001st, compared with the first nonce of
    // other.
    probe.NextNonce(a);
    other.NextNonce(b);
    EXPECT_NE(a, b);
}

} // namespace
