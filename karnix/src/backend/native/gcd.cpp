// Greatest common divisors of word arrays: Euclid's algorithm, with runs of steps whose
// quotients the leading bits decide taken at once (Lehmer).
#include <bit>
#include <cstring>
#include <utility>

#include "backend/native/word_ops.hpp"

namespace karnix::native {

namespace {

__extension__ typedef __int128 Int128;

// Lehmer's steps look at the top bits of u: one word's worth (61 bits, so that the
// cofactors and their products with the quotients stay inside an Int) while u is short,
// and two words' worth (122 bits) from kDoubleDigitWords words on, where halving the
// passes over u and v pays for the dearer 128-bit steps. bench_backend's Gcd runs at
// 10, 100 and 1,000 words chose the switch.
constexpr Size kSingleDigitBits = 61;
constexpr Size kDoubleDigitBits = 122;
constexpr Size kDoubleDigitWords = 100;
// The cofactors stay below this, so that each term of combine stays below 2^125.
constexpr Int128 kCofactorLimit = Int128{1} << 61;

// 64 bits of a from bit shift on (a has n words; the words above count as zero).
Word bitsFrom(const Word* a, Size n, Size shift) noexcept {
  Size w = shift / 64;
  auto b = static_cast<unsigned>(shift % 64);
  Word lo = w < n ? a[w] >> b : 0;
  Word hi = b != 0 && w + 1 < n ? a[w + 1] << (64 - b) : 0;
  return lo | hi;
}

// The digit of a from bit shift on: one word, or two.
template <class Digit>
Digit digitFrom(const Word* a, Size n, Size shift) noexcept {
  if constexpr (sizeof(Digit) == sizeof(Word)) {
    return static_cast<Digit>(bitsFrom(a, n, shift));
  } else {
    return static_cast<Int128>((static_cast<detail::UInt128>(bitsFrom(a, n, shift + 64)) << 64) |
                               bitsFrom(a, n, shift));
  }
}

Int128 magnitude(Int128 x) noexcept { return x < 0 ? -x : x; }

// x / y for 0 < y and 0 <= x. Most quotients of Euclid's steps are below 4, found by
// subtracting; the rest divide in one word when they can.
template <class Digit>
Digit quotient(Digit x, Digit y) noexcept {
  for (Digit q = 0; q < 3; ++q) {
    if (x < y) return q;
    x -= y;
  }
  if (x < y) return 3;
  // Here x >= y, so y fits one word whenever x does.
  if constexpr (sizeof(Digit) > sizeof(Word)) {
    if ((x >> 64) == 0) return 3 + static_cast<Word>(x) / static_cast<Word>(y);
  }
  return 3 + x / y;
}

Size trimmedSize(const Word* a, Size n) noexcept {
  while (n > 0 && a[n - 1] == 0) --n;
  return n;
}

// The cofactors of a run of Lehmer steps: the next pair is (A u + B v, C u + D v).
struct Cofactors {
  Int a, b, c, d;
};

// Euclid's steps on the top digitBits bits of u and the same bits of v (v <= u, nu >= 2)
// for as long as both bounds of each quotient agree, which makes them the steps of the
// full numbers (Lehmer's condition), and the cofactors stay small.
template <class Digit, Size digitBits>
Cofactors lehmerSteps(const Word* u, Size nu, const Word* v, Size nv) noexcept {
  Size bits = 64 * nu - static_cast<Size>(std::countl_zero(u[nu - 1]));
  Size shift = bits > digitBits ? bits - digitBits : 0;
  Digit uh = digitFrom<Digit>(u, nu, shift);
  Digit vh = digitFrom<Digit>(v, nv, shift);
  Digit a = 1, b = 0, c = 0, d = 1;
  while (vh + c > 0 && vh + d > 0) {
    Digit q = quotient(uh + a, vh + c);
    if (q >= kCofactorLimit || q != quotient(uh + b, vh + d)) break;
    Digit nextC = a - q * c;
    Digit nextD = b - q * d;
    if (magnitude(nextC) >= kCofactorLimit || magnitude(nextD) >= kCofactorLimit) break;
    a = std::exchange(c, nextC);
    b = std::exchange(d, nextD);
    uh = std::exchange(vh, uh - q * vh);
  }
  return {static_cast<Int>(a), static_cast<Int>(b), static_cast<Int>(c), static_cast<Int>(d)};
}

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
    Cofactors k = nu < kDoubleDigitWords ? lehmerSteps<Int, kSingleDigitBits>(u, nu, v, nv)
                                         : lehmerSteps<Int128, kDoubleDigitBits>(u, nu, v, nv);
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
