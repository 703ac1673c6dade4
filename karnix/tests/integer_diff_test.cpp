// Integer and Natural operations against GMP's mpz over random values of mixed sizes
// and signs (seeded). Every result must also be in normal form.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "karnix/integer.hpp"
#include "karnix/natural.hpp"
#include "platform/arith_error.hpp"
#include "test_support.hpp"

namespace karnix {
namespace {

using testing::Mpz;
using testing::RandomNumbers;
using testing::setMpz;
using testing::text;

// Number of random operand pairs each looped test draws from the fixture's generator.
constexpr int kRounds = 400;

// Formats an Integer by copying it into an mpz and printing that, so both sides of a comparison go
// through the same printer.
std::string textOf(const Integer& x) {
  Mpz z;
  setMpz(z, x);
  return text(z);
}

// A result passes only if it is in normal form and its decimal text equals GMP's. Comparing text
// keeps the check independent of Integer's own equality.
void expectSame(const Integer& got, const Mpz& want, const char* what) {
  EXPECT_TRUE(integerCheckRaw(got)) << what << ": not in normal form";
  EXPECT_EQ(textOf(got), text(want)) << what;
}

// Natural version of the check above, using naturalCheckRaw for the normal-form part.
void expectSame(const Natural& got, const Mpz& want, const char* what) {
  EXPECT_TRUE(naturalCheckRaw(got)) << what << ": not in normal form";
  Mpz z;
  setMpz(z, got);
  EXPECT_EQ(text(z), text(want)) << what;
}

// Two operands beside their mpz copies.
template <class T>
struct Operands {
  // The mpz copies are made once, here, so every expected value is computed from the operands as
  // built and never from a result under test.
  Operands(T a, T b) : x(std::move(a)), y(std::move(b)) {
    setMpz(zx, x);
    setMpz(zy, y);
  }
  // Used with SCOPED_TRACE, so any failing assertion also prints both operands in decimal.
  std::string trace() const { return text(zx) + " , " + text(zy); }
  T x, y;
  Mpz zx, zy;
};

using MpzBinary = void (*)(mpz_ptr, mpz_srcptr, mpz_srcptr);

// got must equal op applied to the mpz copies of the operands.
template <class T, class R>
void expectOp(const R& got, MpzBinary op, const Operands<T>& o, const char* what) {
  Mpz want;
  op(want.get(), o.zx.get(), o.zy.get());
  expectSame(got, want, what);
}

// Seed 77 gives each test its own fixed generator, so every run sees the same sequence of
// operands.
class IntegerDiff : public ::testing::Test {
 protected:
  RandomNumbers rnd{77};
};

// Each round checks the ring operations, negate, abs, ordering, show, and then both division
// conventions. Truncated division pairs with mpz_tdiv_qr and floored division with mpz_fdiv_qr.
// For example, -7 and 2 give (-3, -1) truncated but (-4, 1) floored.
TEST_F(IntegerDiff, Arithmetic) {
  for (int i = 0; i < kRounds; ++i) {
    Operands<Integer> o(rnd.integer(), rnd.integer());
    const Integer &x = o.x, &y = o.y;
    const Mpz &zx = o.zx, &zy = o.zy;
    Mpz want, want2;
    SCOPED_TRACE(o.trace());

    expectOp(x + y, mpz_add, o, "add");
    expectOp(x - y, mpz_sub, o, "sub");
    expectOp(x * y, mpz_mul, o, "mul");
    mpz_neg(want.get(), zx.get());
    expectSame(-x, want, "negate");
    mpz_abs(want.get(), zx.get());
    expectSame(integerAbs(x), want, "abs");
    // Comparing mpz_cmp's result with 0 through <=> turns its arbitrary signed int into a
    // std::strong_ordering, which can then be compared with Integer's own <=>.
    EXPECT_EQ(x <=> y, mpz_cmp(zx.get(), zy.get()) <=> 0);
    EXPECT_EQ(x == y, mpz_cmp(zx.get(), zy.get()) == 0);
    EXPECT_EQ(show(x), text(zx));

    // With a zero divisor, every division entry point must throw DivideByZero. The continue skips
    // the GMP quotient calls, which are not made with a zero divisor.
    if (mpz_sgn(zy.get()) == 0) {
      EXPECT_THROW(x / y, platform::DivideByZero);
      EXPECT_THROW(integerDivModRaw(x, y), platform::DivideByZero);
      EXPECT_THROW(integerMod(x, y), platform::DivideByZero);
      continue;
    }
    // x / y and x % y must give the same truncated pair as integerQuotRemRaw.
    mpz_tdiv_qr(want.get(), want2.get(), zx.get(), zy.get());
    auto [q, r] = integerQuotRemRaw(x, y);
    expectSame(q, want, "quotRem q");
    expectSame(r, want2, "quotRem r");
    expectSame(x / y, want, "quot");
    expectSame(x % y, want2, "rem");
    // div, mod and divMod must round the quotient toward negative infinity, so the remainder takes
    // the divisor's sign.
    mpz_fdiv_qr(want.get(), want2.get(), zx.get(), zy.get());
    auto [fq, fr] = divMod(x, y);
    expectSame(fq, want, "divMod q");
    expectSame(fr, want2, "divMod r");
    expectSame(div(x, y), want, "div");
    expectSame(mod(x, y), want2, "mod");
  }
}

// Magnitudes whose difference sends the borrow through many words, vanishes, or keeps
// only a few of their words. Each pair is tried with every choice of signs, both ways
// round, as a sum and as a difference, and as a natural subtraction.
TEST_F(IntegerDiff, DifferencesThatBorrowFarOrShrink) {
  constexpr std::size_t n = 41;  // blocks of four words and one more
  // The fixed seed makes r, and the words apart() draws, the same on every run.
  std::mt19937_64 g(9);
  std::vector<Word> r(n);
  for (Word& w : r) w = g();
  // Setting the low bit of the top word keeps r at its full n words, so the differences below
  // really shrink from full length.
  r[n - 1] |= 1;
  // r with its lowest `low` words replaced.
  auto apart = [&](std::size_t low) {
    std::vector<Word> w = r;
    // Each call draws fresh words from g, and the calls run in the order the cases array is
    // initialised.
    for (std::size_t i = 0; i < low; ++i) w[i] = g();
    return w;
  };
  // Subtracting 1 from this power leaves n words of all ones, a borrow that runs through every
  // word. Subtracting six all-ones words gives 1 in word 0, zeros in words 1 to 5, and all ones
  // from word 6 up to the top.
  std::vector<Word> power(n + 1, 0);  // 2^(64 n)
  power[n] = 1;
  struct Case {
    const char* what;
    std::vector<Word> a, b;
  };
  const Case cases[] = {
      {"borrow through every word", power, {1}},
      {"borrow through the rest of the longer", power, std::vector<Word>(6, ~Word{0})},
      {"equal", r, r},
      {"lowest words one apart", r, [&] { auto w = r; w[0] ^= 1; return w; }()},
      {"lower half apart", r, apart(n / 2)},
      {"all but the top word apart", r, apart(n - 1)},
  };
  // Copies a word vector into a new word array through the fill callback of
  // withNewWordArrayTrimmedRaw.
  auto magnitude = [](const std::vector<Word>& w) {
    return withNewWordArrayTrimmedRaw(w.size(), [&](MutableWordArray& m) {
      for (std::size_t i = 0; i < w.size(); ++i) m[i] = w[i];
    });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both magnitudes are built once per case and reused for all four sign choices and both
    // Natural orders.
    BigNatRaw a = magnitude(c.a), b = magnitude(c.b);
    for (bool negativeA : {false, true}) {
      for (bool negativeB : {false, true}) {
        // Mixed signs turn a sum into a magnitude difference, and equal signs do the same for a
        // difference. All four sign choices therefore reach the borrow path through both + and -.
        // For example, with a = 2^(64·41) and b = 1, both -a + b and a - b subtract 1 from the
        // power.
        Operands<Integer> o(integerFromBigNatSignRaw(negativeA, a), integerFromBigNatSignRaw(negativeB, b));
        // Built from o's Integers, so the swapped pair covers |x| < |y| as well as |x| > |y| for
        // the same values.
        Operands<Integer> swapped(o.y, o.x);
        expectOp(o.x + o.y, mpz_add, o, "add");
        expectOp(o.x - o.y, mpz_sub, o, "sub");
        expectOp(swapped.x + swapped.y, mpz_add, swapped, "add swapped");
        expectOp(swapped.x - swapped.y, mpz_sub, swapped, "sub swapped");
      }
    }
    // When x < y, naturalSub must return an empty result. Otherwise its value must equal the mpz
    // difference, and the "equal" case must give zero.
    for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
      Operands<Natural> o(naturalFromBigNatRaw(x), naturalFromBigNatRaw(y));
      if (mpz_cmp(o.zx.get(), o.zy.get()) < 0) {
        EXPECT_FALSE(naturalSub(o.x, o.y));
      } else {
        expectOp(*naturalSub(o.x, o.y), mpz_sub, o, "natural sub");
      }
    }
  }
  // A value against itself: the same words on both sides.
  Integer x = integerFromBigNatRaw(magnitude(r));
  EXPECT_EQ(x - x, Integer(0));
  EXPECT_EQ(x + -x, Integer(0));
  // y starts equal to x, so -= and += are checked with both sides holding the same value.
  Integer y = x;
  y -= x;
  EXPECT_EQ(y, Integer(0));
  y = -x;
  y += x;
  EXPECT_EQ(y, Integer(0));
}

// Each round checks gcd, extended gcd, lcm, modular inverse and modular power against GMP.
TEST_F(IntegerDiff, GcdAndModular) {
  for (int i = 0; i < kRounds; ++i) {
    Operands<Integer> o(rnd.integer(), rnd.integer());
    const Integer &a = o.x, &b = o.y;
    const Mpz& za = o.zx;
    Mpz want;
    SCOPED_TRACE(o.trace());
    expectOp(integerGcd(a, b), mpz_gcd, o, "gcd");
    auto [g, s, t] = integerGcdeRaw(a, b);
    expectOp(g, mpz_gcd, o, "gcde g");
    EXPECT_TRUE(integerCheckRaw(s) && integerCheckRaw(t));
    // Bézout cofactors are not unique, so s and t are checked only through the identity s·a + t·b
    // = g, not against GMP's values.
    EXPECT_EQ(s * a + t * b, g) << "gcde cofactors";
    expectOp(integerLcm(a, b), mpz_lcm, o, "lcm");

    Natural m = rnd.natural();
    Integer e = rnd.integer();
    // Limits the exponent to at most 201 bits. For example, a log2 of 250 is shifted right by 50,
    // leaving a log2 of 200. Because the right shift floors, a negative exponent stays negative.
    if (integerLog2Raw(integerAbs(e)) > 200) e = integerShiftRRaw(e, integerLog2Raw(integerAbs(e)) - 200);
    Mpz zm, ze;
    setMpz(zm, m);
    setMpz(ze, e);
    auto inverse = integerRecipModRaw(a, m);
    // mpz_invert is called only when m > 1, so moduli 0 and 1 count as having no inverse. The
    // ASSERT stops the round before *inverse is read on a mismatch.
    bool invertible = mpz_cmp_ui(zm.get(), 1) > 0 && mpz_invert(want.get(), za.get(), zm.get()) != 0;
    ASSERT_EQ(inverse.has_value(), invertible);
    if (invertible) expectSame(*inverse, want, "recipMod");

    auto power = integerPowModRaw(a, e, m);
    // powMod must fail when m is zero, or when the exponent is negative and a has no inverse
    // modulo an m above 1. A negative exponent with m = 1 therefore still expects a result.
    if (mpz_sgn(zm.get()) == 0 || (mpz_sgn(ze.get()) < 0 && mpz_cmp_ui(zm.get(), 1) > 0 && !invertible)) {
      EXPECT_FALSE(power) << "powMod";
    } else {
      ASSERT_TRUE(power);
      mpz_powm(want.get(), za.get(), ze.get(), zm.get());
      expectSame(*power, want, "powMod");
    }
  }
}

// One-word operands take a path of their own for odd moduli; moduli and bases near
// the word's limits, negative bases, even moduli for contrast.
TEST_F(IntegerDiff, PowerModuloOneWord) {
  const Word moduli[] = {3, 5, 6, ~Word{0}, ~Word{0} - 1, (Word{1} << 63) + 1, (Word{1} << 63) - 1, 1000000007};
  const Int exponents[] = {1, 2, 3, 64, INT64_MAX};
  std::mt19937_64 g(4242);
  for (int i = 0; i < 400; ++i) {
    // The first 40 rounds take moduli[i % 8] and exponents[(i / 8) % 5]; for example, i = 17 uses
    // modulus 5 and exponent 3. Later rounds use a random modulus, forced odd when i is even. The
    // exponent is a random word shifted right by a random amount, so its size varies widely.
    Word m = i < 40 ? moduli[i % std::size(moduli)] : g() | (i % 2 == 0 ? 1 : 0);
    Int e = i < 40 ? exponents[(i / 8) % std::size(exponents)] : static_cast<Int>(g() >> (g() % 64));
    // Random exponent words whose cast to Int is negative are skipped here, along with moduli
    // below 2. Every remaining round must produce a result.
    if (m < 2 || e < 1) continue;
    // The five bases are a random word of either sign, a negative value, INT64_MIN, 2, and a small
    // negative that depends on m. i % 5 selects one of them.
    const Int bases[] = {static_cast<Int>(g()), -static_cast<Int>(g() >> 1), INT64_MIN, 2, -1 - static_cast<Int>(m % 7)};
    Int b = bases[i % std::size(bases)];
    Mpz zb, ze, zm, want;
    mpz_set_si(zb.get(), b);
    mpz_set_si(ze.get(), e);
    mpz_set_ui(zm.get(), m);
    mpz_powm(want.get(), zb.get(), ze.get(), zm.get());
    auto got = integerPowModRaw(Integer(b), Integer(e), Natural(m));
    ASSERT_TRUE(got);
    // Only the low word is compared, since a result below a one-word modulus fits in one word.
    EXPECT_EQ(got->word(), mpz_get_ui(want.get())) << b << "^" << e << " mod " << m;
  }
  // Powers that reach a multiple of the modulus on the way.
  struct Case {
    Int b, e;
    Word m, want;
  };
  // 3^2 = 9, 15^2 = 225 = 5·45, 3^5 = 243 and 6^3 = 216 = 8·27 each reach a multiple of the
  // modulus, so they expect 0. The last case, 3^3 = 27, shares factors with 45 without reaching a
  // multiple of it.
  for (Case c : {Case{3, 2, 9, 0}, Case{15, 2, 45, 0}, Case{3, 5, 243, 0}, Case{6, 3, 27, 0}, Case{3, 3, 45, 27}}) {
    EXPECT_EQ(integerPowModRaw(Integer(c.b), Integer(c.e), Natural(c.m))->word(), c.want) << c.b << "^" << c.e;
  }
}

// GMP's bit operations act on negative values as infinite two's complement, and Integer must match
// them.
TEST_F(IntegerDiff, BitsInTwosComplement) {
  for (int i = 0; i < kRounds; ++i) {
    Operands<Integer> o(rnd.integer(), rnd.integer());
    const Integer& x = o.x;
    const Mpz& zx = o.zx;
    Mpz want;
    SCOPED_TRACE(o.trace());
    expectOp(x & o.y, mpz_and, o, "and");
    expectOp(x | o.y, mpz_ior, o, "or");
    expectOp(x ^ o.y, mpz_xor, o, "xor");
    mpz_com(want.get(), zx.get());
    expectSame(~x, want, "complement");

    Word n = rnd.below(200);
    mpz_mul_2exp(want.get(), zx.get(), n);
    expectSame(x << static_cast<Int>(n), want, "shift left");
    // Right shift is floor division by 2^n, so -5 >> 1 gives -3, not -2.
    mpz_fdiv_q_2exp(want.get(), zx.get(), n);
    expectSame(x >> static_cast<Int>(n), want, "shift right");

    // Testing two words past the magnitude checks the sign extension: for a negative value, those
    // high bits must all read as set.
    Word bits = 64 * (x.magnitude().size() + 2);
    for (Word k = 0; k < bits; ++k) {
      ASSERT_EQ(integerTestBitRaw(x, k), mpz_tstbit(zx.get(), k) == 1) << "bit " << k;
    }
    Mpz magnitude;
    mpz_abs(magnitude.get(), zx.get());
    // The popcount of the magnitude is negated for negative values. For example, -255 gives -8.
    Int count = static_cast<Int>(mpz_popcount(magnitude.get()));
    EXPECT_EQ(integerPopCountRaw(x), mpz_sgn(zx.get()) < 0 ? -count : count);
  }
}

TEST_F(IntegerDiff, LogarithmsBytesAndDoubles) {
  for (int i = 0; i < kRounds; ++i) {
    Integer x = rnd.integer();
    Mpz zx, magnitude;
    setMpz(zx, x);
    mpz_abs(magnitude.get(), zx.get());
    SCOPED_TRACE(text(zx));
    bool positive = mpz_sgn(zx.get()) > 0;
    // Base-2 mpz_sizeinbase is exact, so subtracting 1 gives floor(log2). Zero and negative values
    // expect 0.
    EXPECT_EQ(integerLog2Raw(x), positive ? mpz_sizeinbase(zx.get(), 2) - 1 : 0);
    // The digit count comes from the decimal text, since mpz_sizeinbase in base 10 may overcount
    // by one. Zero counts as no digits.
    Word digits = mpz_sgn(zx.get()) == 0 ? 0 : text(magnitude).size();
    EXPECT_EQ(integerSizeInBaseRaw(10, x), digits);
    // For example, 1000 has 4 digits and a base-10 log of 3.
    EXPECT_EQ(integerLogBaseWordRaw(10, x), positive ? digits - 1 : 0);

    for (bool bigEndian : {false, true}) {
      // Only the magnitude is exported, one byte per unit, with order 1 for big-endian and -1 for
      // little-endian. The buffer is one word larger than the magnitude and is then cut to the
      // count written, which is 0 for zero.
      std::vector<std::uint8_t> want(8 * (x.magnitude().size() + 1));
      std::size_t count = 0;
      mpz_export(want.data(), &count, bigEndian ? 1 : -1, 1, 0, 0, magnitude.get());
      want.resize(count);
      std::vector<std::uint8_t> got(count);
      ASSERT_EQ(integerToAddrRaw(x, got, bigEndian), count);
      EXPECT_EQ(got, want);
      // Importing bytes recovers only the magnitude, since the sign was never exported.
      expectSame(integerFromByteArrayRaw(count, got, 0, bigEndian), magnitude, "byte import");
    }

    double d = mpz_get_d(zx.get());
    if (x.isIS()) d = static_cast<double>(x.small());  // one word rounds to nearest
    EXPECT_TRUE(testing::isBackendDouble(static_cast<double>(x), d, mpz_sgn(zx.get()) < 0));
    // A large magnitude can convert to infinity, and integerFromDouble must then throw
    // domain_error. A finite double is expected to convert to its truncated value.
    if (std::isfinite(d)) {
      Mpz truncated;
      mpz_set_d(truncated.get(), d);
      expectSame(integerFromDouble(d), truncated, "from double");
    } else {
      EXPECT_THROW(integerFromDouble(d), std::domain_error);
    }
  }
}

// The Natural counterpart of the Integer checks, plus subtraction that may underflow, the modular
// power and single-bit updates.
TEST_F(IntegerDiff, NaturalArithmeticAndBits) {
  for (int i = 0; i < kRounds; ++i) {
    Operands<Natural> o(rnd.natural(), rnd.natural());
    const Natural &x = o.x, &y = o.y;
    const Mpz &zx = o.zx, &zy = o.zy;
    Mpz want, want2;
    SCOPED_TRACE(o.trace());
    expectOp(x + y, mpz_add, o, "add");
    expectOp(x * y, mpz_mul, o, "mul");
    mpz_sub(want.get(), zx.get(), zy.get());
    // The three subtraction forms are tried only when the result is non-negative. Below zero,
    // naturalSub must return empty and operator- must throw Underflow.
    if (mpz_sgn(want.get()) >= 0) {
      expectSame(*naturalSub(x, y), want, "sub");
      expectSame(x - y, want, "sub throw");
      expectSame(naturalSubUnsafe(x, y), want, "sub unsafe");
    } else {
      EXPECT_FALSE(naturalSub(x, y));
      EXPECT_THROW(x - y, platform::Underflow);
    }
    if (mpz_sgn(zy.get()) != 0) {
      mpz_tdiv_qr(want.get(), want2.get(), zx.get(), zy.get());
      auto [q, r] = naturalQuotRemRaw(x, y);
      expectSame(q, want, "quotRem q");
      expectSame(r, want2, "quotRem r");
      expectSame(x / y, want, "quot");
      expectSame(x % y, want2, "rem");
      Natural e = rnd.natural();
      // Keeps the exponent to one word by rebuilding it with NS from e.word() when e.isNB().
      if (e.isNB()) e = NS(e.word());
      Mpz ze;
      setMpz(ze, e);
      mpz_powm(want.get(), zx.get(), ze.get(), zy.get());
      expectSame(naturalPowMod(x, e, y), want, "powMod");
    }
    expectOp(naturalGcd(x, y), mpz_gcd, o, "gcd");
    expectOp(naturalLcm(x, y), mpz_lcm, o, "lcm");
    expectOp(x & y, mpz_and, o, "and");
    expectOp(x | y, mpz_ior, o, "or");
    expectOp(x ^ y, mpz_xor, o, "xor");
    // and-not is expected as x & ~y. want2 is free here because the quotRem checks are done.
    mpz_com(want2.get(), zy.get());
    mpz_and(want.get(), zx.get(), want2.get());
    expectSame(naturalAndNot(x, y), want, "and not");

    Word n = rnd.below(200);
    mpz_mul_2exp(want.get(), zx.get(), n);
    expectSame(x << static_cast<Int>(n), want, "shift left");
    mpz_fdiv_q_2exp(want.get(), zx.get(), n);
    expectSame(x >> static_cast<Int>(n), want, "shift right");
    // Each step below starts from want and then overwrites bit n. Each expected value is therefore
    // x with only bit n toggled, cleared, or set.
    mpz_set(want.get(), zx.get());
    mpz_combit(want.get(), n);
    expectSame(naturalComplementBitRaw(x, n), want, "complement bit");
    mpz_clrbit(want.get(), n);
    expectSame(naturalClearBitRaw(x, n), want, "clear bit");
    mpz_setbit(want.get(), n);
    expectSame(naturalSetBitRaw(x, n), want, "set bit");
    EXPECT_EQ(naturalTestBitRaw(x, n), mpz_tstbit(zx.get(), n) == 1);
    EXPECT_EQ(naturalPopCountRaw(x), mpz_popcount(zx.get()));
    EXPECT_EQ(show(x), text(zx));
    EXPECT_EQ(naturalSizeInBaseRaw(10, x), mpz_sgn(zx.get()) == 0 ? 0 : text(zx).size());
  }
}

}  // namespace
}  // namespace karnix
