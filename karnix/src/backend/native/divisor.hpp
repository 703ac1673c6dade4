#pragma once
// Division of two words by one normalised word through a reciprocal computed once, so
// that loops dividing by the same word multiply instead of dividing.
#include "karnix/primitives.hpp"

namespace karnix::native {

class Divisor {
 public:
  // normalised has its top bit set.
  explicit Divisor(Word normalised) noexcept
      : d_(normalised),
        v_(static_cast<Word>(((static_cast<detail::UInt128>(~normalised) << 64) | ~Word{0}) / normalised)) {}
  Word d() const noexcept { return d_; }
  // (hi * 2^64 + lo) / d with hi < d; the remainder replaces hi. The quotient and
  // remainder are exactly those of the plain division.
  Word divide(Word& hi, Word lo) const noexcept {
    detail::UInt128 q = static_cast<detail::UInt128>(v_) * hi + ((static_cast<detail::UInt128>(hi) << 64) | lo);
    Word q1 = static_cast<Word>(q >> 64) + 1;
    Word q0 = static_cast<Word>(q);
    Word r = lo - q1 * d_;
    if (r > q0) {
      --q1;
      r += d_;
    }
    if (r >= d_) {
      ++q1;
      r -= d_;
    }
    hi = r;
    return q1;
  }

 private:
  Word d_;
  Word v_;
};

}  // namespace karnix::native
