// Native division and gcd against GMP's results, at and around the divide-and-conquer
// threshold, with operands shaped to force the rare corrections.
#include "backend/native/div.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "backend/native/word_ops.hpp"
#include "native_test_support.hpp"

namespace karnix::native {
namespace {

using namespace karnix::native::testing;

enum class Shape { Random, AllOnes, TopLikeDivisor, LargestRemainder };

struct Division {
  Words n, d;
};

// A dividend of nn words and a divisor of nd words of the given shape.
Division shaped(Size nn, Size nd, Shape shape, std::mt19937_64& gen) {
  Division c{Words(nn), Words(nd)};
  for (Word& w : c.d) w = shape == Shape::AllOnes ? ~Word{0} : gen();
  for (Word& w : c.n) w = shape == Shape::AllOnes ? ~Word{0} : gen();
  c.d.back() |= 1;
  if (shape == Shape::TopLikeDivisor) {
    // Every window's top words equal the divisor's: the quotient estimates start at 2^64 - 1.
    for (Size i = 0; i < nd && i < nn; ++i) c.n[nn - 1 - i] = c.d[nd - 1 - i];
  }
  if (shape == Shape::LargestRemainder && nn > nd) {
    // n = d q + (d - 1), with q of all-ones words.
    Mpz n, d, q;
    set(d, c.d);
    mpz_set_ui(q.get(), 1);
    mpz_mul_2exp(q.get(), q.get(), 64 * (nn - nd) - 1);
    mpz_sub_ui(q.get(), q.get(), 1);
    mpz_mul(n.get(), d.get(), q.get());
    mpz_add(n.get(), n.get(), d.get());
    mpz_sub_ui(n.get(), n.get(), 1);
    c.n = padded(n, nn);
  }
  if (c.n.back() == 0) c.n.back() = 1;
  return c;
}

TEST(NativeDivision, QuotientsAndRemaindersAroundTheThreshold) {
  std::mt19937_64 gen(21);
  Size t = DivThresholds::divideAndConquer;
  for (Size nd : {Size{2}, Size{3}, t - 1, t, t + 1, 2 * t + 1, 4 * t + 3}) {
    for (Size nn : {nd, nd + 1, 2 * nd - 1, 2 * nd, 2 * nd + 1, 3 * nd + 7, 5 * nd}) {
      for (Shape shape : {Shape::Random, Shape::AllOnes, Shape::TopLikeDivisor, Shape::LargestRemainder}) {
        Division c = shaped(nn, nd, shape, gen);
        Mpz n, d, q, r;
        set(n, c.n);
        set(d, c.d);
        mpz_tdiv_qr(q.get(), r.get(), n.get(), d.get());
        Words gotQ(nn - nd + 1), gotR(nd);
        ScratchWords scratch(divRemScratchWords(nn, nd));
        divRem(gotQ.data(), gotR.data(), c.n.data(), nn, c.d.data(), nd, scratch.data());
        EXPECT_EQ(gotQ, padded(q, nn - nd + 1)) << nn << " by " << nd << ", shape " << static_cast<int>(shape);
        EXPECT_EQ(gotR, padded(r, nd)) << nn << " by " << nd << ", shape " << static_cast<int>(shape);
      }
    }
  }
}

// The divide-and-conquer step on its own from small sizes up, where every level of
// its recursion falls back to the schoolbook method at once.
TEST(NativeDivision, OneLevelOfDivideAndConquer) {
  std::mt19937_64 gen(22);
  for (Size nd : {4, 5, 7, 16, 33, 61}) {
    for (Shape shape : {Shape::Random, Shape::AllOnes, Shape::TopLikeDivisor}) {
      Division c = shaped(2 * nd, nd, shape, gen);
      c.d.back() |= Word{1} << 63;
      if (compare(c.n.data() + nd, c.d.data(), nd) >= 0) c.n.back() = c.d.back() - 1;
      Mpz n, d, q, r;
      set(n, c.n);
      set(d, c.d);
      mpz_tdiv_qr(q.get(), r.get(), n.get(), d.get());
      Words gotQ(nd);
      Word top = divDivideAndConquer(gotQ.data(), c.n.data(), c.d.data(), nd);
      EXPECT_EQ(top, 0u);
      EXPECT_EQ(gotQ, padded(q, nd)) << nd << " words, shape " << static_cast<int>(shape);
      EXPECT_EQ(Words(c.n.begin(), c.n.begin() + static_cast<std::ptrdiff_t>(nd)), padded(r, nd))
          << nd << " words, shape " << static_cast<int>(shape);
    }
  }
}

TEST(NativeGcd, AgreesWithGmp) {
  std::mt19937_64 gen(23);
  for (Size n : {2, 3, 10, 61, 200}) {
    for (int kind = 0; kind < 3; ++kind) {
      // A shared factor g of a third of the size, so that the gcd has several words.
      Words g(n / 3 + 1), x(n), y(n);
      for (Word& w : g) w = gen();
      for (Word& w : x) w = kind == 1 ? ~Word{0} : gen();
      for (Word& w : y) w = kind == 2 ? x[&w - y.data()] ^ (gen() % 2) : gen();
      Mpz mg, a, b, want;
      set(mg, g);
      set(a, x);
      set(b, y);
      mpz_mul(a.get(), a.get(), mg.get());
      mpz_mul(b.get(), b.get(), mg.get());
      if (mpz_cmp(a.get(), b.get()) < 0) mpz_swap(a.get(), b.get());
      mpz_gcd(want.get(), a.get(), b.get());
      Words wa = wordsOf(a), wb = wordsOf(b), r(wb.size());
      ScratchWords scratch(gcdScratchWords(wa.size(), wb.size()));
      Size size = gcd(r.data(), wa.data(), wa.size(), wb.data(), wb.size(), scratch.data());
      r.resize(size);
      EXPECT_EQ(r, wordsOf(want)) << n << " words, kind " << kind;
    }
  }
}

}  // namespace
}  // namespace karnix::native
