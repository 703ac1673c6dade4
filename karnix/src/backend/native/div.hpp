#pragma once
// Native division of word arrays by a normalised divisor (top bit set): Knuth's
// schoolbook method for short quotients or divisors, and above the threshold a
// divide-and-conquer method that splits the quotient in halves, each found from the top
// half of the divisor and corrected with one multiplication.
#include <cstddef>

#include "karnix/primitives.hpp"

namespace karnix::native {

using Size = std::size_t;

// Divisor and quotient word counts from which divide-and-conquer takes over, measured
// with bench_native_thresholds (both methods at sizes around it).
struct DivThresholds {
  static constexpr Size divideAndConquer = 18;
};

// Both divide n (nn words) by d (nd >= 2 words, top bit set), nn >= nd, in place: the
// nn - nd quotient words go to q, the remainder is left in n[0 .. nd), and the words
// above it are spent. Returns the quotient word above q's words (0 or 1).
Word divSchoolbook(Word* q, Word* n, Size nn, const Word* d, Size nd) noexcept;
Word divNormalised(Word* q, Word* n, Size nn, const Word* d, Size nd) noexcept;
// One level of divide-and-conquer whatever nd's size (nd >= 4), the usual choice below:
// n has 2 nd words.
Word divDivideAndConquer(Word* q, Word* n, const Word* d, Size nd) noexcept;

}  // namespace karnix::native
