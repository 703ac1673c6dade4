#include "backend/native/word_ops.hpp"

#include "backend/native/add_sub.hpp"
#include "backend/native/div.hpp"
#include "backend/native/divisor.hpp"
#include "backend/native/mul.hpp"

#include <bit>
#include <climits>
#include <cstring>
#include <utility>

namespace karnix::native {

namespace {

using detail::UInt128;

void copyWords(Word* r, const Word* a, Size n) noexcept {
  if (n != 0 && r != a) std::memmove(r, a, n * sizeof(Word));
}

// The exponent e + 64 i, held inside the range of an Int.
Int wordExponent(Int e, Size i) noexcept {
  Int step = static_cast<Int>(64 * i);
  if (e > 0 && step > LLONG_MAX - e) return LLONG_MAX;
  return e + step;
}

}  // namespace

Int compare(const Word* a, const Word* b, Size n) noexcept {
  for (Size i = n; i-- > 0;) {
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  }
  return 0;
}

Word add(Word* r, const Word* a, Size na, const Word* b, Size nb) noexcept {
  Word carry = addN(r, a, b, nb);
  return addWord(r + nb, a + nb, na - nb, carry);
}

Word sub(Word* r, const Word* a, Size na, const Word* b, Size nb) noexcept {
  Word borrow = subN(r, a, b, nb);
  return subWord(r + nb, a + nb, na - nb, borrow);
}

Word mulAddWord(Word* r, const Word* a, Size na, Word w, Word c) noexcept { return mul1(r, a, na, w, c); }

void mul(Word* r, const Word* a, Size na, const Word* b, Size nb) noexcept { mulAny(r, a, na, b, nb); }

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
  Word* qs = dn + nd;      // nn - nd + 1 words: the quotient when q is null
  if (s == 0) {
    copyWords(x, n, nn);
    x[nn] = 0;
    copyWords(dn, d, nd);
  } else {
    x[nn] = shiftLeftBits(x, n, nn, s);
    shiftLeftBits(dn, d, nd, s);
  }
  // x's top word is below dn's, so the quotient fits its nn - nd + 1 words.
  divNormalised(q != nullptr ? q : qs, x, nn + 1, dn, nd);
  if (r == nullptr) return;
  if (s == 0) {
    copyWords(r, x, nd);
  } else {
    shiftRightBits(r, x, nd, s);
  }
}

double encodeDouble(const Word* a, Size na, Int e) noexcept {
  double s = 0.0;
  for (Size i = 0; i < na; ++i) s += wordEncodeDoubleRaw(a[i], wordExponent(e, i));
  return s;
}

}  // namespace karnix::native
