#pragma once
// Decimal text of magnitudes, divide and conquer over the powers 10^(19 * 2^k): the
// halves of a number are converted apart, so the cost follows that of multiplication
// and division instead of growing with the square of the length.
#include <string>
#include <string_view>

#include "karnix/bignat.hpp"

namespace karnix::native {

// The decimal digits of a non-zero a, most significant first, no leading zeros.
std::string decimalOfMagnitude(const BigNatRaw& a);
// The magnitude of a non-empty run of the characters '0' to '9' (leading zeros allowed).
BigNatRaw magnitudeOfDecimal(std::string_view digits);

// Below these sizes the conversions work word by word (quadratic, but cheapest there).
inline constexpr std::size_t kDecimalBaseWords = 16;

}  // namespace karnix::native
