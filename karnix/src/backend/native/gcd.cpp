// Greatest common divisors of word arrays: Euclid's algorithm, with runs of steps whose
// quotients the leading bits decide taken at once (Lehmer).
#include <bit>
#include <cstring>
#include <utility>

#include "backend/native/word_ops.hpp"

namespace karnix::native {

namespace {

__extension__ typedef __int128 Int128;

// Bits of u that Lehmer's steps look at: few enough that the cofactors and their
// products with the quotients stay inside an Int.
constexpr Size kDigitBits = 61;

// 64 bits of a from bit shift on (a has n words; the words above count as zero).
Word bitsFrom(const Word* a, Size n, Size shift) noexcept {
  Size w = shift / 64;
  auto b = static_cast<unsigned>(shift % 64);
  Word lo = w < n ? a[w] >> b : 0;
  Word hi = b != 0 && w + 1 < n ? a[w + 1] << (64 - b) : 0;
  return lo | hi;
}

Size trimmedSize(const Word* a, Size n) noexcept {
  while (n > 0 && a[n - 1] == 0) --n;
  return n;
}

// The cofactors of a run of Lehmer steps: the next pair is (A u + B v, C u + D v).
struct Cofactors {
  Int a, b, c, d;
};

// Both combinations in one pass over u and v (n words each, n + 1 words out). Each is
// known to be non-negative, and each term stays below 2^125, so a signed 128-bit sum
// carries the words along.
void combine(Word* nextU, Word* nextV, const Word* u, const Word* v, Size n, const Cofactors& k) noexcept {
  Int128 cu = 0;
  Int128 cv = 0;
  for (Size i = 0; i < n; ++i) {
    Int128 x = u[i];
    Int128 y = v[i];
    cu += k.a * x + k.b * y;
    cv += k.c * x + k.d * y;
    nextU[i] = static_cast<Word>(cu);
    nextV[i] = static_cast<Word>(cv);
    cu >>= 64;
    cv >>= 64;
  }
  nextU[n] = static_cast<Word>(cu);
  nextV[n] = static_cast<Word>(cv);
}

}  // namespace

Word gcdWord(Word x, Word y) noexcept {
  while (y != 0) {
    Word t = x % y;
    x = y;
    y = t;
  }
  return x;
}

Size gcd(Word* r, const Word* a, Size na, const Word* b, Size nb, Word* scratch) noexcept {
  // Four arrays of na + 1 words: u, v, and the next pair while it is formed.
  Word* u = scratch;
  Word* v = u + (na + 1);
  Word* nextU = v + (na + 1);
  Word* nextV = nextU + (na + 1);
  Word* divScratch = nextV + (na + 1);
  std::memcpy(u, a, na * sizeof(Word));
  std::memcpy(v, b, nb * sizeof(Word));
  Size nu = na;
  Size nv = nb;
  for (;;) {
    if (nv == 0) {
      std::memcpy(r, u, nu * sizeof(Word));
      return nu;
    }
    if (nv == 1) {
      r[0] = gcdWord(v[0], divRemWord(nullptr, u, nu, v[0]));
      return 1;
    }
    // Run Euclid's steps on the top kDigitBits bits of u and the same bits of v for as
    // long as both bounds of each quotient agree; A, B, C, D track the cofactors.
    Size shift = 64 * nu - static_cast<Size>(std::countl_zero(u[nu - 1])) - kDigitBits;
    auto uh = static_cast<Int>(bitsFrom(u, nu, shift));
    auto vh = static_cast<Int>(bitsFrom(v, nv, shift));
    Cofactors k{1, 0, 0, 1};
    while (vh + k.c > 0 && vh + k.d > 0) {
      Int q = (uh + k.a) / (vh + k.c);
      if (q != (uh + k.b) / (vh + k.d)) break;
      k.a = std::exchange(k.c, k.a - q * k.c);
      k.b = std::exchange(k.d, k.b - q * k.d);
      uh = std::exchange(vh, uh - q * vh);
    }
    if (k.b == 0) {
      // Not one step is decided by the leading bits: one full step.
      divRem(nullptr, u, u, nu, v, nv, divScratch);
      nu = trimmedSize(u, nv);
      std::swap(u, v);
      std::swap(nu, nv);
      continue;
    }
    std::memset(v + nv, 0, (nu - nv) * sizeof(Word));
    combine(nextU, nextV, u, v, nu, k);
    std::swap(u, nextU);
    std::swap(v, nextV);
    nu = trimmedSize(u, nu + 1);
    nv = trimmedSize(v, nu);
  }
}

}  // namespace karnix::native
