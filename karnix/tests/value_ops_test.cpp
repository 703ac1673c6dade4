// Natural and Integer used as a C++ number type: built-in operands, compound
// assignment, increments, decimal text.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "karnix/integer.hpp"
#include "karnix/natural.hpp"
#include "test_support.hpp"

namespace karnix {
namespace {

using testing::Mpz;
using testing::RandomNumbers;

// Built-in integer types of every width, including char types, convert implicitly. `bool` and
// `double` do not, and neither does Integer to Natural, as the static_asserts below require.
TEST(ValueOps, BuiltInIntegersConvertWithoutACast) {
  auto in = [](Integer x) { return show(x); };
  auto nat = [](Natural x) { return show(x); };
  EXPECT_EQ(in(-7), "-7");
  EXPECT_EQ(in(static_cast<unsigned short>(65535)), "65535");
  EXPECT_EQ(in('A'), "65");
  EXPECT_EQ(in(std::numeric_limits<long long>::min()), "-9223372036854775808");
  EXPECT_EQ(in(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_TRUE(integerCheck(std::numeric_limits<std::uint64_t>::max()));  // big, in normal form
  // The split between the one-word signed form and the positive big form lies at 2^63: 2^63 - 1 is
  // IS and 2^63 is IP.
  EXPECT_TRUE(Integer(std::uint64_t{1} << 63).isIP());
  EXPECT_TRUE(Integer((std::uint64_t{1} << 63) - 1).isIS());
  EXPECT_EQ(nat(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(nat(0), "0");
  EXPECT_EQ(nat('A'), "65");
  EXPECT_EQ(nat(u'\xffff'), "65535");
  EXPECT_TRUE(Natural(7) == '\a' && Natural(0) > static_cast<signed char>(-1));
  // Converting a negative built-in to Natural throws `Underflow`.
  EXPECT_THROW(nat(-1), Underflow);
  static_assert(!std::is_convertible_v<bool, Integer> && !std::is_convertible_v<double, Integer>);
  static_assert(!std::is_convertible_v<bool, Natural> && !std::is_convertible_v<Integer, Natural>);
}

TEST(ValueOps, MixedOperandsAndComparisons) {
  Integer big = Integer(1) << 100;
  EXPECT_EQ(big - 1 + 1, big);
  EXPECT_EQ(2 * big / big, 2);
  // Truncating remainder: -5 / 3 gives -1, so the remainder is -5 - (-3) = -2, with the dividend's
  // sign.
  EXPECT_EQ(-5 % Integer(3), -2);
  EXPECT_EQ(7 - Integer(10), -3);
  EXPECT_TRUE(big > 0 && 0 < big && big != 5 && Integer(-1) < 0u);
  EXPECT_EQ(Integer(5) <=> 5, std::strong_ordering::equal);

  Natural n = 10;
  EXPECT_EQ(n * 3 + 2, 32u);
  EXPECT_EQ(100 / n, 10);
  // A negative built-in compares as below every Natural, without raising.
  EXPECT_FALSE(n == -10);
  EXPECT_TRUE(n > -1 && -1 < n && Natural(0) > std::numeric_limits<long>::min());
  // 2^64 exceeds every uint64_t value, so this comparison must use the big form.
  EXPECT_TRUE(Natural(Integer(1) << 64) > std::numeric_limits<std::uint64_t>::max());
  // 10 - 11 has no Natural result and throws `Underflow`.
  EXPECT_THROW(n - 11, Underflow);
}

// Each compound assignment against its binary operator, on random values of all sizes,
// with the left operand shared with a copy that must not change.
TEST(ValueOps, CompoundAssignmentMatchesTheOperators) {
  using IOp = std::function<void(Integer&, const Integer&)>;
  using IBin = std::function<Integer(const Integer&, const Integer&)>;
  // `assign` is the compound operator under test. `op` is its binary counterpart, which gives the
  // expected result.
  struct Case {
    const char* name;
    IOp assign;
    IBin op;
  };
  const Case cases[] = {
      {"+=", [](Integer& x, const Integer& y) { x += y; }, [](auto& x, auto& y) { return x + y; }},
      {"-=", [](Integer& x, const Integer& y) { x -= y; }, [](auto& x, auto& y) { return x - y; }},
      {"*=", [](Integer& x, const Integer& y) { x *= y; }, [](auto& x, auto& y) { return x * y; }},
      {"/=", [](Integer& x, const Integer& y) { x /= y; }, [](auto& x, auto& y) { return x / y; }},
      {"%=", [](Integer& x, const Integer& y) { x %= y; }, [](auto& x, auto& y) { return x % y; }},
      {"&=", [](Integer& x, const Integer& y) { x &= y; }, [](auto& x, auto& y) { return x & y; }},
      {"|=", [](Integer& x, const Integer& y) { x |= y; }, [](auto& x, auto& y) { return x | y; }},
      {"^=", [](Integer& x, const Integer& y) { x ^= y; }, [](auto& x, auto& y) { return x ^ y; }},
      {"<<=", [](Integer& x, const Integer& y) { x <<= integerToInt(y) & 127; },
       [](auto& x, auto& y) { return x << (integerToInt(y) & 127); }},
      {">>=", [](Integer& x, const Integer& y) { x >>= integerToInt(y) & 127; },
       [](auto& x, auto& y) { return x >> (integerToInt(y) & 127); }},
  };
  // The seed is fixed, so a failing value pair recurs on every run.
  RandomNumbers rnd(2201);
  for (int i = 0; i < 200; ++i) {
    Integer a = rnd.integer(), b = rnd.integer();
    // A zero divisor is replaced by 3 so that /= and %= have a result to compare.
    if (integerIsZero(b)) b = 3;
    for (const Case& c : cases) {
      Integer x = a;
      // `shared` refers to the same value as `x` before the assignment. If it changes, the
      // compound operator wrote through words that another value still holds.
      const Integer shared = x;
      Integer want = c.op(a, b);
      c.assign(x, b);
      EXPECT_EQ(x, want) << c.name << " " << show(a) << " " << show(b);
      EXPECT_TRUE(integerCheck(x)) << c.name;
      EXPECT_EQ(shared, a) << c.name << ": a copy changed";
      // A value whose words nothing else holds may be changed in place.
      Integer alone(to_string(a));
      c.assign(alone, b);
      EXPECT_EQ(alone, want) << c.name << " in place " << show(a) << " " << show(b);
      EXPECT_TRUE(integerCheck(alone)) << c.name << " in place";
      // The right operand may be the left one itself.
      if (!integerIsZero(a)) {
        Integer self = a;
        c.assign(self, self);
        EXPECT_EQ(self, c.op(a, a)) << c.name << " on itself";
      }
    }
    Natural m = integerToNatural(a), d = integerToNatural(b);
    {
      Natural alone(to_string(m));
      // A one-word `d` is used directly. A larger `d` is replaced by 3 so that the product stays
      // small.
      Natural factor = d.isNS() ? d : Natural(3);
      alone += d;
      alone *= factor;
      EXPECT_EQ(alone, (m + d) * factor) << show(m) << " " << show(d);
      EXPECT_TRUE(naturalCheck(alone));
    }
    // The steps cancel: (m + d) × d - m × d = d², then d² / d = d, and finally d % (m + 1). For
    // example, m = 4 and d = 7 give 77, 49, 7 and then 2.
    Natural acc = m;
    acc += d;
    acc *= d;
    acc -= m * d;
    acc /= d;
    acc %= m + 1;
    EXPECT_EQ(acc, d % (m + 1)) << show(m) << " " << show(d);
  }
}

// Each throwing operation must leave the target exactly as it was before.
TEST(ValueOps, FailedAssignmentLeavesTheValue) {
  Integer x = Integer(1) << 80;
  EXPECT_THROW(x /= 0, DivideByZero);
  EXPECT_THROW(x %= Integer(0), DivideByZero);
  EXPECT_EQ(x, Integer(1) << 80);
  Natural n = 5;
  EXPECT_THROW(n -= 6, Underflow);
  EXPECT_EQ(n, 5u);
  Natural zero;
  EXPECT_THROW(zero--, Underflow);
  EXPECT_EQ(zero, 0u);
}

TEST(ValueOps, IncrementsCrossTheWordBoundaries) {
  // Int max plus one leaves the signed one-word range and becomes IP. Decrementing returns it to
  // IS.
  Integer x = std::numeric_limits<Int>::max();
  Integer before = x++;
  EXPECT_EQ(before, std::numeric_limits<Int>::max());
  EXPECT_TRUE(x.isIP());
  EXPECT_TRUE((--x).isIS());
  // Int min minus one is -9223372036854775809, which needs the big form. Incrementing must come
  // back to normal form as IS.
  Integer y = std::numeric_limits<Int>::min();
  --y;
  EXPECT_EQ(show(y), "-9223372036854775809");
  EXPECT_TRUE(integerCheck(++y));
  EXPECT_TRUE(y.isIS());

  // Word max plus one is 2^64 (NB). The post-decrement returns that value, and `n` drops back to
  // the one-word form.
  Natural n = std::numeric_limits<Word>::max();
  ++n;
  EXPECT_TRUE(n.isNB());
  EXPECT_EQ(n--, Natural(Integer(1) << 64));
  EXPECT_TRUE(n.isNS());
  EXPECT_TRUE(naturalCheck(n));
}

// A temporary operand's words carry the sum when it owns them alone; words that another
// value shares are left alone.
TEST(ValueOps, ATemporaryLendsItsWordsToTheSum) {
  const Integer big = (Integer(1) << 200) + 1;  // a sum: its block has a word to spare
  // `lent` is 2^200 + 2 and owns its words alone. Its word address is kept so the test can confirm
  // that the sum reuses them.
  Integer lent = big + 0u + 1;
  const Word* words = lent.magnitude().data();
  // Moving the sole owner in lets the sum be written over its words: (2^200 + 2) + (2^200 + 1) = 2
  // × big + 1.
  Integer sum = std::move(lent) + big;
  EXPECT_EQ(sum.magnitude().data(), words);
  EXPECT_EQ(sum, 2 * big + 1);
  Integer other = big + 1;
  Integer shared = other;
  // `other` and `shared` hold the same words, so neither may be overwritten: -7 + 2 × (big + 1) =
  // 2 × big - 5.
  EXPECT_EQ(-Integer(7) + std::move(other) + std::move(shared), 2 * big - 5);
  EXPECT_EQ(shared, big + 1);
  // Subtracting -big adds big: (2 × big + 1) + big = 3 × big + 1.
  Integer difference = std::move(sum) - (-big);
  EXPECT_EQ(difference, 3 * big + 1);

  // The same reuse is checked for Natural: 2^200 + 2 plus 5 must keep the block at `natWords`.
  Natural n = naturalFromBigNatRaw(big.magnitude()) + 1u;
  const Word* natWords = n.bigNat().data();
  Natural grown = std::move(n) + Natural(5);
  EXPECT_EQ(grown.bigNat().data(), natWords);
  EXPECT_EQ(integerFromNatural(grown), big + 6);
}

TEST(ValueOps, DecimalTextBothWays) {
  // The seed is fixed. Each value is checked against GMP's text and then read back, for both
  // Integer and Natural.
  RandomNumbers rnd(1901);
  Mpz z;
  for (int i = 0; i < 200; ++i) {
    Integer x = rnd.integer();
    testing::setMpz(z, x);
    std::string text = testing::text(z);
    EXPECT_EQ(to_string(x), text);
    Integer back(text);
    EXPECT_EQ(back, x) << text;
    EXPECT_TRUE(integerCheck(back)) << text;
    Natural n = integerToNatural(x);
    EXPECT_EQ(Natural(to_string(n)), n);
  }
  EXPECT_EQ(Integer("-0"), 0);
  EXPECT_EQ(Integer("000000000000000000000000000000000012"), 12);
  EXPECT_EQ(Natural(std::string("18446744073709551616")), Natural(Integer(1) << 64));
  // -2^63 is the smallest Int, so its text must parse into the one-word form.
  EXPECT_EQ(Integer("-9223372036854775808").kind(), Integer::Kind::IS);
  // Rejected inputs: an empty string, a bare sign, a plus sign, a doubled minus, surrounding
  // spaces, letters, a hex prefix, an exponent and non-ASCII bytes.
  for (const char* bad : {"", "-", "+1", "--1", " 1", "1 ", "12a", "0x10", "1e3", "\xd9\xa1"}) {
    EXPECT_THROW(Integer{bad}, std::invalid_argument) << bad;
  }
  EXPECT_THROW(Natural{"-1"}, std::invalid_argument);
  // Integer accepts "-0", but Natural rejects any minus sign.
  EXPECT_THROW(Natural{"-0"}, std::invalid_argument);
  try {
    Integer(std::string(1000, '7') + "x");
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_LT(std::string(e.what()).size(), 100u);  // the message does not carry the whole text
  }
}

}  // namespace
}  // namespace karnix
