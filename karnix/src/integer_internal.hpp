#pragma once
// Constants and helpers shared by the Integer sources.
#include <limits>

#include "karnix/integer.hpp"

namespace karnix::detail {

inline constexpr Word kTopBit = Word{1} << 63;
inline constexpr Int kMinInt = std::numeric_limits<Int>::min();

const Integer& integerMinusOne() noexcept;
// The shared magnitudes 2^63 (one word) and 2^64 (two words).
const BigNatRaw& magnitudeTwoTo63() noexcept;
const BigNatRaw& magnitudeTwoTo64() noexcept;
// |x| as a Natural, sharing the magnitude.
Natural absAsNatural(const Integer& x);

}  // namespace karnix::detail
