// Mode selection by password prefix, the name lists and the driver's "Encrypt" rule; key derivation
// properties that the known answers do not show.
#include "cipher/CipherRegistry.h"
#include "cipher/CodecApi.h"
#include "cipher/KeyDerivation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A mode name matches only at the very start, in any letter case, and only when a colon follows it
// directly. nameLen is the name without the colon (7 for "aes-128", 11 for "aes-ctr-128"), and
// keyLen is in bytes.
TEST(CipherRegistry, PrefixSelectsTheFirstMatchingRowOrNothing)
{
    struct Case
    {
        const char *key;
        bool found;
        TADCipherClass cipherClass;
        int keyLen;
        int nameLen;
    } const cases[] = {
        {"secret", false, nullptr, 0, 0},
        {"aes-128:x", true, TADCipherAES::ClassRef(), 16, 7},
        {"AES-256:x", true, TADCipherAES::ClassRef(), 32, 7},
        {"aes-192:", true, TADCipherAES::ClassRef(), 24, 7}, // exactly the name and its colon
        {"Aes-Ctr-128:pw", true, TADCipherAESCTR::ClassRef(), 16, 11},
        {"aes-ctr-192:pw", true, TADCipherAESCTR::ClassRef(), 24, 11},
        {"aes-ctr-256:pw", true, TADCipherAESCTR::ClassRef(), 32, 11},
        {"aes-ecb-128:pw", true, TADCipherAESECB::ClassRef(), 16, 11},
        {"AES-ECB-192:pw", true, TADCipherAESECB::ClassRef(), 24, 11},
        {"aes-ecb-256:pw", true, TADCipherAESECB::ClassRef(), 32, 11},
        {"aes-128", false, nullptr, 0, 0},      // the name without a colon
        {"pw aes-128:x", false, nullptr, 0, 0}, // the name later in the text
        {"aes-128x:pw", false, nullptr, 0, 0},  // something between name and colon
        {"aes-512:pw", false, nullptr, 0, 0},   // a name the table does not hold
        {"aes_128:pw", false, nullptr, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        TADCipherClass cipherClass = nullptr;
        int keyLen = 0, nameLen = 0;
        EXPECT_EQ(FindCipherByPrefix(c.key, static_cast<int>(std::strlen(c.key)), cipherClass, keyLen, nameLen),
                  c.found);
        if (c.found) {
            EXPECT_EQ(cipherClass, c.cipherClass);
            EXPECT_EQ(keyLen, c.keyLen);
            EXPECT_EQ(nameLen, c.nameLen);
        }
    }
    TADCipherClass cipherClass = nullptr;
    int keyLen = 0, nameLen = 0;
    EXPECT_FALSE(FindCipherByPrefix("", 0, cipherClass, keyLen, nameLen));
    // Seven bytes cover "aes-128" but not its colon, so nothing matches.
    EXPECT_FALSE(FindCipherByPrefix("aes-128:", 7, cipherClass, keyLen, nameLen)) << "length bounds the bytes";
}

TEST(CipherRegistry, NamesInTableOrderAndNameOfClassAndKeyLength)
{
    // Names are joined with ';' in table order, with no trailing separator.
    EXPECT_EQ(CipherNames(), "aes-128;aes-192;aes-256;aes-ctr-128;aes-ctr-192;aes-ctr-256;"
                             "aes-ecb-128;aes-ecb-192;aes-ecb-256");
    EXPECT_STREQ(CipherNameOf(TADCipherAES::ClassRef(), 32), "aes-256");
    EXPECT_STREQ(CipherNameOf(TADCipherAESCTR::ClassRef(), 24), "aes-ctr-192");
    EXPECT_STREQ(CipherNameOf(TADCipherAESECB::ClassRef(), 16), "aes-ecb-128");
    // A key length no row holds, or a null class, gives nullptr instead of a name.
    EXPECT_EQ(CipherNameOf(TADCipherAES::ClassRef(), 0), nullptr);
    EXPECT_EQ(CipherNameOf(TADCipherAESECB::ClassRef(), 0), nullptr);
    EXPECT_EQ(CipherNameOf(nullptr, 32), nullptr);
}

TEST(EncryptParameter, PrefixIsAddedOnlyToAPlainNonEmptyPasswordWithAMode)
{
    struct Case
    {
        const char *password;
        const char *encrypt;
        const char *expected;
    } const cases[] = {
        {"pw", "", "pw"},
        {"pw", "No", "pw"},
        {"pw", "nO", "pw"},
        {"pw", "aes-ctr-128", "aes-ctr-128:pw"},
        {"pw", "aes-256", "aes-256:pw"},
        {"a:b", "aes-128", "a:b"}, // a ':' anywhere keeps the password as it is
        {"aes-128:pw", "aes-256", "aes-128:pw"},
        {"", "aes-128", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ApplyEncryptPrefix(c.password, c.encrypt), c.expected) << c.password << " / " << c.encrypt;
}

std::vector<std::uint8_t> Key(std::uint8_t label, const std::string &material, const TAESBlock &salt, unsigned bits)
{
    // The buffer holds bits / 8 bytes, the same amount DeriveKey writes; DeriveKey's result is not
    // checked here.
    std::vector<std::uint8_t> key(bits / 8);
    cipher::DeriveKey(label, reinterpret_cast<const std::uint8_t *>(material.data()), material.size(), salt, bits,
                      key.data());
    return key;
}

TEST(KeyDerivation, SaltsLabelsAndPrefixCaseGiveUnrelatedKeys)
{
    // Brace initialisation sets only the first byte (1 or 2) and leaves the other fifteen zero.
    const TAESBlock salt1{1}, salt2{2};
    for (unsigned bits : {128u, 192u, 256u}) {
        SCOPED_TRACE(bits);
        EXPECT_EQ(Key('E', "pw", salt1, bits), Key('E', "pw", salt1, bits));
        EXPECT_NE(Key('E', "pw", salt1, bits), Key('E', "pw", salt2, bits));
        EXPECT_NE(Key('E', "pw", salt1, bits), Key('A', "pw", salt1, bits));
        EXPECT_NE(Key('A', "pw", salt1, bits), Key('R', "pw", salt1, bits));
        EXPECT_NE(Key('E', "pw", salt1, bits), Key('R', "pw", salt1, bits));
        // Prefix case changes the key, because the prefix is part of the key material.
        EXPECT_NE(Key('E', "aes-ctr-128:pw", salt1, bits), Key('E', "AES-CTR-128:pw", salt1, bits));
    }
    const auto key256 = Key('E', "pw", salt1, 256);
    EXPECT_TRUE(std::equal(key256.begin(), key256.begin() + 16, key256.begin() + 16)) << "two equal halves";
    // A long password (many df blocks) derives as well.
    EXPECT_EQ(Key('E', std::string(1000, 'x'), salt1, 128).size(), 16u);
}

} // namespace
