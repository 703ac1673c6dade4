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

template <class T>
bool wordsInside(const T& x, const BigNatRaw& m) {
  auto* words = reinterpret_cast<const char*>(m.data());
  auto* self = reinterpret_cast<const char*>(&x);
  return words >= self && words < self + sizeof(T);
}

// Magnitudes at and around each boundary, as decimal text.
std::vector<std::string> boundaryMagnitudes() {
  std::vector<std::string> out = {"0", "1", "2", "3", "1000003"};
  Mpz z;
  for (unsigned bits : {62u, 63u, 64u, 65u, 126u, 127u, 128u, 129u}) {
    for (int delta : {-1, 0, 1}) {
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

struct IntegerCase {
  const char* name;
  std::function<Integer(const Integer&, const Integer&)> op;
  std::function<void(mpz_ptr, mpz_srcptr, mpz_srcptr)> reference;
  bool divides;
};

TEST(SmallValues, IntegerArithmeticAtTheWordBoundaries) {
  const IntegerCase cases[] = {
      {"+", [](auto& x, auto& y) { return x + y; }, mpz_add, false},
      {"-", [](auto& x, auto& y) { return x - y; }, mpz_sub, false},
      {"*", [](auto& x, auto& y) { return x * y; }, mpz_mul, false},
      {"/", [](auto& x, auto& y) { return x / y; }, mpz_tdiv_q, true},
      {"%", [](auto& x, auto& y) { return x % y; }, mpz_tdiv_r, true},
      {"quotRem.first", [](auto& x, auto& y) { return integerQuotRemRaw(x, y).first; }, mpz_tdiv_q, true},
      {"quotRem.second", [](auto& x, auto& y) { return integerQuotRemRaw(x, y).second; }, mpz_tdiv_r, true},
  };
  std::vector<std::string> values;
  for (const std::string& m : boundaryMagnitudes()) {
    values.push_back(m);
    if (m != "0") values.push_back("-" + m);
  }
  Mpz zx, zy, zr, got;
  for (const std::string& xs : values) {
    for (const std::string& ys : values) {
      Integer x(xs), y(ys);
      setMpz(zx, x);
      setMpz(zy, y);
      for (const IntegerCase& c : cases) {
        if (c.divides && integerIsZero(y)) continue;
        Integer r = c.op(x, y);
        c.reference(zr.get(), zx.get(), zy.get());
        setMpz(got, r);
        ASSERT_TRUE(integerCheck(r)) << xs << " " << c.name << " " << ys;
        ASSERT_EQ(testing::text(got), testing::text(zr)) << xs << " " << c.name << " " << ys;
        if (!r.isIS() && r.magnitude().size() <= 2) {
          ASSERT_TRUE(wordsInside(r, r.magnitude())) << xs << " " << c.name << " " << ys;
        }
      }
    }
  }
}

TEST(SmallValues, NaturalArithmeticAtTheWordBoundaries) {
  struct Case {
    const char* name;
    std::function<Natural(const Natural&, const Natural&)> op;
    std::function<void(mpz_ptr, mpz_srcptr, mpz_srcptr)> reference;
    bool divides;
  };
  const Case cases[] = {
      {"+", [](auto& x, auto& y) { return x + y; }, mpz_add, false},
      {"-", [](auto& x, auto& y) { return x >= y ? *naturalSub(x, y) : y - x; },
       [](mpz_ptr r, mpz_srcptr x, mpz_srcptr y) {
         mpz_sub(r, x, y);
         mpz_abs(r, r);
       },
       false},
      {"*", [](auto& x, auto& y) { return x * y; }, mpz_mul, false},
      {"/", [](auto& x, auto& y) { return x / y; }, mpz_tdiv_q, true},
      {"%", [](auto& x, auto& y) { return x % y; }, mpz_tdiv_r, true},
      {"quotRem.first", [](auto& x, auto& y) { return naturalQuotRemRaw(x, y).first; }, mpz_tdiv_q, true},
  };
  Mpz zx, zy, zr, got;
  for (const std::string& xs : boundaryMagnitudes()) {
    for (const std::string& ys : boundaryMagnitudes()) {
      Natural x(xs), y(ys);
      setMpz(zx, x);
      setMpz(zy, y);
      for (const Case& c : cases) {
        if (c.divides && naturalIsZero(y)) continue;
        Natural r = c.op(x, y);
        c.reference(zr.get(), zx.get(), zy.get());
        setMpz(got, r);
        ASSERT_TRUE(naturalCheck(r)) << xs << " " << c.name << " " << ys;
        ASSERT_EQ(testing::text(got), testing::text(zr)) << xs << " " << c.name << " " << ys;
        if (r.isNB() && r.bigNat().size() <= 2) {
          ASSERT_TRUE(wordsInside(r, r.bigNat())) << xs << " " << c.name << " " << ys;
        }
      }
    }
  }
}

// A value copied, moved and changed in place keeps its words to itself.
TEST(SmallValues, InlineWordsAreNeverShared) {
  Integer a = Integer(std::uint64_t{1} << 63) + 5;
  Integer copy = a;
  EXPECT_TRUE(wordsInside(copy, copy.magnitude()));
  a += Integer(std::uint64_t{1} << 63);
  EXPECT_EQ(show(copy), "9223372036854775813");
  EXPECT_EQ(show(a), "18446744073709551621");
  Integer moved = std::move(a);
  EXPECT_TRUE(wordsInside(moved, moved.magnitude()));
  moved *= 3;
  EXPECT_EQ(show(moved), "55340232221128654863");
  EXPECT_EQ(show(copy), "9223372036854775813");
  copy += copy;
  EXPECT_EQ(show(copy), "18446744073709551626");

  Natural n = Natural(~Word{0}) + 1u;
  Natural m = n;
  n *= Natural(~Word{0});
  EXPECT_EQ(show(m), "18446744073709551616");
  EXPECT_EQ(show(n), "340282366920938463444927863358058659840");
  EXPECT_TRUE(wordsInside(n, n.bigNat()));
}

}  // namespace
}  // namespace karnix
