// A small deterministic generator (splitmix64): the same options always give the same
// package, on every machine, so codes printed once stay valid.
#pragma once

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <cstdint>

namespace demo {

class Rng
{
public:
    // One stream per member and purpose, independent of how much other streams consumed.
    Rng(std::uint64_t member, std::uint64_t purpose) : state_(Mix(Mix(member) ^ purpose)) {}

    std::uint64_t next() { return Mix(state_ += 0x9E3779B97F4A7C15ull); }

    // Uniform in [lo, hi] (hi >= lo).
    qint64 between(qint64 lo, qint64 hi) { return lo + qint64(next() % std::uint64_t(hi - lo + 1)); }

    bool chance(int percent) { return between(1, 100) <= percent; }

    template <typename T, std::size_t N>
    const T &pick(const std::array<T, N> &pool)
    {
        return pool[std::size_t(between(0, qint64(N) - 1))];
    }

private:
    static std::uint64_t Mix(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::uint64_t state_;
};

} // namespace demo
