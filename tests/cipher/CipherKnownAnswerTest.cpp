// Known answers: values computed without the code under test. The derivation and envelope values come from
// make_known_answers.py (python3-cryptography, written from the package format alone; see its header);
// the AES and MD5 values are the published test vectors of FIPS-197 appendix C and RFC 1321.
#include "CipherTestSupport.h"
#include "cipher/Cipher.h"
#include "cipher/KeyDerivation.h"
#include "cipher/TADMD5Hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

namespace {

#include "known_answers.inc"

using namespace ciphertest;

// These are the salt and material the known answers were computed from; changing either fails
// every derivation and envelope comparison.
const TAESBlock kSalt = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const std::string kMaterial = "secret";

// Copies the bytes into a vector so gtest can compare them and print them on failure.
std::vector<std::uint8_t> Bytes(const unsigned char *data, std::size_t length)
{
    return {data, data + length};
}

// The plaintext regions the script used: byte i = (seed * 131 + i * 7) mod 256.
std::vector<std::uint8_t> SampleRegion(std::size_t length, unsigned seed)
{
    std::vector<std::uint8_t> region(length);
    for (std::size_t i = 0; i < length; ++i)
        region[i] = static_cast<std::uint8_t>((seed * 131 + i * 7) & 0xff);
    return region;
}

TEST(AesBlockCryptor, Fips197AppendixCVectors)
{
    // One 32-byte key serves all three sizes; each case uses as many bytes as its bit count.
    const std::uint8_t key[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                  16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    const TAESBlock plain = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                             0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    struct Case
    {
        unsigned bits;
        int rounds;
        TAESBlock cipher;
    } const cases[] = {
        {128, 10, {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30, 0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a}},
        {192, 12, {0xdd, 0xa9, 0x7c, 0xa4, 0x86, 0x4c, 0xdf, 0xe0, 0x6e, 0xaf, 0x70, 0xa0, 0xec, 0x0d, 0x71, 0x91}},
        {256, 14, {0x8e, 0xa2, 0xb7, 0xca, 0x51, 0x67, 0x45, 0xbf, 0xea, 0xfc, 0x49, 0x90, 0x4b, 0x49, 0x60, 0x89}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bits);
        TADBlockAESCryptor encryptor, decryptor;
        ASSERT_TRUE(encryptor.Initialize(key, c.bits, true));
        // Encryption and decryption use separate cryptors, because Initialize takes the direction.
        ASSERT_TRUE(decryptor.Initialize(key, c.bits, false));
        EXPECT_EQ(encryptor.Rounds(), c.rounds);
        TAESBlock out;
        encryptor.Encrypt(plain, out);
        EXPECT_EQ(out, c.cipher);
        // Decrypt works in place on out, so the second comparison is against the original
        // plaintext.
        decryptor.Decrypt(out);
        EXPECT_EQ(out, plain);
    }
    TADBlockAESCryptor odd;
    // 160 bits is refused, and the object must report itself uninitialised afterwards.
    EXPECT_FALSE(odd.Initialize(key, 160, true));
    EXPECT_FALSE(odd.Initialized());
}

TEST(KeyDerivation, MatchesIndependentComputationForEverySizeAndLabel)
{
    struct Case
    {
        unsigned bits;
        std::uint8_t label;
        const unsigned char *expected;
    } const cases[] = {
        {128, 'E', kDeriveE128}, {128, 'A', kDeriveA128}, {128, 'R', kDeriveR128},
        {192, 'E', kDeriveE192}, {192, 'A', kDeriveA192}, {192, 'R', kDeriveR192},
        {256, 'E', kDeriveE256}, {256, 'A', kDeriveA256}, {256, 'R', kDeriveR256},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + char(c.label));
        std::uint8_t key[32] = {};
        ASSERT_TRUE(cipher::DeriveKey(c.label, reinterpret_cast<const std::uint8_t *>(kMaterial.data()),
                                      kMaterial.size(), kSalt, c.bits, key));
        // Only bits / 8 bytes are compared, e.g. 16 for 128, because DeriveKey writes no more than
        // that.
        EXPECT_EQ(Bytes(key, c.bits / 8), Bytes(c.expected, c.bits / 8));
    }
    std::uint8_t key[32];
    // A 64-bit size is refused and DeriveKey reports false.
    EXPECT_FALSE(cipher::DeriveKey('E', nullptr, 0, kSalt, 64, key));
}

struct EnvelopeCase
{
    const char *name;
    TADCipherClass cipherClass;
    const char *material;
    std::uint16_t bits;
    std::uint32_t page;
    const unsigned char *stored;
    std::size_t length;
    unsigned seed;
    int expectedResult;
    // Decryption must also give zeros here, so the expected region has its last zeroTail bytes
    // cleared.
    std::size_t zeroTail; // the reserve: bytes the envelope does not carry
};

TEST(PageEnvelope, DecryptsEnvelopesMadeIndependently)
{
    // The reserve differs by mode: 32 bytes for AES, 16 for CTR, 0 for ECB. The page-1 case is 416
    // bytes, 96 fewer than the 512-byte page.
    const EnvelopeCase cases[] = {
        {"aes-256 page 7", TADCipherAES::ClassRef(), "secret", 256, 7, kEnvelopeAes256Page7, 4096, 3, ProcessDone, 32},
        {"aes-128 page 1 of 512", TADCipherAES::ClassRef(), "aes-128:secret", 128, 1, kEnvelopeAes128Page1, 416, 5,
         ProcessDone, 32},
        {"aes-ctr-128 page 7", TADCipherAESCTR::ClassRef(), "aes-ctr-128:secret", 128, 7, kEnvelopeAesCtr128Page7, 4096,
         3, ProcessUnverified, 16},
        {"aes-ecb-192 page 7", TADCipherAESECB::ClassRef(), "aes-ecb-192:secret", 192, 7, kEnvelopeAesEcb192Page7, 4096,
         3, ProcessUnverified, 0},
    };
    for (const EnvelopeCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto object = c.cipherClass->Create();
        const std::string material = c.material;
        // Class and bit size come from the case, not from the prefix, but the material still
        // carries the prefix because the answers were derived from the full text.
        object->Initialize(reinterpret_cast<const std::uint8_t *>(material.data()), static_cast<int>(material.size()),
                           kSalt, 16, c.bits);
        std::vector<std::uint8_t> out(c.length, 0xee);
        const int result =
            object->Process(reinterpret_cast<const TAESBlock *>(c.stored), reinterpret_cast<TAESBlock *>(out.data()),
                            static_cast<int>(c.length / 16), c.page, false);
        EXPECT_EQ(result, c.expectedResult);
        std::vector<std::uint8_t> expected = SampleRegion(c.length, c.seed);
        // For 4096 bytes with a reserve of 32, bytes 4064..4095 are expected to be zero.
        std::fill(expected.end() - static_cast<std::ptrdiff_t>(c.zeroTail), expected.end(), 0);
        EXPECT_EQ(out, expected);
        if (c.cipherClass != TADCipherAESECB::ClassRef()) { // the nonce is the first stored block
            EXPECT_EQ(0, std::memcmp(c.stored, kNonce, 16));
        }
    }
}

TEST(PageEnvelope, EncryptionIsReadBackByTheIndependentlyCheckedDecryption)
{
    // Decryption is pinned by the known answers above; a fresh encryption must decrypt to its input.
    auto object = TADCipherAES::ClassRef()->Create();
    object->Initialize(reinterpret_cast<const std::uint8_t *>(kMaterial.data()), static_cast<int>(kMaterial.size()),
                       kSalt, 16, 256);
    std::vector<std::uint8_t> plain = SampleRegion(4096, 3);
    // The reserve is zeroed before encryption, since the envelope does not carry it back.
    std::fill(plain.end() - 32, plain.end(), 0);
    std::vector<std::uint8_t> stored(4096), back(4096);
    // 256 blocks of 16 bytes make the 4096-byte region.
    ASSERT_EQ(object->Process(reinterpret_cast<const TAESBlock *>(plain.data()),
                              reinterpret_cast<TAESBlock *>(stored.data()), 256, 7, true),
              ProcessDone);
    ASSERT_EQ(object->Process(reinterpret_cast<const TAESBlock *>(stored.data()),
                              reinterpret_cast<TAESBlock *>(back.data()), 256, 7, false),
              ProcessDone);
    EXPECT_EQ(back, plain);
}

TEST(Md5Hash, Rfc1321TestSuite)
{
    EXPECT_EQ(TADMD5Hash::Digest2String(TADMD5Hash::Hash(""), true), "d41d8cd98f00b204e9800998ecf8427e");
    // The second argument picks the case of the hex text: true gives lower case, false gives upper
    // case.
    EXPECT_EQ(TADMD5Hash::Digest2String(TADMD5Hash::Hash("abc"), false), "900150983CD24FB0D6963F7D28E17F72");
    // From the stream: ACount 0 takes the whole stream from its start, otherwise from the current position
    // (the expected digest of "xxmessage digest" computed with Python's hashlib).
    std::istringstream stream("xxmessage digest");
    stream.seekg(5);
    EXPECT_EQ(TADMD5Hash::Digest2String(TADMD5Hash::Hash(stream, 0), true), "769b434d8ac531d2c395a6d08e561828");
    // Reading the whole stream leaves it at end of file; clearing that state lets the next seekg
    // take effect.
    stream.clear();
    stream.seekg(2);
    // From position 2, fourteen bytes are exactly "message digest", whose digest is a published
    // test value.
    EXPECT_EQ(TADMD5Hash::Digest2String(TADMD5Hash::Hash(stream, 14), true), "f96b697d7cb7938d525a2f31aaf161d0");
    // 10000 bytes are two full pieces plus 1808 bytes, so the piece loop and a partial last piece
    // both run.
    const std::string big(10000, 'a'); // more than one 4,096-byte piece
    std::istringstream bigStream(big);
    EXPECT_EQ(TADMD5Hash::Hash(bigStream, 0), TADMD5Hash::Hash(big));
}

TEST(SamplePackage, PackageWrittenByAnotherProgramOpensAndStaysWritable)
{
    TempDir dir;
    const std::string path = dir.File("ZELM.DB3");
    WriteFileBytes(path, Bytes(kSamplePackage, sizeof kSamplePackage));
    {
        Db db = OpenPackage(path, "package");
        EXPECT_EQ(Scalar(db.get(), "SELECT group_concat(ReptCode || '=' || ReptName, ';') FROM Rept_Item"),
                  "2024=annual report;2025=second report");
        EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
        const char *name = nullptr;
        int length = 0;
        EXPECT_EQ(CodecGetCipherName(db.get(), &name, &length), 0);
        // A password without a mode prefix opens the sample as aes-256.
        EXPECT_EQ(std::string(name, static_cast<std::size_t>(length)), "aes-256");
        EXPECT_EQ(Exec(db.get(), "INSERT INTO Rept_Item VALUES(2026, 'third')"), SQLITE_OK);
    }
    const auto stored = ReadFileBytes(path);
    EXPECT_EQ(0, std::memcmp(stored.data(), kSamplePackage, 16)) << "the salt stays";
    Db db = OpenPackage(path, "package");
    EXPECT_EQ(Scalar(db.get(), "SELECT count(*) FROM Rept_Item"), "3");
}

} // namespace
