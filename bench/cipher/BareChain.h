// One bare AES-256-CBC chain over a 4 KiB page through OpenSSL: the least an authenticated page can cost
// in this format, whose tag is a CBC-MAC over the page (each block waits for the one before). The
// cipher benchmarks hold the envelope and the workloads against it.
#pragma once

#include <openssl/evp.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace bench {

class BareChain
{
public:
    static constexpr int kPageSize = 4096;

    BareChain()
    {
        const unsigned char key[32] = {7};
        EVP_EncryptInit_ex(ctx_, EVP_aes_256_cbc(), nullptr, key, iv_);
        EVP_CIPHER_CTX_set_padding(ctx_, 0);
    }
    ~BareChain() { EVP_CIPHER_CTX_free(ctx_); }
    BareChain(const BareChain &) = delete;
    BareChain &operator=(const BareChain &) = delete;

    // One chain over one page, the IV reset as each page's MAC starts afresh.
    void Page(const std::uint8_t *in)
    {
        int length = 0;
        EVP_EncryptInit_ex(ctx_, nullptr, nullptr, nullptr, iv_);
        EVP_EncryptUpdate(ctx_, out_.data(), &length, in, kPageSize);
    }

    // Seconds per page over a batch of pages, timed now.
    double SecondsPerPage(int pages = 256)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < pages; ++i)
            Page(page_.data());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / pages;
    }

private:
    EVP_CIPHER_CTX *ctx_ = EVP_CIPHER_CTX_new();
    unsigned char iv_[16] = {};
    std::vector<std::uint8_t> page_ = std::vector<std::uint8_t>(kPageSize, 0x5a);
    std::vector<std::uint8_t> out_ = std::vector<std::uint8_t>(kPageSize);
};

} // namespace bench
