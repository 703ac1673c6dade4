#pragma once
// Numbers of at most two words read as one 128-bit machine number. Their sums,
// differences, products and quotients that stay below 2^128 are computed in machine
// arithmetic and kept in the value's inline words, with no heap block at all.
#include <optional>

#include "karnix/integer.hpp"
#include "karnix/natural.hpp"

namespace karnix::detail {

inline std::optional<UInt128> wideOf(const BigNatRaw& m) noexcept {
  switch (m.size()) {
    case 0:
      return UInt128{0};
    case 1:
      return UInt128{m[0]};
    case 2:
      return (static_cast<UInt128>(m[1]) << 64) | m[0];
    default:
      return std::nullopt;
  }
}

inline std::optional<UInt128> wideOf(const Natural& x) noexcept {
  if (x.isNS()) return UInt128{x.word()};
  return wideOf(x.bigNat());
}

inline Natural naturalFromWide(UInt128 v) {
  return naturalFromWord2Raw(static_cast<Word>(v >> 64), static_cast<Word>(v));
}

struct SignedWide {
  bool negative;
  UInt128 magnitude;
};

inline std::optional<SignedWide> wideOf(const Integer& x) noexcept {
  if (x.isIS()) return SignedWide{x.small() < 0, wordFromAbsIntRaw(x.small())};
  auto m = wideOf(x.magnitude());
  if (!m) return std::nullopt;
  return SignedWide{x.isIN(), *m};
}

// The normalised Integer of a sign and magnitude below 2^128.
[[gnu::always_inline]] inline Integer integerFromWide(SignedWide v) {
  auto high = static_cast<Word>(v.magnitude >> 64), low = static_cast<Word>(v.magnitude);
  if (high == 0) return integerFromWordSignRaw(v.negative, low);
  BigNatRaw m = wordArrayFromWord2Raw(high, low);
  return v.negative ? IN(std::move(m)) : IP(std::move(m));
}

// a + b, absent when the magnitude reaches 2^128.
inline std::optional<SignedWide> wideSum(SignedWide a, SignedWide b) noexcept {
  if (a.negative == b.negative) {
    UInt128 s;
    if (__builtin_add_overflow(a.magnitude, b.magnitude, &s)) return std::nullopt;
    return SignedWide{a.negative, s};
  }
  if (a.magnitude >= b.magnitude) return SignedWide{a.negative, a.magnitude - b.magnitude};
  return SignedWide{b.negative, b.magnitude - a.magnitude};
}

// a * b, absent when the magnitude reaches 2^128.
inline std::optional<SignedWide> wideProduct(SignedWide a, SignedWide b) noexcept {
  UInt128 p;
  if (__builtin_mul_overflow(a.magnitude, b.magnitude, &p)) return std::nullopt;
  return SignedWide{a.negative != b.negative, p};
}

}  // namespace karnix::detail
