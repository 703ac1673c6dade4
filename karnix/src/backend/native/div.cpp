#include "backend/native/div.hpp"

#include "backend/native/add_sub.hpp"
#include "backend/native/divisor.hpp"
#include "backend/native/mul.hpp"
#include "backend/native/word_ops.hpp"

namespace karnix::native {

namespace {

using detail::UInt128;

Word divideAndConquer(Word* q, Word* n, const Word* d, Size nd) noexcept;

// The window w (nd + b words, b <= nd) divided by d: the b quotient words go to q and
// the remainder to w[0 .. nd). The quotient is first taken from w's top 2b words and d's
// top b words; it is then at most 2 too large, which subtracting it times d's low words
// shows, and the loop below corrects.
Word divBlock(Word* q, Word* w, Size b, const Word* d, Size nd) noexcept {
  if (b < 2) return divSchoolbook(q, w, nd + b, d, nd);
  Size low = nd - b;
  Word qh = b >= DivThresholds::divideAndConquer ? divideAndConquer(q, w + low, d + low, b)
                                                 : divSchoolbook(q, w + low, 2 * b, d + low, b);
  if (low == 0) return qh;
  ScratchWords product(nd);
  mulAny(product.data(), q, b, d, low);
  Word borrow = subN(w, w, product.data(), nd);
  if (qh != 0) borrow += subN(w + b, w + b, d, low);
  while (borrow != 0) {
    qh -= subWord(q, q, b, 1);
    borrow -= addN(w, w, d, nd);
  }
  return qh;
}

// n (2 nd words) by d: the high half of the quotient, then the low half.
Word divideAndConquer(Word* q, Word* n, const Word* d, Size nd) noexcept {
  Size lo = nd / 2;
  Size hi = nd - lo;
  Word qh = divBlock(q + lo, n + lo, hi, d, nd);
  divBlock(q, n, lo, d, nd);
  return qh;
}

}  // namespace

Word divSchoolbook(Word* q, Word* n, Size nn, const Word* d, Size nd) noexcept {
  Size qn = nn - nd;
  Word qh = compare(n + qn, d, nd) >= 0 ? 1 : 0;
  if (qh != 0) subN(n + qn, n + qn, d, nd);
  Word d1 = d[nd - 1];
  Word d0 = d[nd - 2];
  Divisor top(d1);
  for (Size j = qn; j-- > 0;) {
    // The window n[j .. j + nd] is below d * 2^64. Estimate its quotient word from its top
    // three words and d's top two: the estimate is then at most one too large.
    Word n2 = n[j + nd];
    Word n1 = n[j + nd - 1];
    Word n0 = n[j + nd - 2];
    Word qj;
    Word rj;
    bool rjFits = true;
    if (n2 >= d1) {
      qj = ~Word{0};
      rj = n1 + d1;
      rjFits = rj >= n1;
    } else {
      rj = n2;
      qj = top.divide(rj, n1);
    }
    while (rjFits && static_cast<UInt128>(qj) * d0 > ((static_cast<UInt128>(rj) << 64) | n0)) {
      --qj;
      rj += d1;
      rjFits = rj >= d1;
    }
    Word borrow = subMul1(n + j, d, nd, qj);
    if (borrow > n2) {
      --qj;
      addN(n + j, n + j, d, nd);
    }
    n[j + nd] = 0;
    q[j] = qj;
  }
  return qh;
}

Word divDivideAndConquer(Word* q, Word* n, const Word* d, Size nd) noexcept {
  return divideAndConquer(q, n, d, nd);
}

Word divNormalised(Word* q, Word* n, Size nn, const Word* d, Size nd) noexcept {
  Size qn = nn - nd;
  if (nd < DivThresholds::divideAndConquer || qn < DivThresholds::divideAndConquer) {
    return divSchoolbook(q, n, nn, d, nd);
  }
  // Blocks of nd quotient words from the top, the first one shorter.
  Size b = qn % nd == 0 ? nd : qn % nd;
  Size at = qn - b;
  Word qh = divBlock(q + at, n + at, b, d, nd);
  while (at > 0) {
    at -= nd;
    divBlock(q + at, n + at, nd, d, nd);
  }
  return qh;
}

}  // namespace karnix::native
