#pragma once
// Modular powers of word arrays, b^e mod m: a left-to-right sliding window over e's bits,
// with Montgomery's reduction for an odd modulus and division for an even one.
#include <cstddef>

#include "karnix/primitives.hpp"

namespace karnix::native {

using Size = std::size_t;

// b^e mod m into r (nm words, nm >= 2, m's top word non-zero); e non-zero, b any size
// (nb may be 0). Returns the result's word count, r's words above it being zero.
// Allocates its working space.
Size powMod(Word* r, const Word* b, Size nb, const Word* e, Size ne, const Word* m, Size nm);

// b^e mod m for a one-word modulus m >= 2; e non-zero.
Word powModWord(const Word* b, Size nb, const Word* e, Size ne, Word m) noexcept;

}  // namespace karnix::native
