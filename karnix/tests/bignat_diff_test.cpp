// Magnitude operations against GMP's own mpz results over random magnitudes of 0 to
// 300 words (seeded, so every run checks the same values).
#include <gtest/gtest.h>

#include <cmath>

#include "karnix/bignat.hpp"
#include "platform/arith_error.hpp"
#include "test_support.hpp"

namespace karnix {
namespace {

using testing::Mpz;
using testing::RandomNats;
using testing::wordsOf;

// 300 words is 19200 bits, the largest random magnitude drawn.
constexpr std::size_t kMaxWords = 300;
constexpr int kRounds = 120;

// The result must be in normal form and equal to GMP's.
void expectSame(const BigNatRaw& got, const Mpz& want, const char* what) {
  // A result can equal GMP's words and still fail this normal-form check.
  EXPECT_TRUE(bigNatCheckRaw(got)) << what << ": not in normal form";
  EXPECT_EQ(wordsOf(got), wordsOf(want)) << what;
}

// floor(log_b a) by powers of b, from an estimate.
Word refLogBase(const Mpz& a, const Mpz& b) {
  // Zero has no logarithm, and the tests expect 0 for it.
  if (mpz_sgn(a.get()) == 0) return 0;
  long ea = 0;
  long eb = 0;
  // Each mantissa is in [0.5, 1), so log2 of a is about log2(ma) + ea.
  double ma = mpz_get_d_2exp(&ea, a.get());
  double mb = mpz_get_d_2exp(&eb, b.get());
  // The floating estimate can be off by one either way, so it is clamped at 0 and corrected below.
  auto e = static_cast<unsigned long>(std::max(0.0, std::floor((std::log2(ma) + static_cast<double>(ea)) /
                                                              (std::log2(mb) + static_cast<double>(eb)))));
  Mpz p;
  for (;;) {
    mpz_pow_ui(p.get(), b.get(), e);
    // Steps down while b^e is above a.
    if (mpz_cmp(p.get(), a.get()) > 0) {
      --e;
      continue;
    }
    mpz_mul(p.get(), p.get(), b.get());
    // Steps up while b^(e + 1) still fits. For a = 100 and b = 10 starting at 1: 10 and then 100
    // fit, so e becomes 2, and 1000 does not, so the function returns 2.
    if (mpz_cmp(p.get(), a.get()) <= 0) {
      ++e;
      continue;
    }
    return e;
  }
}

class BigNatDiff : public ::testing::Test {
 protected:
  // A fixed seed makes every run draw the same magnitudes.
  RandomNats rnd{20261214};
};

TEST_F(BigNatDiff, AdditionSubtractionMultiplication) {
  for (int i = 0; i < kRounds; ++i) {
    BigNatRaw a = rnd.next(kMaxWords);
    BigNatRaw b = rnd.next(kMaxWords);
    Word w = rnd.word();
    Mpz za(a), zb(b), want;

    mpz_add(want.get(), za.get(), zb.get());
    expectSame(bigNatAdd(a, b), want, "add");
    mpz_add_ui(want.get(), za.get(), w);
    expectSame(bigNatAddWordRaw(a, w), want, "add word");

    mpz_mul(want.get(), za.get(), zb.get());
    expectSame(bigNatMul(a, b), want, "mul");
    mpz_mul_ui(want.get(), za.get(), w);
    expectSame(bigNatMulWordRaw(a, w), want, "mul word");
    mpz_mul(want.get(), za.get(), za.get());
    expectSame(bigNatSqr(a), want, "sqr");

    // The three policies: absent result, underflow, and no check for a >= w.
    mpz_sub(want.get(), za.get(), zb.get());
    // bigNatSub returns no value when b > a, while the unsafe form throws Underflow instead.
    auto diff = bigNatSub(a, b);
    if (mpz_sgn(want.get()) < 0) {
      EXPECT_FALSE(diff);
      EXPECT_THROW(bigNatSubUnsafe(a, b), platform::Underflow);
    } else {
      ASSERT_TRUE(diff);
      expectSame(*diff, want, "sub");
      expectSame(bigNatSubUnsafe(a, b), want, "sub unsafe");
    }
    mpz_sub_ui(want.get(), za.get(), w);
    auto diffWord = bigNatSubWordRaw(a, w);
    if (mpz_sgn(want.get()) < 0) {
      EXPECT_FALSE(diffWord);
    } else {
      ASSERT_TRUE(diffWord);
      expectSame(*diffWord, want, "sub word");
      // The unsafe word subtraction is tried only where the difference is nonnegative.
      expectSame(bigNatSubWordUnsafeRaw(a, w), want, "sub word unsafe");
    }
  }
}

TEST_F(BigNatDiff, Division) {
  for (int i = 0; i < kRounds; ++i) {
    BigNatRaw n = rnd.next(kMaxWords);
    // The divisor may be one word longer than the dividend, giving a zero quotient with the
    // remainder equal to the dividend.
    BigNatRaw d = rnd.next(1 + n.size());
    Word w = rnd.word();
    Mpz zn(n), zd(d), q, r;
    // A zero divisor is skipped, because both sides would divide by zero.
    if (!d.empty()) {
      mpz_tdiv_qr(q.get(), r.get(), zn.get(), zd.get());
      auto [gotQ, gotR] = bigNatQuotRemRaw(n, d);
      expectSame(gotQ, q, "quotRem q");
      expectSame(gotR, r, "quotRem r");
      expectSame(bigNatQuot(n, d), q, "quot");
      expectSame(bigNatRem(n, d), r, "rem");
    }
    if (w != 0) {
      Word rem = mpz_tdiv_q_ui(q.get(), zn.get(), w);
      auto [gotQ, gotR] = bigNatQuotRemWordRaw(n, w);
      expectSame(gotQ, q, "quotRem word q");
      EXPECT_EQ(gotR, rem);
      expectSame(bigNatQuotWordRaw(n, w), q, "quot word");
      EXPECT_EQ(bigNatRemWordRaw(n, w), rem);
    }
  }
}

// Quotients of one word, which can be settled from the top bits: n = q * d + r with
// remainders at both ends of their range and divisors whose top bits are all ones.
TEST_F(BigNatDiff, QuotientsOfOneWord) {
  auto magnitudeOf = [](const Mpz& z) {
    std::size_t n = mpz_size(z.get());
    return withNewWordArrayRaw(n, [&](MutableWordArray& m) {
      // Least significant word first (order -1) in native byte order. Zero has no words to export.
      if (n > 0) mpz_export(m.data(), nullptr, -1, sizeof(Word), 0, 0, z.get());
    });
  };
  for (int i = 0; i < 4 * kRounds; ++i) {
    BigNatRaw d = rnd.next(12);
    // Short divisors are replaced by a two-word divisor built from an all-ones word and a random
    // word.
    if (d.size() < 2) d = bigNatFromWord2Raw(~Word{0}, rnd.word());
    // A full random quotient word one time in three, otherwise below 16.
    Word q = i % 3 == 0 ? rnd.word() : rnd.word() % 16;
    Mpz zd(d), zq(q), zr, zn, want;
    // The remainder is d - 1, zero, or a random value reduced mod d, so n = q * d + r covers both
    // ends of its range.
    switch (i % 4) {
      case 0:
        mpz_sub_ui(zr.get(), zd.get(), 1);  // the largest remainder
        break;
      case 1:
        break;  // no remainder
      default:
        mpz_tdiv_r(zr.get(), Mpz(rnd.next(d.size())).get(), zd.get());
    }
    mpz_mul(zn.get(), zq.get(), zd.get());
    mpz_add(zn.get(), zn.get(), zr.get());
    BigNatRaw n = magnitudeOf(zn);
    mpz_tdiv_q(want.get(), zn.get(), zd.get());
    expectSame(bigNatQuot(n, d), want, "quot");
  }
}

TEST_F(BigNatDiff, GcdLcmPowMod) {
  for (int i = 0; i < kRounds; ++i) {
    // A shared factor makes the gcd non-trivial.
    BigNatRaw f = rnd.next(20);
    BigNatRaw a = bigNatMul(rnd.next(kMaxWords / 2), f);
    BigNatRaw b = bigNatMul(rnd.next(kMaxWords / 2), f);
    Word w = rnd.word();
    Mpz za(a), zb(b), want;
    mpz_gcd(want.get(), za.get(), zb.get());
    expectSame(bigNatGcd(a, b), want, "gcd");
    mpz_lcm(want.get(), za.get(), zb.get());
    expectSame(bigNatLcm(a, b), want, "lcm");
    mpz_lcm_ui(want.get(), za.get(), w);
    expectSame(bigNatLcmWordRaw(a, w), want, "lcm word");
    // Zero operands are skipped. mpz_gcd_ui with a null result pointer only returns the gcd as a
    // word.
    if (!a.empty() && w != 0) {
      EXPECT_EQ(bigNatGcdWordRaw(a, w), mpz_gcd_ui(nullptr, za.get(), w));
    }
  }
  for (int i = 0; i < kRounds / 4; ++i) {
    BigNatRaw b = rnd.next(kMaxWords);
    // Exponents of up to 4 words keep the modular powers short to compute.
    BigNatRaw e = rnd.next(4);
    BigNatRaw m = rnd.next(kMaxWords);
    Word mw = rnd.word();
    Mpz zb(b), ze(e), zm(m), want;
    // A zero modulus is skipped.
    if (!m.empty()) {
      mpz_powm(want.get(), zb.get(), ze.get(), zm.get());
      expectSame(bigNatPowMod(b, e, m), want, "powmod");
    }
    if (mw != 0) {
      Mpz zmw(mw);
      mpz_powm(want.get(), zb.get(), ze.get(), zmw.get());
      EXPECT_EQ(bigNatPowModWordRaw(b, e, mw), mpz_get_ui(want.get()));
    }
  }
}

TEST_F(BigNatDiff, BitwiseAndShifts) {
  for (int i = 0; i < kRounds; ++i) {
    BigNatRaw a = rnd.next(kMaxWords);
    BigNatRaw b = rnd.next(kMaxWords);
    Word w = rnd.word();
    // Shift counts reach two words past the largest magnitude, so right shifts can clear every
    // word.
    Word n = rnd.engine()() % (64 * (kMaxWords + 2));
    Mpz za(a), zb(b), zw(w), want, tmp;

    mpz_and(want.get(), za.get(), zb.get());
    expectSame(bigNatAnd(a, b), want, "and");
    mpz_ior(want.get(), za.get(), zb.get());
    expectSame(bigNatOr(a, b), want, "or");
    mpz_xor(want.get(), za.get(), zb.get());
    expectSame(bigNatXor(a, b), want, "xor");
    mpz_com(tmp.get(), zb.get());
    mpz_and(want.get(), za.get(), tmp.get());
    expectSame(bigNatAndNot(a, b), want, "and not");

    mpz_and(want.get(), za.get(), zw.get());
    expectSame(bigNatAndWordRaw(a, w), want, "and word");
    mpz_ior(want.get(), za.get(), zw.get());
    expectSame(bigNatOrWordRaw(a, w), want, "or word");
    mpz_xor(want.get(), za.get(), zw.get());
    expectSame(bigNatXorWordRaw(a, w), want, "xor word");
    mpz_com(tmp.get(), zw.get());
    mpz_and(want.get(), za.get(), tmp.get());
    expectSame(bigNatAndNotWordRaw(a, w), want, "and not word");
    // A high bit in w makes a negative Int, which mpz sign-extends with infinitely many ones, so
    // the and keeps a's upper words.
    mpz_set_si(tmp.get(), static_cast<Int>(w));
    mpz_and(want.get(), za.get(), tmp.get());
    expectSame(bigNatAndIntRaw(a, static_cast<Int>(w)), want, "and int");

    mpz_mul_2exp(want.get(), za.get(), n);
    expectSame(bigNatShiftLRaw(a, n), want, "shift left");
    // Floor division by 2^n matches a plain right shift of a magnitude.
    mpz_fdiv_q_2exp(want.get(), za.get(), n);
    expectSame(bigNatShiftRRaw(a, n), want, "shift right");
    mpz_cdiv_q_2exp(want.get(), za.get(), n);
    // The ceiling rounds a nonzero a up to 1, but bigNatShiftRNegRaw is expected to give zero once
    // n covers all of a's words. With a = {1} and n = 64, GMP gives 1 and the expected value
    // becomes 0.
    if (n / 64 >= a.size()) mpz_set_ui(want.get(), 0);  // a count of all the words gives zero
    expectSame(bigNatShiftRNegRaw(a, n), want, "shift right negative");
  }
}

TEST_F(BigNatDiff, SingleBitsAndCounts) {
  for (int i = 0; i < kRounds; ++i) {
    BigNatRaw a = rnd.next(kMaxWords);
    Mpz za(a), want;
    EXPECT_EQ(bigNatPopCountRaw(a), mpz_popcount(za.get()));
    // Zero has no set bit, and the tests expect 0 for both the trailing-zero count and log2.
    EXPECT_EQ(bigNatCtzRaw(a), a.empty() ? 0 : mpz_scan1(za.get(), 0));
    EXPECT_EQ(bigNatLog2Raw(a), a.empty() ? 0 : mpz_sizeinbase(za.get(), 2) - 1);
    for (int j = 0; j < 4; ++j) {
      // Mostly inside the number, sometimes beyond its top word.
      Word k = rnd.engine()() % (64 * a.size() + 130);
      EXPECT_EQ(bigNatTestBitRaw(a, k), mpz_tstbit(za.get(), k) == 1);
      mpz_set(want.get(), za.get());
      mpz_setbit(want.get(), k);
      expectSame(bigNatSetBitRaw(a, k), want, "set bit");
      mpz_set(want.get(), za.get());
      mpz_clrbit(want.get(), k);
      expectSame(bigNatClearBitRaw(a, k), want, "clear bit");
      mpz_set(want.get(), za.get());
      mpz_combit(want.get(), k);
      expectSame(bigNatComplementBitRaw(a, k), want, "complement bit");
      Mpz power;
      mpz_setbit(power.get(), k);
      // bigNatBitRaw(k) must be 2^k, and its power-of-two test must give back k.
      expectSame(bigNatBitRaw(k), power, "bit");
      EXPECT_EQ(bigNatIsPowerOf2Raw(bigNatBitRaw(k)), k);
    }
    // Only positive numbers with exactly one set bit count as powers of two.
    bool single = mpz_sgn(za.get()) > 0 && mpz_popcount(za.get()) == 1;
    EXPECT_EQ(bigNatIsPowerOf2Raw(a).has_value(), single);
  }
}

TEST_F(BigNatDiff, LogarithmsAndDigits) {
  for (int i = 0; i < kRounds / 2; ++i) {
    BigNatRaw a = rnd.next(kMaxWords);
    // Even rounds use bases 2 to 61, odd rounds bases anywhere up to the full word range.
    Word base = 2 + rnd.engine()() % (i % 2 == 0 ? 60 : ~Word{0} - 2);
    Mpz za(a), zbase(base);
    Word log = refLogBase(za, zbase);
    EXPECT_EQ(bigNatLogBaseWordRaw(base, a), log) << base;
    // The digit count is log + 1 for nonzero a, and 0 for zero.
    EXPECT_EQ(bigNatSizeInBaseRaw(base, a), a.empty() ? 0 : log + 1) << base;
    BigNatRaw bigBase = rnd.next(3);
    // Only bases above 1 have a logarithm.
    if (bigNatGtWordRaw(bigBase, 1)) {
      Mpz zb(bigBase);
      EXPECT_EQ(bigNatLogBaseRaw(bigBase, a), refLogBase(za, zb));
    }
  }
}

TEST_F(BigNatDiff, BytesAndDoubles) {
  for (int i = 0; i < kRounds; ++i) {
    BigNatRaw a = rnd.next(kMaxWords);
    Mpz za(a);
    for (bool bigEndian : {false, true}) {
      std::size_t count = 0;
      // One spare byte beyond a's full width. The export count then trims the buffer to GMP's byte
      // length.
      std::vector<std::uint8_t> want(8 * a.size() + 1);
      mpz_export(want.data(), &count, bigEndian ? 1 : -1, 1, 0, 0, za.get());
      want.resize(count);
      // Writing starts at offset 2 in a buffer prefilled with 0xEE, and only the bytes written
      // there are compared.
      std::vector<std::uint8_t> got(8 * a.size() + 3, 0xEE);
      ASSERT_EQ(bigNatToMutableByteArrayRaw(a, got, 2, bigEndian), count);
      EXPECT_EQ(std::vector<std::uint8_t>(got.begin() + 2, got.begin() + 2 + static_cast<long>(count)), want);

      // Leading zero bytes are accepted and removed.
      std::size_t zeros = rnd.engine()() % 20;
      std::vector<std::uint8_t> in(zeros, 0);
      // The zeros go at the most significant end: in front for big-endian bytes, after for
      // little-endian.
      in.insert(bigEndian ? in.end() : in.begin(), want.begin(), want.end());
      expectSame(bigNatFromByteArrayRaw(in.size(), in, 0, bigEndian), za, "byte import");
    }
    // 15 words is 960 bits, below the double range, so no conversion overflows to infinity.
    if (a.size() <= 15) {
      EXPECT_EQ(bigNatEncodeDoubleRaw(a, 0), mpz_get_d(za.get()));
    }
    // Scaling by 2^(-64 * size) keeps the result below 1 for any size, checked against GMP's
    // mantissa and exponent.
    Int e = -64 * static_cast<Int>(a.size());
    long exp = 0;
    double mant = mpz_get_d_2exp(&exp, za.get());
    EXPECT_EQ(bigNatEncodeDoubleRaw(a, e), a.empty() ? 0.0 : std::ldexp(mant, static_cast<int>(exp + e)));
  }
}

}  // namespace
}  // namespace karnix
