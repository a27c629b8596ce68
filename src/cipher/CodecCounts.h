// Process-wide counts of the codec's work, read by benchmarks through CodecGetCounts(). Relaxed: they
// order nothing, and an increment must cost next to nothing beside the AES work it counts.
#pragma once

#include <atomic>
#include <cstdint>

namespace cipher {

inline std::atomic<std::uint64_t> EnvelopeCount{0};
inline std::atomic<std::uint64_t> DatabasePagesRead{0};
inline std::atomic<std::uint64_t> DatabasePagesWritten{0};
inline std::atomic<std::uint64_t> JournalRecordsFromNotes{0};

inline void Count(std::atomic<std::uint64_t> &counter)
{
    counter.fetch_add(1, std::memory_order_relaxed);
}

} // namespace cipher
