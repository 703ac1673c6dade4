#include "backend/native/word_ops.hpp"

#include <bit>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace karnix::native {

namespace {

using detail::UInt128;

void copyWords(Word* r, const Word* a, Size n) noexcept {
  if (n != 0 && r != a) std::memmove(r, a, n * sizeof(Word));
}

// Two words by one, with a reciprocal of the normalised divisor computed once, so the
// loops below multiply instead of dividing; the quotient and remainder are exactly
// those of the plain division.
class Divisor {
 public:
  explicit Divisor(Word normalised) noexcept
      : d_(normalised), v_(static_cast<Word>(((static_cast<UInt128>(~normalised) << 64) | ~Word{0}) / normalised)) {}
  Word d() const noexcept { return d_; }
  // (hi * 2^64 + lo) / d with hi < d; the remainder replaces hi.
  Word divide(Word& hi, Word lo) const noexcept {
    UInt128 q = static_cast<UInt128>(v_) * hi + ((static_cast<UInt128>(hi) << 64) | lo);
    Word q1 = static_cast<Word>(q >> 64) + 1;
    Word q0 = static_cast<Word>(q);
    Word r = lo - q1 * d_;
    if (r > q0) {
      --q1;
      r += d_;
    }
    if (r >= d_) {
      ++q1;
      r -= d_;
    }
    hi = r;
    return q1;
  }

 private:
  Word d_;
  Word v_;
};

// x -= y over n words; returns the borrow out of the top.
Word subWords(Word* x, const Word* y, Size n) noexcept {
  Word borrow = 0;
  for (Size i = 0; i < n; ++i) {
    Word a = x[i];
    Word d = a - y[i];
    Word b1 = d > a;
    x[i] = d - borrow;
    borrow = b1 | (x[i] > d);
  }
  return borrow;
}

Size trimmedSize(const Word* a, Size n) noexcept {
  while (n > 0 && a[n - 1] == 0) --n;
  return n;
}

// The exponent e + 64 i, held inside the range of an Int.
Int wordExponent(Int e, Size i) noexcept {
  Int step = static_cast<Int>(64 * i);
  if (e > 0 && step > LLONG_MAX - e) return LLONG_MAX;
  return e + step;
}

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

// r -= a * w over n words; returns the borrow word.
Word subMulWord(Word* r, const Word* a, Size n, Word w) noexcept {
  Word c = 0;
  for (Size i = 0; i < n; ++i) {
    UInt128 p = static_cast<UInt128>(a[i]) * w + c;
    Word lo = static_cast<Word>(p);
    Word t = r[i] - lo;
    c = static_cast<Word>(p >> 64) + (t > r[i]);
    r[i] = t;
  }
  return c;
}

// r = x * cx + y * cy (n + 1 words) where cx and cy have opposite signs (or one is 0)
// and the result is known to be non-negative.
void combine(Word* r, const Word* x, Int cx, const Word* y, Int cy, Size n) noexcept {
  if (cx < cy) {  // the non-negative factor first
    std::swap(x, y);
    std::swap(cx, cy);
  }
  r[n] = mulAddWord(r, x, n, static_cast<Word>(cx));
  r[n] -= subMulWord(r, y, n, wordFromAbsIntRaw(cy));
}

constexpr Word kDecimalChunk = 10000000000000000000u;  // 10^19, the largest power of ten in a word
constexpr Size kDecimalChunkDigits = 19;

}  // namespace

Int compare(const Word* a, const Word* b, Size n) noexcept {
  for (Size i = n; i-- > 0;) {
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  }
  return 0;
}

Word add(Word* r, const Word* a, Size na, const Word* b, Size nb) noexcept {
  Word carry = 0;
  Size i = 0;
  for (; i < nb; ++i) {
    Word2 s = plusWord3Raw(a[i], b[i], carry);
    r[i] = s.lo;
    carry = s.hi;
  }
  for (; i < na && carry != 0; ++i) {
    r[i] = a[i] + 1;
    carry = r[i] == 0;
  }
  copyWords(r + i, a + i, na - i);
  return carry;
}

Word mulAddWord(Word* r, const Word* a, Size na, Word w, Word c) noexcept {
  for (Size i = 0; i < na; ++i) {
    UInt128 p = static_cast<UInt128>(a[i]) * w + c;
    r[i] = static_cast<Word>(p);
    c = static_cast<Word>(p >> 64);
  }
  return c;
}

void mul(Word* r, const Word* a, Size na, const Word* b, Size nb) noexcept {
  std::memset(r, 0, (na + nb) * sizeof(Word));
  // Low zero words contribute nothing.
  Size za = 0;
  while (za < na && a[za] == 0) ++za;
  Size zb = 0;
  while (zb < nb && b[zb] == 0) ++zb;
  for (Size j = zb; j < nb; ++j) {
    Word bj = b[j];
    if (bj == 0) continue;
    // Row j: r[za + j ..] += a[za ..] * b[j]; the words above the row are still zero.
    Word c = 0;
    Word* row = r + j;
    for (Size i = za; i < na; ++i) {
      UInt128 p = static_cast<UInt128>(a[i]) * bj + row[i] + c;
      row[i] = static_cast<Word>(p);
      c = static_cast<Word>(p >> 64);
    }
    row[na] = c;
  }
}

Word shiftLeftBits(Word* r, const Word* a, Size n, unsigned bits) noexcept {
  Word c = 0;
  for (Size i = 0; i < n; ++i) {
    Word w = a[i];
    r[i] = (w << bits) | c;
    c = w >> (64 - bits);
  }
  return c;
}

void shiftRightBits(Word* r, const Word* a, Size n, unsigned bits) noexcept {
  Word c = 0;
  for (Size i = n; i-- > 0;) {
    Word w = a[i];
    r[i] = (w >> bits) | c;
    c = w << (64 - bits);
  }
}

Word divRemWord(Word* q, const Word* n, Size nn, Word w) noexcept {
  if (nn == 0) return 0;
  auto s = static_cast<unsigned>(std::countl_zero(w));
  Divisor d(w << s);
  Word r = 0;
  if (s == 0) {
    for (Size i = nn; i-- > 0;) {
      Word qi = d.divide(r, n[i]);
      if (q != nullptr) q[i] = qi;
    }
    return r;
  }
  // The dividend shifted left by s on the fly: its top word is below the divisor.
  r = n[nn - 1] >> (64 - s);
  for (Size i = nn; i-- > 0;) {
    Word lo = (n[i] << s) | (i > 0 ? n[i - 1] >> (64 - s) : 0);
    Word qi = d.divide(r, lo);
    if (q != nullptr) q[i] = qi;
  }
  return r >> s;
}

void divRem(Word* q, Word* r, const Word* n, Size nn, const Word* d, Size nd, Word* scratch) noexcept {
  auto s = static_cast<unsigned>(std::countl_zero(d[nd - 1]));
  Word* x = scratch;       // nn + 1 words: n shifted left by s, then the shifted remainder
  Word* dn = x + nn + 1;   // nd words: d shifted left by s, its top bit set
  Word* p = dn + nd;       // nd + 1 words: dn times the quotient word being tried
  if (s == 0) {
    copyWords(x, n, nn);
    x[nn] = 0;
    copyWords(dn, d, nd);
  } else {
    x[nn] = shiftLeftBits(x, n, nn, s);
    shiftLeftBits(dn, d, nd, s);
  }
  Size nx = x[nn] != 0 ? nn + 1 : nn;
  Size k = nd;
  Size t = nx - k;
  Size nq = nn - nd + 1;

  // The first quotient word is 0 or 1: dn is normalised.
  if (t < nq) {
    bool one = compare(x + t, dn, k) >= 0;
    if (one) subWords(x + t, dn, k);
    if (q != nullptr) q[t] = one;
  }
  Divisor top(dn[k - 1]);
  for (Size j = t; j-- > 0;) {
    // Estimate from the window's top two words and dn's top word; the estimate is never
    // too small, and the loop below corrects it down.
    Word xt = x[k + j];
    Word xs = x[k + j - 1];
    Word qj;
    if (xt >= top.d()) {
      qj = ~Word{0};
    } else {
      Word hi = xt;
      qj = top.divide(hi, xs);
    }
    p[k] = mulAddWord(p, dn, k, qj);
    // The window x[j .. j + k] (the words above are zero by now) against p.
    while (compare(x + j, p, k + 1) < 0) {
      --qj;
      p[k] -= subWords(p, dn, k);
    }
    if (q != nullptr) q[j] = qj;
    if (qj != 0) subWords(x + j, p, k + 1);
  }

  if (r == nullptr) return;
  // The remainder is in x[0 .. k - 1]; shift it back.
  if (s == 0) {
    copyWords(r, x, k);
  } else {
    shiftRightBits(r, x, k, s);
  }
}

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
  copyWords(u, a, na);
  copyWords(v, b, nb);
  Size nu = na;
  Size nv = nb;
  for (;;) {
    if (nv == 0) {
      copyWords(r, u, nu);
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
    Int ca = 1, cb = 0, cc = 0, cd = 1;
    while (vh + cc > 0 && vh + cd > 0) {
      Int q = (uh + ca) / (vh + cc);
      if (q != (uh + cb) / (vh + cd)) break;
      ca = std::exchange(cc, ca - q * cc);
      cb = std::exchange(cd, cb - q * cd);
      uh = std::exchange(vh, uh - q * vh);
    }
    if (cb == 0) {
      // Not one step is decided by the leading bits: one full step.
      divRem(nullptr, u, u, nu, v, nv, divScratch);
      nu = trimmedSize(u, nv);
      std::swap(u, v);
      std::swap(nu, nv);
      continue;
    }
    // (u, v) = (A u + B v, C u + D v); the signs alternate, so each is a difference.
    std::memset(v + nv, 0, (nu - nv) * sizeof(Word));
    combine(nextU, u, ca, v, cb, nu);
    combine(nextV, u, cc, v, cd, nu);
    std::swap(u, nextU);
    std::swap(v, nextV);
    nu = trimmedSize(u, nu + 1);
    nv = trimmedSize(v, nu);
  }
}

double encodeDouble(const Word* a, Size na, Int e) noexcept {
  double s = 0.0;
  for (Size i = 0; i < na; ++i) s += wordEncodeDoubleRaw(a[i], wordExponent(e, i));
  return s;
}

std::string toDecimal(const Word* a, Size na) {
  ScratchWords copy(na);
  Word* n = copy.data();
  copyWords(n, a, na);
  std::vector<Word> chunks;  // 19 digits each, least significant first
  chunks.reserve(na * 20 / 19 + 1);
  while (na > 0) {
    chunks.push_back(divRemWord(n, n, na, kDecimalChunk));
    na = trimmedSize(n, na);
  }
  std::string out = std::to_string(chunks.back());
  char digits[kDecimalChunkDigits];
  for (Size c = chunks.size() - 1; c-- > 0;) {
    Word w = chunks[c];
    for (Size i = kDecimalChunkDigits; i-- > 0; w /= 10) digits[i] = static_cast<char>('0' + w % 10);
    out.append(digits, kDecimalChunkDigits);
  }
  return out;
}

}  // namespace karnix::native
