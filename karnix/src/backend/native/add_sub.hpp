#pragma once
// Word-array addition and subtraction with the carry or borrow passed along: the
// building blocks of every other native algorithm. On x86-64 the chains run as
// add-with-carry instructions; elsewhere they are plain C++.
#include <cstddef>

#include "karnix/primitives.hpp"

namespace karnix::native {

using Size = std::size_t;

// r = a + b + carry over n words (carry 0 or 1); returns the carry out. r may be a or b.
Word addN(Word* r, const Word* a, const Word* b, Size n, Word carry = 0) noexcept;
// r = a - b - borrow over n words (borrow 0 or 1); returns the borrow out. r may be a or b.
Word subN(Word* r, const Word* a, const Word* b, Size n, Word borrow = 0) noexcept;

// r = a + w over n words (r may be a); returns the carry out.
Word addWord(Word* r, const Word* a, Size n, Word w) noexcept;
// r = a - w over n words (r may be a); returns the borrow out.
Word subWord(Word* r, const Word* a, Size n, Word w) noexcept;

// a += b where a has na >= nb words; returns the carry out of a's top word.
inline Word addInto(Word* a, Size na, const Word* b, Size nb) noexcept {
  Word c = addN(a, a, b, nb);
  return c != 0 ? addWord(a + nb, a + nb, na - nb, c) : 0;
}
// a -= b where a has na >= nb words; returns the borrow out of a's top word.
inline Word subFrom(Word* a, Size na, const Word* b, Size nb) noexcept {
  Word c = subN(a, a, b, nb);
  return c != 0 ? subWord(a + nb, a + nb, na - nb, c) : 0;
}

// |a - b| over n words into r; true when a < b (the difference is then b - a).
bool absDiff(Word* r, const Word* a, const Word* b, Size n) noexcept;

}  // namespace karnix::native
