#pragma once
// The native backend's algorithms over raw word arrays, least significant word first.
// Every loop walks word indexes, and the caller passes every result and scratch array at
// its full size; the faster products and divisions of large operands take further
// scratch space of their own (on the stack while it is small).
#include <cstddef>
#include <memory>

#include "karnix/primitives.hpp"

namespace karnix::native {

using Size = std::size_t;

// -1, 0 or 1 as a < b, a = b, a > b; both have n words.
Int compare(const Word* a, const Word* b, Size n) noexcept;

// r = a + b with na >= nb; r has na words and may be a itself. Returns the carry out
// of the top word.
Word add(Word* r, const Word* a, Size na, const Word* b, Size nb) noexcept;
// r = a - b with na >= nb; r has na words and may be a itself. Returns the borrow out
// of the top word: 1 when a < b.
Word sub(Word* r, const Word* a, Size na, const Word* b, Size nb) noexcept;
// r = a * w + c over na words (r may be a); returns the carry word.
Word mulAddWord(Word* r, const Word* a, Size na, Word w, Word c = 0) noexcept;
// r = a * b; r has na + nb words and overlaps neither operand (native/mul.hpp).
void mul(Word* r, const Word* a, Size na, const Word* b, Size nb) noexcept;

// r = a shifted left by 0 < bits < 64 over n words; returns the bits shifted out.
Word shiftLeftBits(Word* r, const Word* a, Size n, unsigned bits) noexcept;
// r = a shifted right by 0 < bits < 64 over n words (r may be a).
void shiftRightBits(Word* r, const Word* a, Size n, unsigned bits) noexcept;

// The remainder of n by w, and the quotient into q unless q is null (q may be n).
// w must not be 0; a zero-word n gives 0.
Word divRemWord(Word* q, const Word* n, Size nn, Word w) noexcept;

// Words of scratch that divRem needs.
constexpr Size divRemScratchWords(Size nn, Size nd) noexcept { return (nn + 1) + nd + (nn - nd + 1); }
// Truncating division by normalisation (native/div.hpp), nn >= nd >= 2, d's top word non-zero. Writes the
// nn - nd + 1 quotient words into q and the nd remainder words into r; either may be
// null, and r may be n.
void divRem(Word* q, Word* r, const Word* n, Size nn, const Word* d, Size nd, Word* scratch) noexcept;

// Euclid's algorithm on single words; a zero argument gives the other one.
Word gcdWord(Word x, Word y) noexcept;
constexpr Size gcdScratchWords(Size na, Size nb) noexcept { return 4 * (na + 1) + divRemScratchWords(na, nb); }
// gcd(a, b) into r (nb words) for a >= b > 0 and na >= nb >= 2; returns its word count.
// Euclid's algorithm, with runs of steps whose quotients the leading bits decide taken
// at once (Lehmer): the pairs (u, v) are those of the plain algorithm.
Size gcd(Word* r, const Word* a, Size na, const Word* b, Size nb, Word* scratch) noexcept;

// a * 2^e as a double, summed from the least significant word up, each step rounded
// to the nearest double.
double encodeDouble(const Word* a, Size na, Int e) noexcept;

// Scratch words: on the stack when few, else on the heap. Contents are unset.
class ScratchWords {
 public:
  explicit ScratchWords(Size n) : heap_(n > kInline ? std::make_unique_for_overwrite<Word[]>(n) : nullptr) {}
  Word* data() noexcept { return heap_ != nullptr ? heap_.get() : inline_; }

 private:
  static constexpr Size kInline = 256;
  Word inline_[kInline];
  std::unique_ptr<Word[]> heap_;
};

}  // namespace karnix::native
