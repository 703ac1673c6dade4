// Native modular powers against mpz_powm: odd moduli (Montgomery's reduction) and even
// ones (division), exponents whose lengths change the window width, and bases at or
// above the modulus.
#include "backend/native/powmod.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "backend/native/mul.hpp"
#include "native_test_support.hpp"

namespace karnix::native {
namespace {

using namespace karnix::native::testing;

// Makes n random words and forces a nonzero top word, so the value has exactly n significant
// words; n must be at least one, since back() is read.
Words randomWords(Size n, std::mt19937_64& gen) {
  Words w(n);
  for (Word& x : w) x = gen();
  if (w.back() == 0) w.back() = 1;
  return w;
}

// An exponent of exactly `bits` bits.
Words exponent(Size bits, std::mt19937_64& gen) {
  // (bits + 63) / 64 rounds up to whole words; 65 bits gives two words and 64 bits gives one.
  Words e = randomWords((bits + 63) / 64, gen);
  // top is where the highest bit sits inside the last word: 65 bits gives 0, 64 bits gives 63.
  Size top = (bits - 1) % 64;
  // Clears every bit above top and sets bit top, so the exponent has exactly the requested length;
  // for 65 bits the last word becomes 1 and the value is 2^64 plus a random low word.
  e.back() = (e.back() & ((Word{1} << top) - 1)) | (Word{1} << top);
  return e;
}

enum class Base { Random, MultipleOfModulus, ModulusMinusOne };

Words base(const Words& m, Base kind, std::mt19937_64& gen) {
  Mpz b, zm;
  set(zm, m);
  // Three more words than the modulus with a nonzero top word, so a random base is always above
  // the modulus and must be reduced first.
  if (kind == Base::Random) return randomWords(m.size() + 3, gen);
  if (kind == Base::MultipleOfModulus) {
    // A multiple of the modulus, so the expected power is zero for any exponent.
    mpz_mul_ui(b.get(), zm.get(), 12345);
  } else {
    mpz_sub_ui(b.get(), zm.get(), 1);
  }
  return wordsOf(b);
}

TEST(NativePowMod, OddAndEvenModuliAcrossWindowWidths) {
  std::mt19937_64 gen(31);
  for (Size nm : {Size{2}, Size{5}, MulThresholds::sqrKaratsuba + 1}) {
    for (bool odd : {true, false}) {
      Words m = randomWords(nm, gen);
      // An odd modulus has its low bit set; an even one has its low three bits cleared, so it is a
      // multiple of 8.
      m[0] = odd ? m[0] | 1 : m[0] & ~Word{7};
      for (Size bits : {1, 2, 7, 8, 25, 26, 81, 82, 241, 242, 673, 674, 1793, 1794, 2100}) {
        if (nm > 5 && bits % 2 == 0) continue;  // the large modulus: one of each pair is enough
        for (Base kind : {Base::Random, Base::MultipleOfModulus, Base::ModulusMinusOne}) {
          // The output starts as all-ones words, so a word that powMod leaves unwritten shows up
          // as a mismatch.
          Words b = base(m, kind, gen), e = exponent(bits, gen), r(nm, ~Word{0});
          Size size = powMod(r.data(), b.data(), b.size(), e.data(), e.size(), m.data(), nm);
          Mpz zb, ze, zm, want;
          set(zb, b);
          set(ze, e);
          set(zm, m);
          mpz_powm(want.get(), zb.get(), ze.get(), zm.get());
          Words expected = wordsOf(want);
          // The returned size must equal the word count wordsOf gives for GMP's result.
          EXPECT_EQ(size, expected.size());
          // Padding the expected value with zeros to nm words checks the words above the returned
          // size as well.
          expected.resize(nm);
          EXPECT_EQ(r, expected) << nm << " words, " << (odd ? "odd" : "even") << ", " << bits << " bits, base "
                                 << static_cast<int>(kind);
        }
      }
    }
  }
}

TEST(NativePowMod, OneWordModuli) {
  std::mt19937_64 gen(32);
  for (Word m : {Word{2}, Word{3}, Word{497}, Word{1} << 63, ~Word{0}, ~Word{0} - 58}) {
    for (Size bits : {1, 64, 65, 300}) {
      Words b = randomWords(3, gen), e = exponent(bits, gen);
      Mpz zb, ze, zm, want;
      set(zb, b);
      set(ze, e);
      mpz_set_ui(zm.get(), m);
      mpz_powm(want.get(), zb.get(), ze.get(), zm.get());
      EXPECT_EQ(powModWord(b.data(), b.size(), e.data(), e.size(), m), mpz_get_ui(want.get())) << m << ", " << bits;
    }
  }
  Word four = 4, thirteen = 13;
  // A fixed value: 4^13 = 67108864 = 497 * 135027 + 445.
  EXPECT_EQ(powModWord(&four, 1, &thirteen, 1, 497), 445u);
}

}  // namespace
}  // namespace karnix::native
