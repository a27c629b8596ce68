// aes-*: page envelope = nonce, counter-mode ciphertext, CBC-MAC tag.
#include "cipher/CarrylessSum.h"
#include "cipher/Cipher.h"
#include "cipher/PlaintextDigest.h"

#include <openssl/crypto.h>

#include <cstring>

namespace {

// The factory the class info hands to the registry, so a TADCipherAES can be made from the class
// reference alone.
std::unique_ptr<TADCipher> CreateAES()
{
    return std::make_unique<TADCipherAES>();
}

// BE32(page) || N[0..8) || BE32(0)
TAESBlock FirstCounter(std::uint32_t page, const std::uint8_t *nonce)
{
    // Bytes 0..3 hold the page number, 4..11 the first half of the nonce, 12..15 start at zero.
    // For page 3 the block begins 00 00 00 03, so one nonce used on two pages still yields two
    // different counter streams.
    TAESBlock a{};
    cipher::PutBE32(a.data(), page);
    std::memcpy(a.data() + 4, nonce, 8);
    return a;
}

// BE32(page) || N[8..16) || BE32(n): the first block of the MAC.
TAESBlock StartBlock(std::uint32_t page, const std::uint8_t *nonce, int n)
{
    // Binds the page, the nonce's second half and the region's block count n into the MAC, so a
    // tag made for another page or another region length does not verify here.
    TAESBlock start{};
    cipher::PutBE32(start.data(), page);
    std::memcpy(start.data() + 4, nonce + 8, 8);
    cipher::PutBE32(start.data() + 12, static_cast<std::uint32_t>(n));
    return start;
}

// The tag: CBC-MAC from a zero chain over the start block, then the nonce and the ciphertext blocks, which
// lie together in `blocks` (count of them).
TAESBlock Tag(TADBlockAESCryptor &mac, std::uint32_t page, const std::uint8_t *nonce, int n, const std::uint8_t *blocks,
              std::size_t count)
{
    // The chain starts at zero, so the tag depends only on the key, the start block and the blocks
    // passed.
    const TAESBlock start = StartBlock(page, nonce, n);
    TAESBlock chain{};
    mac.ChainMac(chain, &start, blocks, count);
    return chain;
}

} // namespace

// The MAC chain after its start block, with the processor's AES instructions.
TAESBlock TADCipherAES::MacStart(std::uint32_t page, const std::uint8_t *nonce, int n) const
{
    // Same zero chain and start block as Tag, but under the expanded MAC key, so the stitched path
    // continues from the point Tag reaches after its start block.
    const TAESBlock start = StartBlock(page, nonce, n);
    TAESBlock chain{};
    cipher::ChainBlocks(macKeys_, chain, start.data(), 1);
    return chain;
}

void TADCipherAES::OnePass(const TAESBlock &counter0, TAESBlock &chain, const std::uint8_t *in, std::uint8_t *out,
                           std::size_t count, bool encrypt, std::uint32_t page)
{
    // A region of 256 blocks has 254 content blocks, so count 254 gives 4064 bytes.
    const std::size_t length = count * cipher::BlockSize;
#if defined(__x86_64__) || defined(__i386__)
    // A digest is made only on x86 and only when the content fits the digest's limit; otherwise
    // the plain CtrMac below runs and digestPlain_ stays nullptr (Process cleared it).
    if (digest_ && length <= cipher::PlaintextDigest::MaxLength) {
        cipher::CarrylessLanes sum{};
        cipher::CtrMacDigest(encKeys_, macKeys_, counter0, chain, in, out, count, encrypt, digest_->PositionKeys(),
                             sum);
        digestMade_ = digest_->Finish(sum, length);
        digestPage_ = page;
        // The plaintext is the input when sealing and the output when opening; TakePlaintextDigest
        // matches against this pointer.
        digestPlain_ = encrypt ? in : out;
        return;
    }
#endif
    cipher::CtrMac(encKeys_, macKeys_, counter0, chain, in, out, count, encrypt);
}

bool TADCipherAES::TakePlaintextDigest(std::uint32_t page, const std::uint8_t *plain, TAESBlock &digest)
{
    // The digest is handed over only for the same page and the same plaintext buffer, and it is
    // cleared either way, so a second call finds nothing.
    const bool made = digestPlain_ && digestPlain_ == plain && digestPage_ == page;
    digestPlain_ = nullptr;
    if (made)
        digest = digestMade_;
    return made;
}

const TADCipherClassInfo TADCipherAESClassInfo{"TADCipherAES", &TADCipherAES::ReserveLength, &CreateAES};

void TADCipherAES::Initialize(const std::uint8_t *aKeyMaterial, int aKeyLength, const TAESBlock &aSalt, int,
                              std::uint16_t aKeySize)
{
    // The salt length is ignored; true also derives the MAC key, which this mode needs for its
    // tag.
    InitializeCryptors(aKeyMaterial, aKeyLength, aSalt, aKeySize, true);
}

int TADCipherAES::Process(const TAESBlock *ApIn, TAESBlock *ApOut, int ACount, std::uint32_t APageNum, bool AEncrypt)
{
    // The region needs at least a nonce block and a tag block; ACount 2 means no content blocks.
    if (!fEncryptor || !fMac || !fIV || ACount < 2)
        return ProcessNotInitialized;
    const auto *in = reinterpret_cast<const std::uint8_t *>(ApIn);
    auto *out = reinterpret_cast<std::uint8_t *>(ApOut);
    const std::size_t n = static_cast<std::size_t>(ACount);
    constexpr std::size_t B = cipher::BlockSize;
    // Cleared first, so a call that fails or makes no digest leaves no stale digest from an
    // earlier page.
    digestPlain_ = nullptr;

    // Both keys must have been expanded for the processor's AES instructions (Rounds 0 means they
    // were not).
    const bool stitched = encKeys_.Rounds != 0 && macKeys_.Rounds != 0;
    if (AEncrypt) {
        TAESBlock nonce;
        if (NextNonce(nonce) != ProcessDone)
            return ProcessNotInitialized;
        std::memcpy(out, nonce.data(), B);
        if (stitched) {
            // The chain covers the start block, then the nonce, then the ciphertext inside
            // OnePass: the same order Tag uses over output blocks 0..n-2, so both paths give the
            // same tag.
            TAESBlock chain = MacStart(APageNum, nonce.data(), ACount);
            cipher::ChainBlocks(macKeys_, chain, nonce.data(), 1);
            // Encrypts input blocks 0..n-3 into output blocks 1..n-2 and carries the MAC chain
            // over them.
            OnePass(FirstCounter(APageNum, nonce.data()), chain, in, out + B, n - 2, true, APageNum);
            std::memcpy(out + (n - 1) * B, chain.data(), B);
            return ProcessDone;
        }
        fEncryptor->CounterXor(FirstCounter(APageNum, nonce.data()), in, out + B, n - 2);
        // The tag covers the nonce and every ciphertext block: output blocks 0 .. n-2.
        const TAESBlock tag = Tag(*fMac, APageNum, nonce.data(), ACount, out, n - 1);
        std::memcpy(out + (n - 1) * B, tag.data(), B);
        return ProcessDone;
    }

    TAESBlock tag;
    if (stitched) {
        // On opening, block 0 of the input is the stored nonce and block n-1 the stored tag; the
        // tag is recomputed over the stored ciphertext, not over the plaintext.
        tag = MacStart(APageNum, in, ACount);
        cipher::ChainBlocks(macKeys_, tag, in, 1);
        OnePass(FirstCounter(APageNum, in), tag, in + B, out, n - 2, false, APageNum);
    } else {
        tag = Tag(*fMac, APageNum, in, ACount, in, n - 1);
        fEncryptor->CounterXor(FirstCounter(APageNum, in), in + B, out, n - 2);
    }
    // Only n-2 plaintext blocks come out, so the two trailing output blocks, which would hold the
    // nonce and tag, are returned as zeros.
    std::memset(out + (n - 2) * B, 0, 2 * B);
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    if (CRYPTO_memcmp(tag.data(), in + (n - 1) * B, B) == 0)
        return ProcessDone;
    // A page whose tag does not match keeps its decrypted bytes in the output but gives no digest.
    digestPlain_ = nullptr;
    return ProcessTagMismatch;
}

int TADCipherAES::Reseal(const TAESBlock *ApIn, TAESBlock *ApOut, int ACount, std::uint32_t APageNum,
                         const TAESBlock &ANonce, const TAESBlock &ATag)
{
    // Neither a nonce is drawn nor a MAC computed here, so only the encryptor is needed; counter
    // mode under the same nonce and page reproduces the same ciphertext, which the given tag
    // already covers.
    if (!fEncryptor || ACount < 2)
        return ProcessNotInitialized;
    const std::size_t n = static_cast<std::size_t>(ACount);
    ApOut[0] = ANonce;
    fEncryptor->CounterXor(FirstCounter(APageNum, ANonce.data()), reinterpret_cast<const std::uint8_t *>(ApIn),
                           reinterpret_cast<std::uint8_t *>(ApOut + 1), n - 2);
    ApOut[n - 1] = ATag;
    return ProcessDone;
}
