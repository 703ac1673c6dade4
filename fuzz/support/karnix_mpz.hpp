#pragma once
// GMP's own integers as the reference for karnix: values built from fuzz bytes on both
// sides, and karnix results turned into mpz for comparison.
#include <gmp.h>

#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "karnix/integer.hpp"
#include "karnix/natural.hpp"

namespace fuzz {

class Mpz {
 public:
  Mpz() { mpz_init(z_); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  ~Mpz() { mpz_clear(z_); }
  mpz_ptr get() { return z_; }
  mpz_srcptr get() const { return z_; }
  std::string str() const {
    std::string s(mpz_sizeinbase(z_, 10) + 2, '\0');
    mpz_get_str(s.data(), 10, z_);
    s.resize(std::char_traits<char>::length(s.c_str()));
    return s;
  }

 private:
  mpz_t z_;
};

// The words of |z|, most significant first, as the karnix word-list constructors take them.
inline std::vector<karnix::Word> wordsOf(const Mpz& z) {
  std::vector<karnix::Word> words((mpz_sizeinbase(z.get(), 2) + 63) / 64);
  std::size_t count = 0;
  mpz_export(words.data(), &count, 1, sizeof(karnix::Word), 0, 0, z.get());
  words.resize(count);
  return words;
}

inline void toMpz(const karnix::BigNatRaw& a, bool negative, Mpz& out) {
  mpz_import(out.get(), a.size(), -1, sizeof(karnix::Word), 0, 0, a.data());
  if (negative) mpz_neg(out.get(), out.get());
}

inline void toMpz(const karnix::Integer& x, Mpz& out) {
  auto [negative, magnitude] = karnix::integerToBigNatSignRaw(x);
  toMpz(magnitude, negative, out);
}

inline void toMpz(const karnix::Natural& x, Mpz& out) { toMpz(karnix::naturalToBigNatRaw(x), false, out); }

// An operand of up to maxWords words, with the word patterns that carries and borrows
// stumble on (zero, all ones, one bit) as likely as random words, both as karnix value
// and as mpz.
inline karnix::Integer takeInteger(Input& in, std::size_t maxWords, Mpz& ref) {
  bool negative = in.flag();
  std::vector<karnix::Word> words(in.below(maxWords + 1));  // most significant first
  for (karnix::Word& w : words) {
    switch (in.below(4)) {
      case 0: w = 0; break;
      case 1: w = ~karnix::Word{0}; break;
      case 2: w = karnix::Word{1} << in.below(64); break;
      default: w = in.word();
    }
  }
  mpz_import(ref.get(), words.size(), 1, sizeof(karnix::Word), 0, 0, words.data());
  if (negative) mpz_neg(ref.get(), ref.get());
  return karnix::integerFromWordList(negative, words);
}

// Checks that a karnix result equals GMP's.
inline void checkSame(const karnix::Integer& got, const Mpz& want, std::string_view what) {
  Mpz g;
  toMpz(got, g);
  if (mpz_cmp(g.get(), want.get()) != 0) fail(what, "karnix " + g.str() + ", GMP " + want.str());
  if (!karnix::integerCheck(got)) fail(what, "result not in normal form: " + g.str());
}

}  // namespace fuzz
