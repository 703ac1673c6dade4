// The native carry chains: carries and borrows through every word, with a carry in,
// in place, and across the blocks of four words and the words after them.
#include "backend/native/add_sub.hpp"

#include <gtest/gtest.h>

#include <random>

#include "native_test_support.hpp"

namespace karnix::native {
namespace {

using namespace karnix::native::testing;

TEST(NativeCarryChain, AgreesWithGmpOnEveryShape) {
  std::mt19937_64 gen(41);
  for (Size n : {1, 3, 4, 5, 8, 9, 31}) {
    for (int kind = 0; kind < 3; ++kind) {
      for (Word carryIn : {0, 1}) {
        // All ones against one: a carry through every word; random; and a against itself.
        Words a(n), b(n);
        for (Size i = 0; i < n; ++i) {
          a[i] = kind == 0 ? ~Word{0} : gen();
          b[i] = kind == 0 ? (i == 0 ? 1 : 0) : kind == 1 ? gen() : a[i];
        }
        Mpz za, zb, want;
        set(za, a);
        set(zb, b);
        mpz_add(want.get(), za.get(), zb.get());
        mpz_add_ui(want.get(), want.get(), carryIn);
        Words sum = a;  // in place: r is a
        Word carry = addN(sum.data(), sum.data(), b.data(), n, carryIn);
        EXPECT_EQ(sum, padded(want, n)) << n << " words, kind " << kind;
        EXPECT_EQ(carry, mpz_sizeinbase(want.get(), 2) > 64 * n ? 1u : 0u) << n << " words, kind " << kind;

        // a - b - borrow, and the borrow out when b + borrow exceeds a.
        Words difference(n);
        Word borrow = subN(difference.data(), a.data(), b.data(), n, carryIn);
        mpz_sub(want.get(), za.get(), zb.get());
        mpz_sub_ui(want.get(), want.get(), carryIn);
        EXPECT_EQ(borrow, mpz_sgn(want.get()) < 0 ? 1u : 0u) << n << " words, kind " << kind;
        if (borrow != 0) {
          Mpz wrap;
          mpz_setbit(wrap.get(), 64 * n);
          mpz_add(want.get(), want.get(), wrap.get());
        }
        EXPECT_EQ(difference, padded(want, n)) << n << " words, kind " << kind;
      }
    }
  }
}

}  // namespace
}  // namespace karnix::native
