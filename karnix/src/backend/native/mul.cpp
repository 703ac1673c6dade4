#include "backend/native/mul.hpp"

#include <algorithm>
#include <cstring>

#include "backend/native/add_sub.hpp"
#include "backend/native/word_ops.hpp"

namespace karnix::native {

namespace {

using detail::UInt128;

Word high(UInt128 x) noexcept { return static_cast<Word>(x >> 64); }

// ---- Karatsuba: three half-size products, with the middle term from |a0 - a1| |b0 - b1| ----

// |lo - hi| over m words, hi having h <= m words (zero above); true when lo < hi.
bool diffPadded(Word* r, const Word* lo, Size m, const Word* hi, Size h) noexcept {
  if (h == m) return absDiff(r, lo, hi, m);
  bool topZero = std::all_of(lo + h, lo + m, [](Word w) { return w == 0; });
  if (topZero && compare(lo, hi, h) < 0) {
    subN(r, hi, lo, h);
    std::fill(r + h, r + m, Word{0});
    return true;
  }
  Word borrow = subN(r, lo, hi, h);
  subWord(r + h, lo + h, m - h, borrow);
  return false;
}

// Scratch words that karatsuba needs below a product of n words (enough whichever
// levels fall back to the schoolbook method).
Size karatsubaScratch(Size n) noexcept {
  if (n < 2) return 0;
  Size m = n - n / 2;
  return 4 * m + std::max(2 * m, karatsubaScratch(m));
}

void karatsuba(Word* r, const Word* a, const Word* b, Size n, bool square, Word* s) noexcept;

void karatsubaOrBasecase(Word* r, const Word* a, const Word* b, Size n, bool square, Word* s) noexcept {
  Size threshold = square ? MulThresholds::sqrKaratsuba : MulThresholds::karatsuba;
  if (n >= threshold) {
    karatsuba(r, a, b, n, square, s);
  } else if (square) {
    sqrBasecase(r, a, n);
  } else {
    mulBasecase(r, a, n, b, n);
  }
}

// a = a0 + a1 X and b = b0 + b1 X with X = 2^(64 m), a0 and b0 of m words, a1 and b1 of
// h = n - m words: a b = z0 + (z0 + z2 - (a0 - a1)(b0 - b1)) X + z2 X^2.
void karatsuba(Word* r, const Word* a, const Word* b, Size n, bool square, Word* s) noexcept {
  Size h = n / 2;
  Size m = n - h;
  Word* da = s;
  Word* db = da + m;
  Word* z1 = db + m;  // 2m words
  Word* next = z1 + 2 * m;
  // The sign of (a0 - a1)(b0 - b1); a square is never negative.
  bool negative = diffPadded(da, a, m, a + m, h);
  negative = square ? false : negative != diffPadded(db, b, m, b + m, h);
  karatsubaOrBasecase(r, a, b, m, square, next);
  karatsubaOrBasecase(r + 2 * m, a + m, b + m, h, square, next);
  karatsubaOrBasecase(z1, da, square ? da : db, m, square, next);

  // The middle term t = z0 + z2 -+ z1, with its carry word c (the value is never negative).
  Word* t = next;
  Word c = addN(t, r, r + 2 * m, 2 * h);
  c = addWord(t + 2 * h, r + 2 * h, 2 * m - 2 * h, c);
  if (negative) {
    c += addN(t, t, z1, 2 * m);
  } else {
    c -= subN(t, t, z1, 2 * m);
  }
  addInto(r + m, 2 * n - m, t, 2 * m);
  if (c != 0) addWord(r + 3 * m, r + 3 * m, 2 * n - 3 * m, c);
}

// One level of Karatsuba whatever n's size (n >= 2), the usual choice below.
void karatsubaTop(Word* r, const Word* a, const Word* b, Size n, bool square) noexcept {
  ScratchWords s(karatsubaScratch(n));
  karatsuba(r, a, b, n, square, s.data());
}

// ---- Three-way Toom-Cook: five products at the points 0, 1, -1, 2 and infinity ----

// x /= 3 over n words, x a multiple of 3: multiplies by the inverse of 3 modulo 2^64.
void divExactBy3(Word* x, Size n) noexcept {
  constexpr Word kInverse3 = 0xAAAAAAAAAAAAAAABu;
  Word borrow = 0;
  for (Size i = 0; i < n; ++i) {
    Word s = x[i];
    Word t = s - borrow;
    Word q = t * kInverse3;
    x[i] = q;
    borrow = high(static_cast<UInt128>(q) * 3) + (s < borrow);
  }
}

// x /= 2 over n words, x even.
void halve(Word* x, Size n) noexcept {
  for (Size i = 0; i + 1 < n; ++i) x[i] = (x[i] >> 1) | (x[i + 1] << 63);
  x[n - 1] >>= 1;
}

// The values of x0 + x1 X + x2 X^2 at 1, -1 (as a magnitude and a sign) and 2, each in k + 1
// words; x0 and x1 have k words, x2 has h.
struct Evaluation {
  Word* at1;
  Word* atMinus1;
  Word* at2;
  bool minus1Negative;
};

Evaluation evaluate(const Word* x, Size k, Size h, Word* s) noexcept {
  Evaluation e{s, s + (k + 1), s + 2 * (k + 1), false};
  // at1 = x0 + x2 for now, then |x0 + x2 - x1| and x0 + x1 + x2.
  std::memcpy(e.at1, x, k * sizeof(Word));
  e.at1[k] = 0;
  addInto(e.at1, k + 1, x + 2 * k, h);
  std::memcpy(e.at2, x + k, k * sizeof(Word));  // x1, padded
  e.at2[k] = 0;
  e.minus1Negative = absDiff(e.atMinus1, e.at1, e.at2, k + 1);
  addInto(e.at1, k + 1, x + k, k);
  // at2 = x0 + 2 x1 + 4 x2 = (x0 + x1 + x2) + x1 + 3 x2.
  std::memcpy(e.at2, e.at1, (k + 1) * sizeof(Word));
  addInto(e.at2, k + 1, x + k, k);
  Word c = addMul1(e.at2, x + 2 * k, h, 3);
  addWord(e.at2 + h, e.at2 + h, k + 1 - h, c);
  return e;
}

void toom3(Word* r, const Word* a, const Word* b, Size n, bool square) noexcept {
  Size k = (n + 2) / 3;
  Size h = n - 2 * k;
  Size w = 2 * k + 2;  // words of each product of evaluated values
  ScratchWords scratch(6 * (k + 1) + 3 * w);
  Word* s = scratch.data();
  Evaluation ea = evaluate(a, k, h, s);
  Evaluation eb = square ? ea : evaluate(b, k, h, s + 3 * (k + 1));
  Word* v1 = s + 6 * (k + 1);
  Word* vm1 = v1 + w;
  Word* v2 = vm1 + w;
  auto product = [square](Word* out, const Word* x, const Word* y, Size len) {
    if (square) {
      sqrN(out, x, len);
    } else {
      mulN(out, x, y, len);
    }
  };
  product(r, a, b, k);                    // v0 = c0
  product(r + 4 * k, a + 2 * k, b + 2 * k, h);  // vinf = c4
  product(v1, ea.at1, eb.at1, k + 1);
  product(vm1, ea.atMinus1, eb.atMinus1, k + 1);
  product(v2, ea.at2, eb.at2, k + 1);
  bool vm1Negative = ea.minus1Negative != eb.minus1Negative;
  const Word* v0 = r;
  const Word* vinf = r + 4 * k;

  // With c(x) = c0 + c1 x + ... + c4 x^4:
  // v2 = (v2 - vm1) / 3 = c1 + c2 + 3 c3 + 5 c4; vm1 = (v1 - vm1) / 2 = c1 + c3; v1 = v1 - v0.
  if (vm1Negative) {
    addN(v2, v2, vm1, w);
    addN(vm1, v1, vm1, w);
  } else {
    subN(v2, v2, vm1, w);
    subN(vm1, v1, vm1, w);
  }
  divExactBy3(v2, w);
  halve(vm1, w);
  subFrom(v1, w, v0, 2 * k);  // c1 + c2 + c3 + c4
  // c3 = (v2 - v1) / 2 - 2 c4, c2 = v1 - (c1 + c3) - c4, c1 = (c1 + c3) - c3.
  subN(v2, v2, v1, w);
  halve(v2, w);
  subFrom(v2, w, vinf, 2 * h);
  subFrom(v2, w, vinf, 2 * h);
  subN(v1, v1, vm1, w);
  subFrom(v1, w, vinf, 2 * h);
  subN(vm1, vm1, v2, w);

  std::fill(r + 2 * k, r + 4 * k, Word{0});
  auto place = [&](const Word* coefficient, Size offset) {
    Size room = 2 * n - offset;
    addInto(r + offset, room, coefficient, std::min(w, room));
  };
  place(vm1, k);
  place(v1, 2 * k);
  place(v2, 3 * k);
}

}  // namespace

void mulBasecase(Word* r, const Word* a, Size na, const Word* b, Size nb) noexcept {
  r[na] = mul1(r, a, na, b[0]);
  for (Size j = 1; j < nb; ++j) r[na + j] = addMul1(r + j, a, na, b[j]);
}

void sqrBasecase(Word* r, const Word* a, Size n) noexcept {
  if (n == 1) {
    UInt128 p = static_cast<UInt128>(a[0]) * a[0];
    r[0] = static_cast<Word>(p);
    r[1] = high(p);
    return;
  }
  // The cross products a[i] a[j], i < j, each once...
  r[0] = 0;
  r[n] = mul1(r + 1, a + 1, n - 1, a[0]);
  for (Size i = 1; i + 1 < n; ++i) r[n + i] = addMul1(r + 2 * i + 1, a + i + 1, n - i - 1, a[i]);
  r[2 * n - 1] = 0;
  // ...doubled, with the squares a[i]^2 added on the diagonal.
  Word bit = 0;
  Word c = 0;
  for (Size i = 0; i < n; ++i) {
    Word x0 = r[2 * i];
    Word x1 = r[2 * i + 1];
    Word d0 = (x0 << 1) | bit;
    Word d1 = (x1 << 1) | (x0 >> 63);
    bit = x1 >> 63;
    UInt128 sq = static_cast<UInt128>(a[i]) * a[i];
    UInt128 t = static_cast<UInt128>(d0) + static_cast<Word>(sq) + c;
    r[2 * i] = static_cast<Word>(t);
    t = static_cast<UInt128>(d1) + high(sq) + high(t);
    r[2 * i + 1] = static_cast<Word>(t);
    c = high(t);
  }
}

void mulKaratsuba(Word* r, const Word* a, const Word* b, Size n) noexcept { karatsubaTop(r, a, b, n, false); }
void sqrKaratsuba(Word* r, const Word* a, Size n) noexcept { karatsubaTop(r, a, a, n, true); }
void mulToom3(Word* r, const Word* a, const Word* b, Size n) noexcept { toom3(r, a, b, n, false); }
void sqrToom3(Word* r, const Word* a, Size n) noexcept { toom3(r, a, a, n, true); }

void mulN(Word* r, const Word* a, const Word* b, Size n) noexcept {
  if (n < MulThresholds::karatsuba) {
    mulBasecase(r, a, n, b, n);
  } else if (n < MulThresholds::toom3) {
    mulKaratsuba(r, a, b, n);
  } else {
    mulToom3(r, a, b, n);
  }
}

void sqrN(Word* r, const Word* a, Size n) noexcept {
  if (n < MulThresholds::sqrKaratsuba) {
    sqrBasecase(r, a, n);
  } else if (n < MulThresholds::sqrToom3) {
    sqrKaratsuba(r, a, n);
  } else {
    sqrToom3(r, a, n);
  }
}

void mulAny(Word* r, const Word* a, Size na, const Word* b, Size nb) noexcept {
  if (na < nb) {
    std::swap(a, b);
    std::swap(na, nb);
  }
  if (na == nb) {
    // Equal operands, whether one object or two, take the squaring path.
    bool same = a == b || (na >= MulThresholds::karatsuba && std::memcmp(a, b, na * sizeof(Word)) == 0);
    if (same) {
      sqrN(r, a, na);
    } else {
      mulN(r, a, b, na);
    }
    return;
  }
  if (nb < MulThresholds::karatsuba) {
    mulBasecase(r, a, na, b, nb);
    return;
  }
  // Pieces of a of nb words each (the last one shorter), each multiplied by b and added in.
  mulN(r, a, b, nb);
  ScratchWords piece(2 * nb);
  for (Size offset = nb; offset < na;) {
    Size len = std::min(nb, na - offset);
    mulAny(piece.data(), a + offset, len, b, nb);
    Word c = addN(r + offset, r + offset, piece.data(), nb);
    addWord(r + offset + nb, piece.data() + nb, len, c);
    offset += len;
  }
}

}  // namespace karnix::native
