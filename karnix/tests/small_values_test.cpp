// Numbers below 2^128 keep their words inside the value: results of arithmetic on them
// are checked against GMP around the word boundaries (2^63, 2^64, 2^127, 2^128, where
// machine arithmetic hands over to the general path), and their words must lie within
// the value itself.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "karnix/integer.hpp"
#include "karnix/natural.hpp"
#include "test_support.hpp"

namespace karnix {
namespace {

using testing::Mpz;

// True when the first word of `m` lies within the bytes of `x` itself, meaning the words are
// stored inline in the value object and not in a separate block. Only the start address is tested,
// not the whole run of words.
template <class T>
bool wordsInside(const T& x, const BigNatRaw& m) {
  auto* words = reinterpret_cast<const char*>(m.data());
  auto* self = reinterpret_cast<const char*>(&x);
  return words >= self && words < self + sizeof(T);
}

// Magnitudes at and around each boundary, as decimal text.
std::vector<std::string> boundaryMagnitudes() {
  // Small values that stay in one word. The loop below adds the neighbours of each power of two.
  std::vector<std::string> out = {"0", "1", "2", "3", "1000003"};
  Mpz z;
  // Each bit count gives 2^bits - 1, 2^bits and 2^bits + 1. For bits = 64 these are
  // 18446744073709551615, ...616 and ...617. Eight bit counts times three, plus the five small
  // values and the one value added at the end, make 30 strings.
  for (unsigned bits : {62u, 63u, 64u, 65u, 126u, 127u, 128u, 129u}) {
    for (int delta : {-1, 0, 1}) {
      // `z` is reset to 1 on each pass because the previous pass left 2^bits ± 1 in it.
      mpz_set_ui(z.get(), 1);
      mpz_mul_2exp(z.get(), z.get(), bits);
      if (delta < 0) mpz_sub_ui(z.get(), z.get(), 1);
      if (delta > 0) mpz_add_ui(z.get(), z.get(), 1);
      out.push_back(testing::text(z));
    }
  }
  out.push_back("12345678901234567890123456789");  // a two-word value with no pattern
  return out;
}

bool valid(const Integer& x) { return integerCheck(x); }
bool valid(const Natural& x) { return naturalCheck(x); }
bool isZero(const Integer& x) { return integerIsZero(x); }
bool isZero(const Natural& x) { return naturalIsZero(x); }
// The one-word forms (IS for Integer, NS for Natural) hold no word array, so a null result tells
// the caller to skip the inline-placement check.
const BigNatRaw* heldMagnitude(const Integer& x) { return x.isIS() ? nullptr : &x.magnitude(); }
const BigNatRaw* heldMagnitude(const Natural& x) { return x.isNS() ? nullptr : &x.bigNat(); }

// `op` is the karnix operation under test. `reference` is the GMP function that writes its result
// into the first argument. `divides` marks cases that must be skipped when `y` is zero.
template <class T>
struct Case {
  const char* name;
  std::function<T(const T&, const T&)> op;
  std::function<void(mpz_ptr, mpz_srcptr, mpz_srcptr)> reference;
  bool divides;
};

// Every case on every pair of values against GMP; results of up to two words must
// keep them inside the value.
template <class T>
void checkAgainstGmp(const std::vector<std::string>& values, const std::vector<Case<T>>& cases) {
  Mpz zx, zy, zr, got;
  for (const std::string& xs : values) {
    for (const std::string& ys : values) {
      // Both operands are parsed from text, and the GMP copies are then taken from the parsed
      // values, so the reference works on exactly what karnix read.
      T x(xs), y(ys);
      setMpz(zx, x);
      setMpz(zy, y);
      for (const Case<T>& c : cases) {
        // The divisor is zero, and GMP would fail on it as well, so this pair is skipped.
        if (c.divides && isZero(y)) continue;
        T r = c.op(x, y);
        c.reference(zr.get(), zx.get(), zy.get());
        setMpz(got, r);
        ASSERT_TRUE(valid(r)) << xs << " " << c.name << " " << ys;
        // The results are compared as decimal text so that a mismatch message shows both numbers
        // in readable form.
        ASSERT_EQ(testing::text(got), testing::text(zr)) << xs << " " << c.name << " " << ys;
        const BigNatRaw* m = heldMagnitude(r);
        // Only results of one or two words must be inline. Longer magnitudes may live in a
        // separately allocated block.
        if (m != nullptr && m->size() <= 2) {
          ASSERT_TRUE(wordsInside(r, *m)) << xs << " " << c.name << " " << ys;
        }
      }
    }
  }
}

TEST(SmallValues, IntegerArithmeticAtTheWordBoundaries) {
  std::vector<std::string> values;
  // Each magnitude is added together with its negation. "0" is not negated because "-0" would only
  // repeat zero.
  for (const std::string& m : boundaryMagnitudes()) {
    values.push_back(m);
    if (m != "0") values.push_back("-" + m);
  }
  // The reference functions `mpz_tdiv_q` and `mpz_tdiv_r` truncate toward zero, so the remainder
  // takes the dividend's sign. For example, -7 / 2 gives -3 and -7 % 2 gives -1.
  checkAgainstGmp<Integer>(
      values, {
                  {"+", [](auto& x, auto& y) { return x + y; }, mpz_add, false},
                  {"-", [](auto& x, auto& y) { return x - y; }, mpz_sub, false},
                  {"*", [](auto& x, auto& y) { return x * y; }, mpz_mul, false},
                  {"/", [](auto& x, auto& y) { return x / y; }, mpz_tdiv_q, true},
                  {"%", [](auto& x, auto& y) { return x % y; }, mpz_tdiv_r, true},
                  {"quotRem.first", [](auto& x, auto& y) { return integerQuotRemRaw(x, y).first; }, mpz_tdiv_q, true},
                  {"quotRem.second", [](auto& x, auto& y) { return integerQuotRemRaw(x, y).second; }, mpz_tdiv_r,
                   true},
              });
}

TEST(SmallValues, NaturalArithmeticAtTheWordBoundaries) {
  // A Natural difference cannot be negative. The "-" case therefore compares |x - y|, and the
  // reference takes the absolute value to match.
  auto absDifference = [](mpz_ptr r, mpz_srcptr x, mpz_srcptr y) {
    mpz_sub(r, x, y);
    mpz_abs(r, r);
  };
  checkAgainstGmp<Natural>(
      boundaryMagnitudes(),
      {
          {"+", [](auto& x, auto& y) { return x + y; }, mpz_add, false},
          {"-", [](auto& x, auto& y) { return x >= y ? *naturalSub(x, y) : y - x; }, absDifference, false},
          {"*", [](auto& x, auto& y) { return x * y; }, mpz_mul, false},
          {"/", [](auto& x, auto& y) { return x / y; }, mpz_tdiv_q, true},
          {"%", [](auto& x, auto& y) { return x % y; }, mpz_tdiv_r, true},
          {"quotRem.first", [](auto& x, auto& y) { return naturalQuotRemRaw(x, y).first; }, mpz_tdiv_q, true},
      });
}

// A value copied, moved and changed in place keeps its words to itself.
TEST(SmallValues, InlineWordsAreNeverShared) {
  // 2^63 + 5 = 9223372036854775813 fits in one word but is above the signed one-word range, so `a`
  // holds a one-word magnitude.
  Integer a = Integer(std::uint64_t{1} << 63) + 5;
  Integer copy = a;
  EXPECT_TRUE(wordsInside(copy, copy.magnitude()));
  // `a` becomes 2^64 + 5 = 18446744073709551621 and needs two words, while `copy` must still read
  // 2^63 + 5.
  a += Integer(std::uint64_t{1} << 63);
  EXPECT_EQ(show(copy), "9223372036854775813");
  EXPECT_EQ(show(a), "18446744073709551621");
  Integer moved = std::move(a);
  EXPECT_TRUE(wordsInside(moved, moved.magnitude()));
  moved *= 3;
  // 3 × (2^64 + 5) = 55340232221128654848 + 15 = 55340232221128654863.
  EXPECT_EQ(show(moved), "55340232221128654863");
  EXPECT_EQ(show(copy), "9223372036854775813");
  // Here the operand is the target itself: 2 × (2^63 + 5) = 2^64 + 10.
  copy += copy;
  EXPECT_EQ(show(copy), "18446744073709551626");

  // `n` is 2^64 (two words), and `m` shares its value before `n` changes in place.
  Natural n = Natural(~Word{0}) + 1u;
  Natural m = n;
  n *= Natural(~Word{0});
  EXPECT_EQ(show(m), "18446744073709551616");
  // 2^64 × (2^64 - 1) = 2^128 - 2^64, which still fits in two words and so must stay inline.
  EXPECT_EQ(show(n), "340282366920938463444927863358058659840");
  EXPECT_TRUE(wordsInside(n, n.bigNat()));
}

}  // namespace
}  // namespace karnix
