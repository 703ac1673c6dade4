#pragma once
// Native multiplication and squaring: the schoolbook rows for small operands,
// Karatsuba and three-way Toom-Cook above the thresholds below, and unbalanced operands
// cut into balanced pieces. Results are written into r, which overlaps no operand.
#include <cstddef>

#include "karnix/primitives.hpp"

namespace karnix::native {

using Size = std::size_t;

// Word counts from which the faster methods take over, where bench_native_thresholds
// (each method at the top level, side by side, at sizes around each) saw them cross.
struct MulThresholds {
  static constexpr Size karatsuba = 40;
  static constexpr Size toom3 = 180;
  static constexpr Size sqrKaratsuba = 72;
  static constexpr Size sqrToom3 = 200;
};

// r = a * w + c over n words (r may be a); returns the carry word.
Word mul1(Word* r, const Word* a, Size n, Word w, Word c = 0) noexcept;
// r += a * w over n words; returns the carry word.
Word addMul1(Word* r, const Word* a, Size n, Word w) noexcept;
// The same rows in plain C++, which processors without mulx, adcx and adox run.
Word mul1Portable(Word* r, const Word* a, Size n, Word w, Word c) noexcept;
Word addMul1Portable(Word* r, const Word* a, Size n, Word w, Word c) noexcept;
// r -= a * w over n words; returns the borrow word.
Word subMul1(Word* r, const Word* a, Size n, Word w) noexcept;

// r = a * b by schoolbook rows; na >= nb >= 1, r has na + nb words.
void mulBasecase(Word* r, const Word* a, Size na, const Word* b, Size nb) noexcept;
// r = a * a by schoolbook, each cross product once; r has 2n words.
void sqrBasecase(Word* r, const Word* a, Size n) noexcept;

// One level of each faster method on operands of n words (r has 2n words), the usual
// choice below it; for the tests and the threshold measurements. Karatsuba needs n >= 2,
// Toom-3 n >= 5.
void mulKaratsuba(Word* r, const Word* a, const Word* b, Size n) noexcept;
void sqrKaratsuba(Word* r, const Word* a, Size n) noexcept;
void mulToom3(Word* r, const Word* a, const Word* b, Size n) noexcept;
void sqrToom3(Word* r, const Word* a, Size n) noexcept;

// r = a * b, both of n words; r has 2n words.
void mulN(Word* r, const Word* a, const Word* b, Size n) noexcept;
// r = a * a; r has 2n words.
void sqrN(Word* r, const Word* a, Size n) noexcept;
// r = a * b for any na, nb >= 1; r has na + nb words. Equal operands are squared.
void mulAny(Word* r, const Word* a, Size na, const Word* b, Size nb) noexcept;

}  // namespace karnix::native
