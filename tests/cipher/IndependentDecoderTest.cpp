// Packages our code writes, read back by the decoder kept beside the known answers (written from the
// stored format on python3-cryptography, not from our code), for every mode.
#include "CipherTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace ciphertest;

TEST(IndependentDecoder, ReadsAPackageOurCodeWroteInEveryMode)
{
    if (std::system("python3 -c 'import cryptography' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-cryptography is not installed";
    const std::string decoder = std::string(MIRDANE_CIPHER_TEST_DIR) + "/make_known_answers.py";
    TempDir dir;
    // One key has no mode prefix and one has its prefix in capitals, so both spellings are written
    // by the codec and decoded.
    const char *const keys[] = {"plain words",   "aes-128:k",     "aes-192:k",     "aes-256:k",     "aes-ctr-128:k",
                                "aes-ctr-192:k", "aes-ctr-256:k", "aes-ecb-128:k", "aes-ecb-192:k", "AES-ECB-256:k"};
    for (const char *key : keys) {
        SCOPED_TRACE(key);
        const std::string package = dir.File("ZELM.DB3");
        const std::string plain = dir.File("plain.db");
        // Each key reuses the same two names, so the files left by the previous key are removed
        // first.
        std::filesystem::remove(package);
        std::filesystem::remove(plain);
        std::string digest;
        {
            Db db = OpenPackage(package, key);
            FillSampleRows(db.get(), 700);
            // printf('%.20000c', 'x') builds a 20000-character value, so overflow pages are part
            // of what gets decoded.
            ASSERT_EQ(Exec(db.get(), "CREATE TABLE big(v); INSERT INTO big VALUES(printf('%.20000c', 'x'))"),
                      SQLITE_OK);
            digest = SampleDigest(db.get());
        }
        // The script takes decode, the package, the key and the plain file to write, in that
        // order. The plain copy must then match the digest taken before decoding.
        const std::string command = "python3 '" + decoder + "' decode '" + package + "' '" + key + "' '" + plain + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        Db db = OpenPlain(plain);
        EXPECT_EQ(Scalar(db.get(), "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(SampleDigest(db.get()), digest);
        EXPECT_EQ(Scalar(db.get(), "SELECT length(v) FROM big"), "20000");
    }
}

} // namespace
