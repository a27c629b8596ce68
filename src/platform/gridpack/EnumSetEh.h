#pragma once
// A small set of enumerators, the way the grid pack's option sets behave:
// members are the enumerators' ordinal positions, so the set's integer value
// matches what stored forms write (for example 4860 for the client's grid options).
#include <cstdint>
#include <initializer_list>

template <class E>
class EnumSetEh
{
public:
    constexpr EnumSetEh() = default;
    constexpr EnumSetEh(std::initializer_list<E> items)
    {
        for (E e : items)
            bits_ |= bit(e);
    }
    static constexpr EnumSetEh FromInt(std::uint64_t v)
    {
        EnumSetEh s;
        s.bits_ = v;
        return s;
    }

    constexpr bool Contains(E e) const { return (bits_ & bit(e)) != 0; }
    constexpr void Include(E e) { bits_ |= bit(e); }
    constexpr void Exclude(E e) { bits_ &= ~bit(e); }
    constexpr void Set(E e, bool on) { on ? Include(e) : Exclude(e); }
    constexpr std::uint64_t ToInt() const { return bits_; }
    constexpr bool IsEmpty() const { return bits_ == 0; }

    constexpr EnumSetEh operator+(E e) const
    {
        EnumSetEh s = *this;
        s.Include(e);
        return s;
    }
    constexpr EnumSetEh operator-(E e) const
    {
        EnumSetEh s = *this;
        s.Exclude(e);
        return s;
    }
    constexpr bool operator==(const EnumSetEh &o) const = default;

private:
    static constexpr std::uint64_t bit(E e) { return std::uint64_t(1) << static_cast<unsigned>(e); }
    std::uint64_t bits_ = 0;
};
