// The one-pass counter mode and MAC with the processor's AES instructions gives exactly what the library's
// separate passes give, for every key size, both directions, and a counter that carries across its halves.
#include "cipher/StitchedCtrMac.h"
#include "cipher/TADBlockAESCryptor.h"

#include "CipherTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ciphertest::RandomBytes;

// The stitched CtrMac pass is checked against the library's separate passes: CounterXor for the
// data, and ChainMac started from the same block. This covers three key sizes, both directions,
// and a random or a wrapping counter, 12 combinations in all.
TEST(StitchedCtrMac, MatchesTheSeparateLibraryPasses)
{
    if (!cipher::ProcessorHasAes())
        GTEST_SKIP() << "no AES instructions on this processor";
    constexpr std::size_t kBlocks = 37;
    // The eight high bytes stay zero, so a carry out of the low half shows up in them.
    TAESBlock lowCarry{};
    for (int i = 8; i < 16; ++i)
        lowCarry[i] = 0xff;
    lowCarry[15] = 0xfd; // three blocks before the low half wraps
    for (const unsigned bits : {128u, 192u, 256u}) {
        for (const bool encrypt : {false, true}) {
            for (const bool carry : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << bits << (encrypt ? " encrypt" : " decrypt") << (carry ? " carry" : ""));
                // Each input gets its own seed derived from the key size, so a failure repeats run
                // after run.
                const auto encKey = RandomBytes(32, bits);
                const auto macKey = RandomBytes(32, bits + 1);
                const auto in = RandomBytes(kBlocks * 16, bits + 2);
                TAESBlock counter{};
                if (carry)
                    counter = lowCarry;
                else
                    std::copy_n(RandomBytes(16, bits + 3).begin(), 16, counter.begin());
                const auto startBytes = RandomBytes(16, bits + 4);

                TADBlockAESCryptor enc, mac;
                ASSERT_TRUE(enc.Initialize(encKey.data(), bits, true));
                ASSERT_TRUE(mac.Initialize(macKey.data(), bits, true));
                std::vector<std::uint8_t> expected(in.size());
                enc.CounterXor(counter, in.data(), expected.data(), kBlocks);
                TAESBlock expectedChain{};
                TAESBlock start;
                std::copy_n(startBytes.begin(), 16, start.begin());
                // The MAC always covers the ciphertext: the output when encrypting and the input
                // when decrypting.
                mac.ChainMac(expectedChain, &start, encrypt ? expected.data() : in.data(), kBlocks);

                cipher::AesRoundKeys encKeys, macKeys;
                cipher::ExpandEncryptionKey(encKey.data(), bits, encKeys);
                cipher::ExpandEncryptionKey(macKey.data(), bits, macKeys);
                // Both ways of expanding a key must agree on the number of rounds before their
                // results are compared.
                ASSERT_EQ(encKeys.Rounds, enc.Rounds());
                TAESBlock chain{};
                // The chain is first advanced over the start block, as ChainMac's start argument
                // does, so both sides begin from the same state.
                cipher::ChainBlocks(macKeys, chain, start.data(), 1);
                std::vector<std::uint8_t> out(in.size());
                cipher::CtrMac(encKeys, macKeys, counter, chain, in.data(), out.data(), kBlocks, encrypt);
                EXPECT_EQ(out, expected);
                EXPECT_EQ(chain, expectedChain);
            }
        }
    }
}

} // namespace
