#pragma once
// Shared by the tests of the native word-array algorithms: plain word vectors in and out
// of GMP's integers.
#include <vector>

#include "test_support.hpp"

namespace karnix::native::testing {

using Words = std::vector<Word>;
using karnix::testing::Mpz;
using karnix::testing::wordsOf;

inline void set(Mpz& z, const Words& w) { mpz_import(z.get(), w.size(), -1, sizeof(Word), 0, 0, w.data()); }

// The words of z, padded with zeros (or cut) to n.
inline Words padded(const Mpz& z, std::size_t n) {
  Words w = wordsOf(z);
  w.resize(n);
  return w;
}

}  // namespace karnix::native::testing
