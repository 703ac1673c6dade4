#include "backend.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "test_support.hpp"

namespace karnix::backend {
namespace {

using karnix::testing::words;
using V = std::vector<Word>;
constexpr Word kMax = std::numeric_limits<Word>::max();

V contents(const MutableWordArray& m) { return {m.words().begin(), m.words().end()}; }

TEST(Backend, CarriesAndBorrows) {
  MutableWordArray r(2);
  bignat_add(r, words({kMax}), words({1}));
  EXPECT_EQ(contents(r), (V{0, 1}));
  MutableWordArray s(2);
  bignat_add(s, words({1}), words({1}));
  EXPECT_EQ(contents(s), V{2});

  MutableWordArray d(2);
  EXPECT_TRUE(bignat_sub(d, words({0, 1}), words({1})));
  EXPECT_EQ(contents(d), (V{kMax, 0}));
  MutableWordArray e(1);
  EXPECT_FALSE(bignat_sub(e, words({1}), words({2})));
  MutableWordArray f(1);
  EXPECT_TRUE(bignat_sub(f, words({7}), words({7})));

  MutableWordArray m(2);
  bignat_mul_word(m, words({Word{1} << 63}), 2);
  EXPECT_EQ(contents(m), (V{0, 1}));
  MutableWordArray n(2);
  bignat_mul_word(n, words({3}), 2);
  EXPECT_EQ(contents(n), V{6});
}

TEST(Backend, ShiftRightOfNegative) {
  struct Case {
    V in;
    Word count;
    V out;
  };
  for (const Case& c : {Case{{1}, 1, {1}}, Case{{5}, 1, {3}}, Case{{4}, 1, {2}}, Case{{0, 1}, 64, {1, 0}},
                        Case{{1, 1}, 64, {2, 0}}}) {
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
  bignat_quotrem(q, r, words({0, 0, 1}), words({1, 1}));
  EXPECT_EQ(contents(q), (V{kMax, 0}));
  EXPECT_EQ(contents(r), (V{1, 0}));

  MutableWordArray qw(2);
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
  bignat_and_not(r, words({7, 8, 9}), words({1}));
  EXPECT_EQ(contents(r), (V{6, 8, 9}));
  MutableWordArray x(3);
  bignat_xor(x, words({1}), words({1, 2, 3}));
  EXPECT_EQ(contents(x), (V{0, 2, 3}));

  EXPECT_EQ(bignat_gcd_word_word(0, 0), 0u);
  EXPECT_EQ(bignat_gcd_word_word(0, 9), 9u);
  EXPECT_EQ(bignat_gcd_word_word(12, 18), 6u);
  MutableWordArray g(2);
  bignat_gcd(g, words({0, 6}), words({0, 4}));
  EXPECT_EQ(contents(g), (V{0, 2}));
  EXPECT_LT(bignat_compare(words({9, 1}), words({1, 2})), 0);
}

}  // namespace
}  // namespace karnix::backend
