// The aes-256 page envelope on 4 KiB pages against the bare library calls it is made of (AES-256-CTR over
// the content blocks and AES-256-CBC, the MAC, over the nonce and ciphertext blocks, IVs reset per page),
// and against its floor: one bare AES-256-CBC chain over the page.
#include "../common/BenchGoals.h"
#include "../common/PairedRuns.h"
#include "BareChain.h"
#include "cipher/Cipher.h"
#include "cipher/PlaintextDigest.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <vector>

namespace {

constexpr int kPageSize = 4096;
constexpr int kBlocks = kPageSize / 16;

std::unique_ptr<TADCipher> Aes256()
{
    auto cipher = TADCipherAES::ClassRef()->Create();
    const TAESBlock salt{1, 2, 3};
    cipher->Initialize(reinterpret_cast<const std::uint8_t *>("password"), 8, salt, 16, 256);
    return cipher;
}

// The same blocks through plain EVP calls: what the envelope cannot be faster than.
class Reference
{
public:
    Reference()
    {
        const unsigned char key[32] = {7};
        EVP_EncryptInit_ex(ctr_, EVP_aes_256_ctr(), nullptr, key, iv_);
        EVP_EncryptInit_ex(cbc_, EVP_aes_256_cbc(), nullptr, key, iv_);
        EVP_CIPHER_CTX_set_padding(cbc_, 0);
    }
    ~Reference()
    {
        EVP_CIPHER_CTX_free(ctr_);
        EVP_CIPHER_CTX_free(cbc_);
    }
    Reference(const Reference &) = delete;
    Reference &operator=(const Reference &) = delete;

    void Page(const std::uint8_t *in, std::uint8_t *out)
    {
        int length = 0;
        EVP_EncryptInit_ex(ctr_, nullptr, nullptr, nullptr, iv_);
        EVP_EncryptUpdate(ctr_, out + 16, &length, in, (kBlocks - 2) * 16);
        EVP_EncryptInit_ex(cbc_, nullptr, nullptr, nullptr, iv_);
        EVP_EncryptUpdate(cbc_, scratch_.data(), &length, out, (kBlocks - 1) * 16);
    }

private:
    EVP_CIPHER_CTX *ctr_ = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX *cbc_ = EVP_CIPHER_CTX_new();
    unsigned char iv_[16] = {};
    std::vector<std::uint8_t> scratch_ = std::vector<std::uint8_t>(kPageSize);
};

struct Pages
{
    std::vector<std::uint8_t> plain = std::vector<std::uint8_t>(kPageSize, 0x5a);
    std::vector<std::uint8_t> stored = std::vector<std::uint8_t>(kPageSize);
    std::vector<std::uint8_t> back = std::vector<std::uint8_t>(kPageSize);
};

int Envelope(TADCipher &cipher, const std::vector<std::uint8_t> &in, std::vector<std::uint8_t> &out, bool encrypt)
{
    return cipher.Process(reinterpret_cast<const TAESBlock *>(in.data()), reinterpret_cast<TAESBlock *>(out.data()),
                          kBlocks, 7, encrypt);
}

void BM_EnvelopeAes256Encrypt(benchmark::State &state)
{
    auto cipher = Aes256();
    Pages pages;
    for (auto _ : state)
        benchmark::DoNotOptimize(Envelope(*cipher, pages.plain, pages.stored, true));
    state.SetBytesProcessed(state.iterations() * kPageSize);
}

void BM_EnvelopeAes256Decrypt(benchmark::State &state)
{
    auto cipher = Aes256();
    Pages pages;
    Envelope(*cipher, pages.plain, pages.stored, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(Envelope(*cipher, pages.stored, pages.back, false));
    state.SetBytesProcessed(state.iterations() * kPageSize);
}

void BM_ReferenceEvpCtrCbc(benchmark::State &state)
{
    Reference reference;
    Pages pages;
    for (auto _ : state) {
        reference.Page(pages.plain.data(), pages.stored.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPageSize);
}

// Both measured in one loop, interleaved in batches, so the ratio is taken under the same conditions.
void BM_EnvelopeVsReferenceRatio(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    auto cipher = Aes256();
    Reference reference;
    Pages pages;
    Envelope(*cipher, pages.plain, pages.stored, true);
    constexpr int batch = 256;
    double envelopeEncrypt = 0, envelopeDecrypt = 0, referenceTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < batch; ++i)
            Envelope(*cipher, pages.plain, pages.stored, true);
        auto t1 = Clock::now();
        for (int i = 0; i < batch; ++i)
            Envelope(*cipher, pages.stored, pages.back, false);
        auto t2 = Clock::now();
        for (int i = 0; i < batch; ++i)
            reference.Page(pages.plain.data(), pages.back.data());
        auto t3 = Clock::now();
        benchmark::ClobberMemory();
        envelopeEncrypt += std::chrono::duration<double>(t1 - t0).count();
        envelopeDecrypt += std::chrono::duration<double>(t2 - t1).count();
        referenceTime += std::chrono::duration<double>(t3 - t2).count();
    }
    const double bytes = static_cast<double>(state.iterations()) * batch * kPageSize;
    state.counters["encrypt_MBps"] = bytes / envelopeEncrypt / 1e6;
    state.counters["decrypt_MBps"] = bytes / envelopeDecrypt / 1e6;
    state.counters["reference_MBps"] = bytes / referenceTime / 1e6;
    state.counters["encrypt_ratio"] = referenceTime / envelopeEncrypt; // throughput, envelope : reference
    state.counters["decrypt_ratio"] = referenceTime / envelopeDecrypt;
    bench::RecordGoal("envelope encrypt, throughput vs bare OpenSSL calls", referenceTime / envelopeEncrypt, 0.9,
                      false);
    bench::RecordGoal("envelope decrypt, throughput vs bare OpenSSL calls", referenceTime / envelopeDecrypt, 0.9,
                      false);
}

// A page opened as a keyed connection's reads open it: decrypted with its plaintext's digest worked out in
// the same pass, then the digest taken for the connection's notes on the page.
int EnvelopeWithDigest(TADCipherAES &cipher, const Pages &pages, std::vector<std::uint8_t> &out)
{
    const int r = Envelope(cipher, pages.stored, out, false);
    TAESBlock digest;
    benchmark::DoNotOptimize(cipher.TakePlaintextDigest(7, out.data(), digest));
    return r;
}

// Against the floor, in rounds: a batch of pages through the bare chain, one through the envelope's
// encryption, one through its decryption and one through its decryption with the plaintext digest on (the
// path of the login's reads, where the processor has a carry-less multiply), in an order that rotates;
// each ratio is the median of the rounds' own ratios (envelope time : chain time).
void BM_EnvelopeVsChain(benchmark::State &state)
{
    auto cipher = Aes256();
    auto digesting = Aes256();
    const bool digestOn = cipher::PlaintextDigest::Available();
    std::unique_ptr<cipher::PlaintextDigest> digest;
    if (digestOn) {
        digest = std::make_unique<cipher::PlaintextDigest>();
        static_cast<TADCipherAES &>(*digesting).DigestPlaintexts(digest.get());
    }
    bench::BareChain chain;
    Pages pages;
    Envelope(*cipher, pages.plain, pages.stored, true);
    constexpr int batch = 256;
    bench::PairedRuns encrypt, decrypt, decryptDigest;
    int round = 0;
    for (auto _ : state) {
        double chainTime = 0, encryptTime = 0, decryptTime = 0, digestTime = 0;
        const auto runChain = [&] {
            chainTime = bench::Seconds([&] {
                for (int i = 0; i < batch; ++i)
                    chain.Page(pages.plain.data());
            });
        };
        const auto runEncrypt = [&] {
            encryptTime = bench::Seconds([&] {
                for (int i = 0; i < batch; ++i)
                    Envelope(*cipher, pages.plain, pages.stored, true);
            });
        };
        const auto runDecrypt = [&] {
            decryptTime = bench::Seconds([&] {
                for (int i = 0; i < batch; ++i)
                    Envelope(*cipher, pages.stored, pages.back, false);
            });
        };
        const auto runDigest = [&] {
            digestTime = bench::Seconds([&] {
                for (int i = 0; i < batch; ++i)
                    EnvelopeWithDigest(static_cast<TADCipherAES &>(*digesting), pages, pages.back);
            });
        };
        switch (round++ % 4) {
        case 0: runChain(), runEncrypt(), runDecrypt(), runDigest(); break;
        case 1: runEncrypt(), runDecrypt(), runDigest(), runChain(); break;
        case 2: runDecrypt(), runDigest(), runChain(), runEncrypt(); break;
        default: runDigest(), runChain(), runEncrypt(), runDecrypt(); break;
        }
        benchmark::ClobberMemory();
        encrypt.Add(encryptTime, chainTime);
        decrypt.Add(decryptTime, chainTime);
        decryptDigest.Add(digestTime, chainTime);
    }
    state.counters["chain_us_per_page"] = bench::Median(encrypt.Reference()) / batch * 1e6;
    state.counters["encrypt_us_per_page"] = bench::Median(encrypt.Measured()) / batch * 1e6;
    state.counters["decrypt_us_per_page"] = bench::Median(decrypt.Measured()) / batch * 1e6;
    state.counters["encrypt_ratio"] = encrypt.Ratio();
    state.counters["decrypt_ratio"] = decrypt.Ratio();
    state.counters["decrypt_digest_us_per_page"] = bench::Median(decryptDigest.Measured()) / batch * 1e6;
    state.counters["decrypt_digest_ratio"] = decryptDigest.Ratio();
    state.counters["digest_on"] = digestOn ? 1 : 0;
    bench::RecordGoal("envelope encrypt, time vs one bare CBC chain", encrypt.Ratio(), 1.05, true, encrypt.Low(),
                      encrypt.High());
    bench::RecordGoal("envelope decrypt, time vs one bare CBC chain", decrypt.Ratio(), 1.05, true, decrypt.Low(),
                      decrypt.High());
    bench::RecordGoal(digestOn ? "envelope decrypt with the plaintext digest (login reads), time vs one bare CBC chain"
                               : "envelope decrypt, digest not available here, time vs one bare CBC chain",
                      decryptDigest.Ratio(), 1.05, true, decryptDigest.Low(), decryptDigest.High());
}

} // namespace

BENCHMARK(BM_EnvelopeAes256Encrypt);
BENCHMARK(BM_EnvelopeAes256Decrypt);
BENCHMARK(BM_ReferenceEvpCtrCbc);
BENCHMARK(BM_EnvelopeVsReferenceRatio)->MinTime(1.0);
BENCHMARK(BM_EnvelopeVsChain)->Iterations(101);
