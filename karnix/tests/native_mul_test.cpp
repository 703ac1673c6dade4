// The native multiplication paths against GMP's products, at and around each threshold.
#include "backend/native/mul.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "native_test_support.hpp"

namespace karnix::native {
namespace {

using namespace karnix::native::testing;

// n words of one of three kinds: random, all ones (carries through every word), or
// sparse (long runs of zero words around a few ones).
Words operand(Size n, std::mt19937_64& gen, int kind) {
  Words w(n);
  for (Size i = 0; i < n; ++i) {
    switch (kind) {
      case 0:
        w[i] = gen();
        break;
      case 1:
        w[i] = ~Word{0};
        break;
      default:
        w[i] = gen() % 16 == 0 ? ~Word{0} : 0;
    }
  }
  w[n - 1] |= 1;
  return w;
}

// The product as GMP computes it, padded to na + nb words.
Words reference(const Words& a, const Words& b) {
  Mpz p, x, y;
  set(x, a);
  set(y, b);
  mpz_mul(p.get(), x.get(), y.get());
  return padded(p, a.size() + b.size());
}

// Sizes on both sides of every threshold, and a few far above.
std::vector<Size> sizesAroundThresholds() {
  std::vector<Size> sizes{1, 2, 3, 5, 8};
  for (Size t : {MulThresholds::karatsuba, MulThresholds::toom3, MulThresholds::sqrKaratsuba,
                 MulThresholds::sqrToom3}) {
    for (Size n : {t - 2, t - 1, t, t + 1, 2 * t - 1, 2 * t, 3 * t + 1}) sizes.push_back(n);
  }
  sizes.push_back(1000);
  return sizes;
}

TEST(NativeMul, BalancedProductsAndSquares) {
  std::mt19937_64 gen(11);
  for (Size n : sizesAroundThresholds()) {
    for (int kind = 0; kind < 3; ++kind) {
      Words a = operand(n, gen, kind), b = operand(n, gen, kind);
      Words r(2 * n);
      mulN(r.data(), a.data(), b.data(), n);
      EXPECT_EQ(r, reference(a, b)) << "product of " << n << " words, kind " << kind;
      sqrN(r.data(), a.data(), n);
      EXPECT_EQ(r, reference(a, a)) << "square of " << n << " words, kind " << kind;
      // Equal values in two distinct arrays take the squaring path.
      Words copy = a;
      mulAny(r.data(), a.data(), n, copy.data(), n);
      EXPECT_EQ(r, reference(a, a)) << "square of a copy, " << n << " words, kind " << kind;
    }
  }
}

TEST(NativeMul, UnbalancedOperands) {
  std::mt19937_64 gen(12);
  struct Case {
    Size na, nb;
  };
  Size k = MulThresholds::karatsuba, t = MulThresholds::toom3;
  for (Case c : {Case{k - 1, 1}, Case{k + 1, k - 1}, Case{2 * k + 3, k}, Case{5 * k, k + 1}, Case{t + 7, t - 1},
                 Case{3 * t + 1, t}, Case{t, 2 * t + 5}, Case{1000, 3}, Case{1001, 333}}) {
    for (int kind = 0; kind < 3; ++kind) {
      Words a = operand(c.na, gen, kind), b = operand(c.nb, gen, kind);
      Words r(c.na + c.nb);
      mulAny(r.data(), a.data(), c.na, b.data(), c.nb);
      EXPECT_EQ(r, reference(a, b)) << c.na << " by " << c.nb << " words, kind " << kind;
    }
  }
}

// The rows as this processor runs them against the plain C++ ones, at lengths around
// the blocks of four words.
TEST(NativeMul, RowsAgreeWithThePortableRows) {
  std::mt19937_64 gen(13);
  for (Size n : {1, 3, 4, 5, 7, 8, 9, 33}) {
    for (int kind = 0; kind < 3; ++kind) {
      Words a = operand(n, gen, kind), r = operand(n, gen, kind);
      Word w = kind == 1 ? ~Word{0} : gen();
      Words fast(n), portable(n);
      EXPECT_EQ(mul1(fast.data(), a.data(), n, w, 7), mul1Portable(portable.data(), a.data(), n, w, 7));
      EXPECT_EQ(fast, portable) << n << " words, kind " << kind;
      fast = r;
      portable = r;
      EXPECT_EQ(addMul1(fast.data(), a.data(), n, w), addMul1Portable(portable.data(), a.data(), n, w, 0));
      EXPECT_EQ(fast, portable) << n << " words, kind " << kind;
    }
  }
}

}  // namespace
}  // namespace karnix::native
