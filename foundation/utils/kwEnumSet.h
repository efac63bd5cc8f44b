#pragma once
// A set over an enumeration whose values are ordinals 0..63, the form the system's "set of" types take;
// its bit mask (bit n = ordinal n) is the form in which such sets are stored.
#include <cstdint>
#include <initializer_list>
#include <type_traits>

template <class E>
class TEnumSetKW
{
    static_assert(std::is_enum_v<E>);

public:
    constexpr TEnumSetKW() = default;
    constexpr TEnumSetKW(std::initializer_list<E> items)
    {
        for (E e : items)
            FBits |= Bit(e);
    }

    // Every value from First to Last, both included.
    static constexpr TEnumSetKW Range(E First, E Last)
    {
        TEnumSetKW s;
        for (auto i = Ord(First); i <= Ord(Last); ++i)
            s.FBits |= std::uint64_t{1} << i;
        return s;
    }

    constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
    constexpr TEnumSetKW& Include(E e) { FBits |= Bit(e); return *this; }
    constexpr TEnumSetKW& Exclude(E e) { FBits &= ~Bit(e); return *this; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr int Count() const { return __builtin_popcountll(FBits); }
    constexpr std::uint64_t Bits() const { return FBits; }
    constexpr std::uint64_t Mask() const { return FBits; }
    static constexpr TEnumSetKW FromMask(std::uint64_t AMask) { return FromBits(AMask); }

    constexpr TEnumSetKW operator|(TEnumSetKW o) const { return FromBits(FBits | o.FBits); }
    constexpr TEnumSetKW operator&(TEnumSetKW o) const { return FromBits(FBits & o.FBits); }
    constexpr TEnumSetKW operator-(TEnumSetKW o) const { return FromBits(FBits & ~o.FBits); }
    constexpr bool operator==(const TEnumSetKW&) const = default;

private:
    static constexpr auto Ord(E e) { return static_cast<std::underlying_type_t<E>>(e); }
    static constexpr std::uint64_t Bit(E e) { return std::uint64_t{1} << Ord(e); }
    static constexpr TEnumSetKW FromBits(std::uint64_t b)
    {
        TEnumSetKW s;
        s.FBits = b;
        return s;
    }

    std::uint64_t FBits = 0;
};
