/*
 * Checks the arithmetic backend on raw word arrays, with the least significant word first. It
 * covers carries, borrows, negative shifts, division, bit operations, gcds, doubles, modular
 * arithmetic and decimal text. Results are compared with fixed expected words or with GMP's mpz
 * results through the test helpers. Division by normalisation gets its own cases, including ones
 * where the quotient-word estimate is checked to overshoot.
 */
#include "backend.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "karnix/integer.hpp"
#include "test_support.hpp"

namespace karnix::backend {
namespace {

using karnix::testing::words;
using V = std::vector<Word>;
// The all-ones word, the largest value a single word holds.
constexpr Word kMax = std::numeric_limits<Word>::max();

// Copies only the words up to the array's current size, so a trimmed result compares shorter than
// its allocation.
V contents(const MutableWordArray& m) { return {m.words().begin(), m.words().end()}; }

TEST(Backend, CarriesAndBorrows) {
  // kMax plus 1 carries out of the low word, so two words are needed: {0, 1}.
  MutableWordArray r(2);
  bignat_add(r, words({kMax}), words({1}));
  EXPECT_EQ(contents(r), (V{0, 1}));
  MutableWordArray s(2);
  bignat_add(s, words({1}), words({1}));
  // With no carry, the two-word array ends up one word long.
  EXPECT_EQ(contents(s), V{2});

  MutableWordArray d(2);
  // 2^64 minus 1 borrows from the top word and leaves it zero, untrimmed.
  EXPECT_TRUE(bignat_sub(d, words({0, 1}), words({1})));
  EXPECT_EQ(contents(d), (V{kMax, 0}));
  MutableWordArray e(1);
  // A false result reports that the subtrahend was larger, here 1 - 2.
  EXPECT_FALSE(bignat_sub(e, words({1}), words({2})));
  MutableWordArray f(1);
  // An equal subtrahend gives zero and still counts as success.
  EXPECT_TRUE(bignat_sub(f, words({7}), words({7})));

  MutableWordArray m(2);
  // 2^63 times 2 is 2^64, carrying into a second word.
  bignat_mul_word(m, words({Word{1} << 63}), 2);
  EXPECT_EQ(contents(m), (V{0, 1}));
  MutableWordArray n(2);
  bignat_mul_word(n, words({3}), 2);
  EXPECT_EQ(contents(n), V{6});
}

// Each case is the ceiling of in / 2^count, the magnitude of shifting -in right: -5 >> 1 is -3.
TEST(Backend, ShiftRightOfNegative) {
  struct Case {
    V in;
    Word count;
    V out;
  };
  for (const Case& c : {Case{{1}, 1, {1}}, Case{{5}, 1, {3}}, Case{{4}, 1, {2}}, Case{{0, 1}, 64, {1, 0}},
                        Case{{1, 1}, 64, {2, 0}}}) {
    // The result drops one word per whole 64 bits of shift beyond the first bit, so a shift of 64
    // on two words keeps both.
    MutableWordArray r(c.in.size() - (c.count - 1) / 64);
    WordArray a = withNewWordArrayRaw(c.in.size(), [&](MutableWordArray& w) {
      for (std::size_t i = 0; i < c.in.size(); ++i) w[i] = c.in[i];
    });
    bignat_shiftr_neg(r, a, c.count);
    EXPECT_EQ(contents(r), c.out);
  }
}

TEST(Backend, Division) {
  MutableWordArray q(2);
  MutableWordArray r(2);
  // 2^128 over 2^64 + 1: (2^64 + 1)(2^64 - 1) is 2^128 - 1, leaving quotient kMax and remainder 1.
  bignat_quotrem(q, r, words({0, 0, 1}), words({1, 1}));
  EXPECT_EQ(contents(q), (V{kMax, 0}));
  EXPECT_EQ(contents(r), (V{1, 0}));

  MutableWordArray qw(2);
  // 2^64 + 5 halved is 2^63 + 2 with remainder 1.
  EXPECT_EQ(bignat_quotrem_word(qw, words({5, 1}), 2), 1u);
  EXPECT_EQ(contents(qw), (V{(Word{1} << 63) + 2, 0}));
  // An empty dividend is answered without GMP, which needs at least one limb.
  MutableWordArray empty(0);
  EXPECT_EQ(bignat_quotrem_word(empty, WordArray(), 7), 0u);
  bignat_quot_word(empty, WordArray(), 7);
  EXPECT_EQ(empty.size(), 0u);
}

TEST(Backend, BitsAndGcd) {
  MutableWordArray r(3);
  // Only the low word meets a word of the second operand, and 7 with bit 0 cleared is 6.
  bignat_and_not(r, words({7, 8, 9}), words({1}));
  EXPECT_EQ(contents(r), (V{6, 8, 9}));
  MutableWordArray x(3);
  // The result keeps the longer length, with its zero low word not trimmed.
  bignat_xor(x, words({1}), words({1, 2, 3}));
  EXPECT_EQ(contents(x), (V{0, 2, 3}));

  EXPECT_EQ(bignat_gcd_word_word(0, 0), 0u);
  // A zero operand yields the other one, and two zeros give zero.
  EXPECT_EQ(bignat_gcd_word_word(0, 9), 9u);
  EXPECT_EQ(bignat_gcd_word_word(12, 18), 6u);
  MutableWordArray g(2);
  // 6 * 2^64 and 4 * 2^64 share 2 * 2^64.
  bignat_gcd(g, words({0, 6}), words({0, 4}));
  EXPECT_EQ(contents(g), (V{0, 2}));
  // The top words decide first: 1 < 2, though 9 > 1 below.
  EXPECT_LT(bignat_compare(words({9, 1}), words({1, 2})), 0);
}

// The backend name chosen when the library was built must match the one reported at run time.
TEST(Backend, NameOfTheBackendBuilt) { EXPECT_EQ(backendName(), KARNIX_BACKEND_NAME); }

// Copies v into a new array of exactly v.size() words, in the same low-to-high order.
WordArray fromVector(const V& v) {
  return withNewWordArrayRaw(v.size(), [&](MutableWordArray& m) {
    for (std::size_t i = 0; i < v.size(); ++i) m[i] = v[i];
  });
}

// The hard cases of division by normalisation, each checked against GMP's mpz. The
// top-word estimate of a quotient word overshoots when the divisor's lower words are
// large; the cases marked so (whose first quotient word is 0) are checked to overshoot,
// so the correction really runs.
TEST(Backend, DivisionHardCases) {
  // The smallest top word a normalised divisor can have.
  constexpr Word kTop = Word{1} << 63;
  struct Case {
    const char* what;
    V n, d;
    bool overshoots;
  };
  const Case cases[] = {
      {"first word 0, estimate exact", {0, 0, 1}, {1, 1}, false},
      {"estimate two too large", {0, kMax, kTop - 1}, {kMax, kTop}, true},
      {"estimate one too large", {0, 0, kTop}, {kMax, kTop}, true},
      {"first quotient word 1", {kMax, kMax, kTop}, {kMax, kTop}, false},
      {"divisor with the top bit set", {1, 2, 3, kMax}, {5, kMax}, false},
      {"unnormalised divisor", {7, 0, 0, 0, 1}, {3, 0, 1}, false},
      {"equal lengths", {9, 7}, {3, 2}, false},
      {"equal lengths, top bit set", {kMax, kMax}, {1, kTop}, false},
      {"long run of borrows", {0, 0, 0, 0, 0, 1}, {1, 0, 0, 1}, false},
      {"one more word than the divisor", {kMax, kMax, kMax, kMax}, {kMax, kMax, kTop}, false},
      {"estimate too large, unnormalised", {0, 0, Word{1} << 62}, {1, 1}, true},
      {"estimate too large, three-word divisor", {0, kMax, 0, 1}, {kMax, kMax, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WordArray n = fromVector(c.n);
    WordArray d = fromVector(c.d);
    testing::Mpz zn(n), zd(d), zq, zr;
    // Truncating division by GMP gives the reference quotient and remainder.
    mpz_tdiv_qr(zq.get(), zr.get(), zn.get(), zd.get());
    if (c.overshoots) {
      // The quotient word just below the window's top, estimated from the top words.
      std::size_t k = c.d.size();
      // Shifting by this many bits moves the divisor's top bit into bit 63.
      unsigned s = static_cast<unsigned>(std::countl_zero(c.d.back()));
      testing::Mpz shifted, top;
      mpz_mul_2exp(shifted.get(), zn.get(), s);
      // For {0, 0, kTop} over {kMax, kTop}, s is 0 and the shifted dividend has three words, so j
      // is 0.
      std::size_t j = mpz_size(shifted.get()) - k - 1;
      Word xt = mpz_getlimbn(shifted.get(), static_cast<mp_size_t>(k + j));
      Word xs = mpz_getlimbn(shifted.get(), static_cast<mp_size_t>(k + j - 1));
      // The s != 0 test avoids a 64-bit shift when the divisor is already normalised.
      Word dt = (c.d[k - 1] << s) | (s != 0 ? c.d[k - 2] >> (64 - s) : 0);
      // When the top words already meet, a two-word quotient would not fit in a word, so the
      // estimate is capped at kMax. In the traced case xt equals dt, so the estimate is kMax,
      // while the true word is kMax - 1.
      Word estimate = xt >= dt ? kMax : quotRemWord3Raw({xt, xs}, dt).quot.lo;
      EXPECT_GT(estimate, mpz_getlimbn(zq.get(), static_cast<mp_size_t>(j)));
    }
    // The combined and the separate quotient and remainder calls must all agree with GMP.
    auto [q, r] = bigNatQuotRemRaw(n, d);
    EXPECT_EQ(testing::wordsOf(q), testing::wordsOf(zq));
    EXPECT_EQ(testing::wordsOf(r), testing::wordsOf(zr));
    EXPECT_EQ(testing::wordsOf(bigNatQuot(n, d)), testing::wordsOf(zq));
    EXPECT_EQ(testing::wordsOf(bigNatRem(n, d)), testing::wordsOf(zr));
  }
  // Divisors whose top word is just at or above 2^63 over runs of all-ones words make the
  // estimate overshoot often; the dividends mix the same words.
  std::mt19937_64 gen(7);
  auto pick = [&] {
    constexpr Word kShapes[] = {0, 1, kMax, kMax - 1, kTop, kTop - 1, kTop + 1};
    // A third of the words are random. The rest are values at the borders of borrows and
    // normalisation.
    return gen() % 3 == 0 ? gen() : kShapes[gen() % 7];
  };
  for (int round = 0; round < 300; ++round) {
    // The divisor has 2 to 5 words, and the dividend has as many or up to 4 more.
    V dv(2 + gen() % 4), nv(dv.size() + gen() % 5);
    for (Word& w : dv) w = pick();
    for (Word& w : nv) w = pick();
    // The divisor's top word is either normalised already or 1 to 4, which needs a shift of at
    // least 61 bits.
    dv.back() = gen() % 2 == 0 ? kTop + gen() % 3 : 1 + gen() % 4;
    // A nonzero top word keeps the dividend at its chosen length.
    nv.back() |= 1;
    WordArray n = fromVector(nv);
    WordArray d = fromVector(dv);
    testing::Mpz zn(n), zd(d), zq, zr;
    mpz_tdiv_qr(zq.get(), zr.get(), zn.get(), zd.get());
    auto [q, r] = bigNatQuotRemRaw(n, d);
    // ASSERT ends the loop at the first mismatch and reports its round.
    ASSERT_EQ(testing::wordsOf(q), testing::wordsOf(zq)) << round;
    ASSERT_EQ(testing::wordsOf(r), testing::wordsOf(zr)) << round;
  }

  // A dividend shorter than the divisor is the remainder itself.
  WordArray shorter = fromVector({5, 1});
  auto [q, r] = bigNatQuotRemRaw(shorter, fromVector({0, 0, 1}));
  EXPECT_TRUE(q.empty());
  // The remainder shares the dividend's array rather than a copy.
  EXPECT_TRUE(r.sameArray(shorter));
}

TEST(Backend, WordDivisionByEveryShapeOfDivisor) {
  for (Word w : {Word{2}, Word{3}, Word{10}, kMax, Word{1} << 63, (Word{1} << 63) + 1, Word{1} << 32}) {
    WordArray n = fromVector({kMax, 12345, kMax, 1});
    testing::Mpz zn(n), zq;
    Word rem = mpz_tdiv_q_ui(zq.get(), zn.get(), w);
    // Sized for the full quotient length; the trim below removes the zero top words before
    // comparing.
    MutableWordArray q(4);
    EXPECT_EQ(bignat_quotrem_word(q, n, w), rem) << w;
    mwaTrimZeroesRaw(q);
    EXPECT_EQ(contents(q), testing::wordsOf(zq)) << w;
    EXPECT_EQ(bignat_rem_word(n, w), rem) << w;
  }
}

TEST(Backend, DoubleOfSeveralWords) {
  // 3 times 2^-1.
  EXPECT_EQ(bignat_encode_double(words({3}), -1), 1.5);
  // The native sum loses the low 1 in the addition; GMP truncates it away.
  EXPECT_EQ(bignat_encode_double(words({1, 1}), 0), 18446744073709551616.0);
  // Far exponents saturate instead of wrapping.
  EXPECT_EQ(bignat_encode_double(words({1, 1}), std::numeric_limits<Int>::max()),
            std::numeric_limits<double>::infinity());
  // The smallest exponent underflows to 0.0.
  EXPECT_EQ(bignat_encode_double(words({1, 1}), std::numeric_limits<Int>::min()), 0.0);
}

TEST(Backend, ModularPowersAndInverses) {
  EXPECT_EQ(bignat_powmod_words(4, 13, 497), 445u);
  testing::Mpz base(fromVector({kMax, 3})), modulus(Word{1000003}), power;
  mpz_powm_ui(power.get(), base.get(), kMax, modulus.get());
  EXPECT_EQ(bignat_powmod_word(words({kMax, 3}), words({kMax}), 1000003), mpz_get_ui(power.get()));
  // 3 * 5 = 15, which is 1 mod 7.
  EXPECT_EQ(integer_recip_mod(integerFromWordRaw(3), NS(7)), NS(5));
  // -3 is 4 mod 7, and 4 * 2 = 8, which is 1 mod 7.
  EXPECT_EQ(integer_recip_mod(integerFromIntRaw(-3), NS(7)), NS(2));
  // 2 and 4 share a factor of 2, so no inverse exists.
  EXPECT_EQ(integer_recip_mod(integerFromWordRaw(2), NS(4)), std::nullopt);
  // (-2)^3 = -8, and the answer is given as the nonnegative residue 2 mod 5.
  EXPECT_EQ(integer_powmod(integerFromIntRaw(-2), NS(3), NS(5)), NS(2));
}

TEST(Backend, ExtendedGcd) {
  struct Case {
    Int a, b, g, s, t;
  };
  // The cofactors are the native backend's; GMP may choose others with the same gcd.
  for (Case c : {Case{240, 46, 2, -9, 47}, Case{-4, 6, 2, 1, 1}, Case{0, 5, 5, 0, 1}, Case{-3, 0, 3, -1, 0}}) {
    Integer a = integerFromIntRaw(c.a);
    Integer b = integerFromIntRaw(c.b);
    if (integerIsZero(a) || integerIsZero(b)) {
      // Cases with a zero operand run only on the native backend.
      if (backendName() != "native") continue;  // the callers settle zero operands first
    }
    auto [g, s, t] = integer_gcde(a, b);
    EXPECT_EQ(g, integerFromIntRaw(c.g)) << c.a << " " << c.b;
    // The identity s * a + t * b = g is checked on every backend, whatever cofactors it picks.
    EXPECT_EQ(integerAdd(integerMul(s, a), integerMul(t, b)), g) << c.a << " " << c.b;
    if (backendName() == "native") {
      EXPECT_EQ(s, integerFromIntRaw(c.s)) << c.a << " " << c.b;
      EXPECT_EQ(t, integerFromIntRaw(c.t)) << c.a << " " << c.b;
    }
  }
}

// Around the 19-digit chunks in which the native backend writes.
TEST(Backend, DecimalText) {
  for (const char* digits : {"1", "18446744073709551616", "10000000000000000000", "9999999999999999999",
                             "340282366920938463463374607431768211455",
                             "100000000000000000000000000000000000000000000000000000000001",
                             "100000000000000000000000000000000000000"}) {
    testing::Mpz z;
    mpz_set_str(z.get(), digits, 10);
    V low = testing::wordsOf(z);
    // wordsOf gives the low word first, so the list is reversed before bigNatFromWordList.
    EXPECT_EQ(bignat_to_decimal(bigNatFromWordList(V(low.rbegin(), low.rend()))), digits);
  }
}

}  // namespace
}  // namespace karnix::backend
