/*
 * Tests Rational, built from an Integer numerator and denominator. Every result is reduced and has
 * a positive denominator. A zero denominator or divisor raises DivideByZero and leaves a
 * compound-assignment target unchanged. Arithmetic, ordering and the precedence-aware printed form
 * are checked on fixed cases, including values at the edges of one word. Random multi-word ratios
 * are then checked against GMP's mpq on reduced form, the four operations and comparison.
 */
#include "karnix/rational.hpp"

#include <gmp.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "test_support.hpp"

namespace karnix {
namespace {

Rational q(Int n, Int d) { return Rational(Integer(n), Integer(d)); }

TEST(Rational, PartsAreReducedWithPositiveDenominator) {
  struct Case {
    Int n, d, wantN, wantD;
  };
  // INT64_MIN / INT64_MIN reduces to 1, and 1 / (INT64_MIN + 1) is 1 / -INT64_MAX, so the sign
  // moves to the numerator.
  const Case cases[] = {
      {6, 4, 3, 2}, {-6, 4, -3, 2}, {6, -4, -3, 2}, {-6, -4, 3, 2}, {0, -7, 0, 1},
      {7, 7, 1, 1}, {5, 1, 5, 1},   {INT64_MIN, INT64_MIN, 1, 1},   {1, INT64_MIN + 1, -1, INT64_MAX},
  };
  for (const Case& c : cases) {
    Rational r = q(c.n, c.d);
    EXPECT_EQ(r.numerator(), Integer(c.wantN)) << c.n << "/" << c.d;
    EXPECT_EQ(r.denominator(), Integer(c.wantD)) << c.n << "/" << c.d;
  }
  // A denominator of -2^63 has a positive counterpart only beyond one word.
  Rational r = q(1, INT64_MIN);
  EXPECT_EQ(r.numerator(), Integer(-1));
  // 2^63 exceeds INT64_MAX, so the denominator is compared through its decimal text.
  EXPECT_EQ(show(r.denominator()), "9223372036854775808");
  // The default value is 0/1, and an Integer alone becomes n/1.
  EXPECT_EQ(Rational().denominator(), Integer(1));
  EXPECT_EQ(Rational(Integer(-4)), q(-8, 2));
}

TEST(Rational, ZeroDenominatorOrDivisorRaises) {
  EXPECT_THROW(q(1, 0), DivideByZero);
  EXPECT_THROW(q(0, 0), DivideByZero);
  EXPECT_THROW(q(1, 2) / Rational(), DivideByZero);
  Rational r = q(1, 2);
  EXPECT_THROW(r /= Rational(), DivideByZero);
  // The failed division left r as it was.
  EXPECT_EQ(r, q(1, 2));
}

TEST(Rational, ArithmeticAndOrder) {
  EXPECT_EQ(q(1, 2) + q(1, 3), q(5, 6));
  EXPECT_EQ(q(1, 2) - q(5, 6), q(-1, 3));
  EXPECT_EQ(q(1, 6) + q(1, 3), q(1, 2));  // the sum is reduced
  EXPECT_EQ(q(2, 3) * q(-9, 4), q(-3, 2));
  EXPECT_EQ(q(2, 3) / q(-4, 9), q(-3, 2));
  EXPECT_EQ(-q(2, 3), q(-2, 3));
  EXPECT_EQ(-Rational(), Rational());
  Rational r = q(1, 4);
  r += q(1, 4);
  r *= q(4, 1);
  r -= q(1, 2);
  r /= q(3, 1);
  EXPECT_EQ(r, q(1, 2));

  // 21/2 is 10.5, between 10 and 11.
  EXPECT_LT(q(21, 2), q(11, 1));
  EXPECT_GT(q(21, 2), q(10, 1));
  EXPECT_LT(q(-1, 2), q(-1, 3));
  EXPECT_EQ(q(22, 2) <=> q(11, 1), std::strong_ordering::equal);
  // Cross products beyond one word.
  EXPECT_LT(q(INT64_MAX - 1, INT64_MAX), q(INT64_MAX, INT64_MAX - 2));
}

TEST(Rational, PrintedFormAndPrecedence) {
  struct Case {
    Rational r;
    int prec;
    const char* text;
  };
  // The ratio is parenthesized at precedence 8 and above but not at 7, and a negative numerator is
  // always wrapped in its own parentheses.
  const Case cases[] = {
      {q(3, 4), 0, "3 % 4"},        {q(3, 4), 7, "3 % 4"},       {q(3, 4), 8, "(3 % 4)"},
      {q(-3, 4), 0, "(-3) % 4"},    {q(-3, 4), 11, "((-3) % 4)"}, {q(11, 1), 0, "11 % 1"},
      {Rational(), 0, "0 % 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(showsPrec(c.prec, c.r), c.text);
  EXPECT_EQ(show(q(-1, 2)), "(-1) % 2");
  std::ostringstream out;
  out << q(-1, 2);
  EXPECT_EQ(out.str(), "(-1) % 2");
}

// Random ratios of multi-word integers against GMP's mpq.
TEST(Rational, AgreesWithGmp) {
  testing::RandomNumbers rnd(22);
  mpq_t a, b, c;
  mpq_inits(a, b, c, nullptr);
  testing::Mpz n, d;
  // The parts are already reduced, so setting them straight into the mpq gives its canonical form
  // without a canonicalize call.
  auto set = [&](mpq_t dst, const Rational& r) {
    testing::setMpz(n, r.numerator());
    testing::setMpz(d, r.denominator());
    mpq_set_num(dst, n.get());
    mpq_set_den(dst, d.get());
  };
  auto text = [](const mpq_t v) {
    // Room for both digit strings plus a sign, a slash and the terminator; the string is then cut
    // at the first NUL, since mpz_sizeinbase may count one digit too many.
    std::string s(mpz_sizeinbase(mpq_numref(v), 10) + mpz_sizeinbase(mpq_denref(v), 10) + 3, '\0');
    mpq_get_str(s.data(), 10, v);
    s.resize(std::char_traits<char>::length(s.data()));
    return s;
  };
  auto mine = [](const Rational& r) {
    std::string s = show(r.numerator());
    // GMP prints no "/1" for whole numbers, so this form leaves it out too.
    return r.denominator() == Integer(1) ? s : s + "/" + show(r.denominator());
  };
  auto nonZero = [&] {
    Integer i = rnd.integer();
    // Zero is replaced by 3 so that denominators and the divisor y are never zero.
    return integerIsZero(i) ? Integer(3) : i;
  };
  for (int i = 0; i < 300; ++i) {
    Rational x(rnd.integer(), nonZero());
    Rational y(nonZero(), nonZero());
    set(a, x);
    set(b, y);
    ASSERT_EQ(mine(x), text(a));  // a reduced form equals GMP's canonical one
    mpq_add(c, a, b);
    EXPECT_EQ(mine(x + y), text(c));
    mpq_sub(c, a, b);
    EXPECT_EQ(mine(x - y), text(c));
    mpq_mul(c, a, b);
    EXPECT_EQ(mine(x * y), text(c));
    mpq_div(c, a, b);
    EXPECT_EQ(mine(x / y), text(c));
    int cmp = mpq_cmp(a, b);
    // mpq_cmp gives only a sign, mapped here onto strong_ordering.
    EXPECT_EQ(x <=> y, cmp < 0 ? std::strong_ordering::less : cmp > 0 ? std::strong_ordering::greater
                                                                       : std::strong_ordering::equal);
  }
  mpq_clears(a, b, c, nullptr);
}

}  // namespace
}  // namespace karnix
