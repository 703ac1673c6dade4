// Magnitude arithmetic: short cuts here, the general cases in the backend.
#include <algorithm>
#include <bit>
#include <optional>

#include "backend.hpp"
#include "karnix/bignat.hpp"
#include "platform/arith_error.hpp"

namespace karnix {

namespace {

// On equal sizes, longerFirst gives a and shorterSecond gives b, so the pair never names one
// operand twice.
const BigNatRaw& longerFirst(const BigNatRaw& a, const BigNatRaw& b) { return b.size() > a.size() ? b : a; }
const BigNatRaw& shorterSecond(const BigNatRaw& a, const BigNatRaw& b) { return b.size() > a.size() ? a : b; }

// Number of significant bits of a non-zero magnitude.
Word bitLength(const BigNatRaw& a) noexcept { return 64 * a.size() - std::countl_zero(a[a.size() - 1]); }

// floor(a / 2^t), which the caller knows to be below 2^128.
detail::UInt128 bitsFrom(const BigNatRaw& a, Word t) noexcept {
  // i is the word and r the bit offset of t; words past the end read as zero. For t = 70: i = 1, r
  // = 6, a[1] and a[2] are shifted right 6, and a[3]'s low 6 bits fill bits 122 to 127.
  std::size_t i = t / 64;
  unsigned r = t % 64;
  auto at = [&](std::size_t k) -> detail::UInt128 { return k < a.size() ? a[k] : 0; };
  detail::UInt128 low = at(i) | (at(i + 1) << 64);
  if (r == 0) return low;
  return (low >> r) | (at(i + 2) << (128 - r));
}

// The quotient n / d read from the top bits alone, when it fits a word and the top
// bits settle it: with D the top 64 bits of d and N the bits of n from the same
// place, n / d lies between N / (D + 1) and (N + 1) / D, so when floor(N / (D + 1))
// equals floor(N / D) that is the quotient. Such quotients are common (a number
// divided by one of nearly its size) and cost a whole division otherwise.
std::optional<Word> smallQuotient(const BigNatRaw& n, const BigNatRaw& d) noexcept {
  // A normalised d of two or more words has at least 65 bits, so t = dBits - 64 below cannot wrap.
  if (d.size() < 2) return std::nullopt;
  Word dBits = bitLength(d), nBits = bitLength(n);
  // The caller has already ensured n > d, so nBits >= dBits. A gap of at most 63 keeps N below
  // 2^127, inside bitsFrom's limit, and the quotient below 2^64.
  if (nBits - dBits > 63) return std::nullopt;  // the quotient may not fit a word
  Word t = dBits - 64;
  // Exactly d's top 64 bits, so top has bit 63 set.
  auto top = static_cast<Word>(bitsFrom(d, t));
  detail::UInt128 num = bitsFrom(n, t);
  detail::UInt128 high = num / top;
  // Widened because top + 1 reaches 2^64 when top is all ones.
  detail::UInt128 low = num / (static_cast<detail::UInt128>(top) + 1);
  // When the two floor quotients differ, the top bits do not settle the quotient, and the caller
  // falls back to a full division.
  if (high != low) return std::nullopt;
  return static_cast<Word>(high);
}

}  // namespace

// A sum of normalised operands is normalised once the carry word is written or
// dropped, which the backend does: no trimming pass.
BigNatRaw bigNatAdd(const BigNatRaw& a, const BigNatRaw& b) {
  // A zero operand returns the other as it stands.
  if (a.empty()) return b;
  if (b.empty()) return a;
  // One extra word holds a possible carry out of the longer operand.
  return withNewWordArrayRaw(std::max(a.size(), b.size()) + 1,
                             [&](MutableWordArray& r) { backend::bignat_add(r, a, b); });
}

BigNatRaw bigNatAddWordRaw(const BigNatRaw& a, Word w) {
  if (w == 0) return a;
  if (a.empty()) return wordArrayFromWordRaw(w);
  return withNewWordArrayRaw(a.size() + 1, [&](MutableWordArray& r) { backend::bignat_add_word(r, a, w); });
}

// A normalised minuend with fewer words is smaller, so there is no difference. An empty result
// from the backend path means a < b, which bigNatSubUnsafe below turns into Underflow.
std::optional<BigNatRaw> bigNatSub(const BigNatRaw& a, const BigNatRaw& b) {
  if (b.empty()) return a;
  if (a.size() < b.size()) return std::nullopt;
  return withNewWordArrayTrimmedMaybeRaw(a.size(), [&](MutableWordArray& r) { return backend::bignat_sub(r, a, b); });
}

std::optional<BigNatRaw> bigNatSubWordRaw(const BigNatRaw& a, Word w) {
  if (w == 0) return a;
  if (a.empty()) return std::nullopt;
  return withNewWordArrayTrimmedMaybeRaw(a.size(),
                                         [&](MutableWordArray& r) { return backend::bignat_sub_word(r, a, w); });
}

BigNatRaw bigNatSubUnsafe(const BigNatRaw& a, const BigNatRaw& b) {
  if (b.empty()) return a;
  // A shorter minuend is smaller: the backend must not read it past its end.
  if (a.size() < b.size()) throw platform::Underflow();
  auto r = withNewWordArrayTrimmedMaybeRaw(a.size(), [&](MutableWordArray& m) { return backend::bignat_sub(m, a, b); });
  if (!r) throw platform::Underflow();
  return std::move(*r);
}

// The borrow starts as w and ripples up; once it is zero, the remaining words are copied
// unchanged. For a = [5, 1] and w = 7: r[0] = 5 - 7 wraps to 2^64 - 2 with borrow 1, then r[1] =
// 0, and trimming leaves one word.
BigNatRaw bigNatSubWordUnsafeRaw(const BigNatRaw& a, Word w) {
  if (w == 0) return a;
  std::size_t na = a.size();
  return withNewWordArrayTrimmedRaw(na, [&](MutableWordArray& r) {
    Word c = w;
    for (std::size_t i = 0; i < na; ++i) {
      if (c == 0) {
        mwaArrayCopyRaw(r, i, a, i, static_cast<std::ptrdiff_t>(na - i));
        break;
      }
      r[i] = a[i] - c;
      c = a[i] < c;
    }
  });
}

BigNatRaw bigNatMul(const BigNatRaw& a0, const BigNatRaw& b0) {
  const BigNatRaw& a = longerFirst(a0, b0);
  const BigNatRaw& b = shorterSecond(a0, b0);
  // a is the longer operand, so an empty a means both are zero.
  if (a.empty()) return a;
  if (b.empty()) return b;
  if (bigNatIsOneRaw(a)) return b;
  if (bigNatIsOneRaw(b)) return a;
  // The product has at most na + nb words; the top one may be zero, hence the trim.
  return withNewWordArrayTrimmedRaw(a.size() + b.size(), [&](MutableWordArray& r) { backend::bignat_mul(r, a, b); });
}

BigNatRaw bigNatMulWordRaw(const BigNatRaw& a, Word w) {
  if (w == 0) return bigNatZeroRaw();
  if (w == 1) return a;
  if (a.empty()) return bigNatZeroRaw();
  if (bigNatIsOneRaw(a)) return wordArrayFromWordRaw(w);
  // One word by one word is done as a 128-bit product; bigNatFromWord2Raw drops a zero high word.
  if (a.size() == 1) {
    Word2 p = timesWord2Raw(a[0], w);
    return bigNatFromWord2Raw(p.hi, p.lo);
  }
  return withNewWordArrayTrimmedRaw(a.size() + 1, [&](MutableWordArray& r) { backend::bignat_mul_word(r, a, w); });
}

// Every division and modulus path here reports a zero divisor through this throw.
void raiseDivZero_BigNat() { throw platform::DivideByZero(); }

BigNatRaw bigNatQuotWordRaw(const BigNatRaw& n, Word w) {
  if (w == 0) raiseDivZero_BigNat();
  if (w == 1) return n;
  return withNewWordArrayTrimmedRaw(n.size(), [&](MutableWordArray& q) { backend::bignat_quot_word(q, n, w); });
}

Word bigNatRemWordRaw(const BigNatRaw& n, Word w) {
  if (w == 0) raiseDivZero_BigNat();
  if (w == 1 || n.empty()) return 0;
  return backend::bignat_rem_word(n, w);
}

std::pair<BigNatRaw, Word> bigNatQuotRemWordRaw(const BigNatRaw& n, Word w) {
  if (w == 0) raiseDivZero_BigNat();
  if (w == 1) return {n, 0};
  // A one-word n is divided natively: below w gives quotient 0 and remainder n, and equal to w
  // gives 1 and 0.
  if (n.size() == 1) {
    Word c = n[0];
    if (c < w) return {bigNatZeroRaw(), c};
    if (c == w) return {bigNatOneRaw(), 0};
    return {bigNatFromWordRaw(c / w), c % w};
  }
  Word rem = 0;
  BigNatRaw q = withNewWordArrayTrimmedRaw(n.size(),
                                           [&](MutableWordArray& m) { rem = backend::bignat_quotrem_word(m, n, w); });
  return {std::move(q), rem};
}

BigNatRaw bigNatQuot(const BigNatRaw& n, const BigNatRaw& d) {
  if (d.empty()) raiseDivZero_BigNat();
  if (n.empty()) return bigNatZeroRaw();
  if (bigNatIsOneRaw(d)) return n;
  auto order = bigNatCompare(n, d);
  // Quotients of n <= d are settled by the comparison; past this point n > d, which smallQuotient
  // needs.
  if (order < 0) return bigNatZeroRaw();
  if (order == 0) return bigNatOneRaw();
  if (d.size() == 1) return bigNatQuotWordRaw(n, d[0]);
  // Tried only for divisors of two or more words; when the top bits do not settle the quotient, it
  // falls through to the full division of nn - nd + 1 words.
  if (std::optional<Word> q = smallQuotient(n, d)) return bigNatFromWordRaw(*q);
  return withNewWordArrayTrimmedRaw(n.size() - d.size() + 1,
                                    [&](MutableWordArray& q) { backend::bignat_quot(q, n, d); });
}

BigNatRaw bigNatRem(const BigNatRaw& n, const BigNatRaw& d) {
  if (d.empty()) raiseDivZero_BigNat();
  if (n.empty() || bigNatIsOneRaw(d)) return bigNatZeroRaw();
  auto order = bigNatCompare(n, d);
  if (order < 0) return n;
  if (order == 0) return bigNatZeroRaw();
  if (d.size() == 1) return bigNatFromWordRaw(backend::bignat_rem_word(n, d[0]));
  // The remainder is below d, so it fits d's word count.
  return withNewWordArrayTrimmedRaw(d.size(), [&](MutableWordArray& r) { backend::bignat_rem(r, n, d); });
}

std::pair<BigNatRaw, BigNatRaw> bigNatQuotRemRaw(const BigNatRaw& n, const BigNatRaw& d) {
  if (d.empty()) raiseDivZero_BigNat();
  if (n.empty()) return {bigNatZeroRaw(), bigNatZeroRaw()};
  if (bigNatIsOneRaw(d)) return {n, bigNatZeroRaw()};
  auto order = bigNatCompare(n, d);
  if (order < 0) return {bigNatZeroRaw(), n};
  if (order == 0) return {bigNatOneRaw(), bigNatZeroRaw()};
  if (d.size() == 1) {
    auto [q, r] = bigNatQuotRemWordRaw(n, d[0]);
    return {std::move(q), bigNatFromWordRaw(r)};
  }
  return withNewWordArray2TrimmedRaw(n.size() - d.size() + 1, d.size(),
                                     [&](MutableWordArray& q, MutableWordArray& r) {
                                       backend::bignat_quotrem(q, r, n, d);
                                     });
}

Word gcdWordRaw(Word x, Word y) noexcept { return backend::bignat_gcd_word_word(x, y); }

// The gcd of the absolute values, turned back into an Int.
Int gcdIntRaw(Int x, Int y) noexcept {
  return static_cast<Int>(gcdWordRaw(wordFromAbsIntRaw(x), wordFromAbsIntRaw(y)));
}

Word bigNatGcdWordRaw(const BigNatRaw& a, Word w) noexcept {
  if (bigNatIsOneRaw(a) || w == 1) return 1;
  // Equal values are their own gcd, sparing the backend call.
  if (bigNatCompareWordRaw(a, w) == 0) return w;
  return backend::bignat_gcd_word(a, w);
}

BigNatRaw bigNatGcd(const BigNatRaw& a, const BigNatRaw& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  if (bigNatIsOneRaw(a)) return a;
  if (bigNatIsOneRaw(b)) return b;
  // Word-sized operands reduce to word gcds, a one-word operand taking the gcd of the other with
  // it. For larger ones, the larger goes first and the result fits the smaller's words.
  if (a.size() == 1 && b.size() == 1) return bigNatFromWordRaw(backend::bignat_gcd_word_word(a[0], b[0]));
  if (a.size() == 1) return bigNatFromWordRaw(bigNatGcdWordRaw(b, a[0]));
  if (b.size() == 1) return bigNatFromWordRaw(bigNatGcdWordRaw(a, b[0]));
  auto order = bigNatCompare(a, b);
  if (order == 0) return a;
  const BigNatRaw& x = order > 0 ? a : b;
  const BigNatRaw& y = order > 0 ? b : a;
  return withNewWordArrayTrimmedRaw(y.size(), [&](MutableWordArray& r) { backend::bignat_gcd(r, x, y); });
}

BigNatRaw bigNatLcmWordWordRaw(Word x, Word y) {
  if (x == 0 || y == 0) return bigNatZeroRaw();
  if (x == 1) return wordArrayFromWordRaw(y);
  if (y == 1) return wordArrayFromWordRaw(x);
  Word g = backend::bignat_gcd_word_word(x, y);
  // x / g is exact because g divides x, and dividing first keeps the product within two words: x =
  // 4, y = 6 gives g = 2, and 2 * 6 = 12.
  Word2 p = timesWord2Raw(x / g, y);
  return bigNatFromWord2Raw(p.hi, p.lo);
}

BigNatRaw bigNatLcmWordRaw(const BigNatRaw& a, Word w) {
  if (a.empty() || w == 0) return bigNatZeroRaw();
  if (bigNatIsOneRaw(a)) return wordArrayFromWordRaw(w);
  if (w == 1) return a;
  if (a.size() == 1) return bigNatLcmWordWordRaw(a[0], w);
  // a / gcd(a, w) is exact, so lcm = (a / g) * w.
  return bigNatMulWordRaw(bigNatQuotWordRaw(a, bigNatGcdWordRaw(a, w)), w);
}

BigNatRaw bigNatLcm(const BigNatRaw& a, const BigNatRaw& b) {
  if (a.empty() || b.empty()) return bigNatZeroRaw();
  if (bigNatIsOneRaw(a)) return b;
  if (bigNatIsOneRaw(b)) return a;
  if (a.size() == 1 && b.size() == 1) return bigNatLcmWordWordRaw(a[0], b[0]);
  if (a.size() == 1) return bigNatLcmWordRaw(b, a[0]);
  if (b.size() == 1) return bigNatLcmWordRaw(a, b[0]);
  // Divides before multiplying, as above, so the intermediate never exceeds the result.
  return bigNatMul(bigNatQuot(a, bigNatGcd(a, b)), b);
}

// Order matters: m = 1 gives 0 for every b and e, including e = 0. Only then does an empty e give
// 1, so 0^0 mod m is 1 for m >= 2.
Word bigNatPowModWordRaw(const BigNatRaw& b, const BigNatRaw& e, Word m) {
  if (m == 0) raiseDivZero_BigNat();
  if (m == 1) return 0;
  if (e.empty()) return 1;
  if (b.empty()) return 0;
  if (bigNatIsOneRaw(b)) return 1;
  return backend::bignat_powmod_word(b, e, m);
}

BigNatRaw bigNatPowMod(const BigNatRaw& b, const BigNatRaw& e, const BigNatRaw& m) {
  // A modulus of zero or one word goes to the word path, which throws for zero; from two words on,
  // m > 1, so e = 0 or b = 1 gives 1 directly.
  if (m.size() <= 1) return bigNatFromWordRaw(bigNatPowModWordRaw(b, e, bigNatToWordRaw(m)));
  if (e.empty() || bigNatIsOneRaw(b)) return bigNatOneRaw();
  if (b.empty()) return bigNatZeroRaw();
  // The result is below m, so it fits m's word count.
  return withNewWordArrayTrimmedRaw(m.size(), [&](MutableWordArray& r) { backend::bignat_powmod(r, b, e, m); });
}

Word powModWordRaw(Word b, Word e, Word m) noexcept { return backend::bignat_powmod_words(b, e, m); }

}  // namespace karnix
