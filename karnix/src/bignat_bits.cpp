// Magnitude bits, shifts, logarithms and conversion to double.
#include <algorithm>
#include <bit>

#include "backend.hpp"
#include "karnix/bignat.hpp"

namespace karnix {

namespace {

// A copy of a with word 0 replaced by w, trimmed (only a one-word a can lose words).
BigNatRaw withLowWord(const BigNatRaw& a, Word w) {
  // A one-word input is rebuilt through bigNatFromWordRaw, so a low word that becomes zero is not
  // left as a stored zero word. A longer input keeps its untouched nonzero top word, so its size
  // cannot change and no trim is needed.
  if (a.size() == 1) return bigNatFromWordRaw(w);
  return withNewWordArrayRaw(a.size(), [&](MutableWordArray& r) {
    // Copies words 1 through size-1 of a into the same places in r. Word 0 is then written
    // separately.
    mwaArrayCopyRaw(r, 1, a, 1, static_cast<std::ptrdiff_t>(a.size() - 1));
    r[0] = w;
  });
}

// A copy of a, widened to j + 1 words when needed, with word j replaced by w; trimmed.
BigNatRaw withWord(const BigNatRaw& a, std::size_t j, Word w) {
  std::size_t na = a.size();
  return withNewWordArrayTrimmedRaw(std::max(na, j + 1), [&](MutableWordArray& r) {
    mwaArrayCopyRaw(r, 0, a, 0, static_cast<std::ptrdiff_t>(na));
    // The zero fill is needed only when j lies more than one word past the top; for j == na the
    // new word lands directly in r[j]. The result is trimmed because replacing the top word can
    // leave zeros at the top.
    if (j > na) mwaFillRaw(r, 0, na, j - na);
    r[j] = w;
  });
}

// Words above the top read as zero, so the bit operations below treat bits past the magnitude as
// clear.
Word wordAt(const BigNatRaw& a, std::size_t j) noexcept { return j < a.size() ? a[j] : 0; }

// Result of splitDigits: lead holds the leading digit and exp the power of p it is multiplied by.
struct Split {
  BigNatRaw lead;
  Word exp;
};

// a = lead * p^exp + (lower digits) with lead < p, squaring p at each level.
Split splitDigits(const BigNatRaw& a, const BigNatRaw& p) {
  // Needs p >= 2, or squaring never outgrows a and the recursion never ends. The inner call leaves
  // lead < p^2, so one further division by p at most is enough to get lead < p. For a=1000 and
  // p=10: the innermost call gives {1000,0} at p=10000, then {10,1} at p=100, then {1,3} at p=10.
  // A zero a gives exp 0.
  if (bigNatCompare(a, p) < 0) return {a, 0};
  Split inner = splitDigits(a, bigNatSqr(p));
  if (bigNatCompare(inner.lead, p) < 0) return {std::move(inner.lead), 2 * inner.exp};
  return {bigNatQuot(inner.lead, p), 2 * inner.exp + 1};
}

}  // namespace

// An empty operand is zero and is returned as the result. The result is no wider than the shorter
// operand, and it is trimmed because high words can AND to zero.
BigNatRaw bigNatAnd(const BigNatRaw& a, const BigNatRaw& b) {
  if (a.empty()) return a;
  if (b.empty()) return b;
  return withNewWordArrayTrimmedRaw(std::min(a.size(), b.size()),
                                    [&](MutableWordArray& r) { backend::bignat_and(r, a, b); });
}

// No trim is needed: the longer operand's nonzero top word survives an OR, and with equal sizes
// both top words are nonzero.
BigNatRaw bigNatOr(const BigNatRaw& a, const BigNatRaw& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return withNewWordArrayRaw(std::max(a.size(), b.size()), [&](MutableWordArray& r) { backend::bignat_or(r, a, b); });
}

// Trimmed because equal-length operands can cancel their top words.
BigNatRaw bigNatXor(const BigNatRaw& a, const BigNatRaw& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return withNewWordArrayTrimmedRaw(std::max(a.size(), b.size()),
                                    [&](MutableWordArray& r) { backend::bignat_xor(r, a, b); });
}

// The result is never wider than a, and a zero b leaves a unchanged.
BigNatRaw bigNatAndNot(const BigNatRaw& a, const BigNatRaw& b) {
  if (a.empty() || b.empty()) return a;
  return withNewWordArrayTrimmedRaw(a.size(), [&](MutableWordArray& r) { backend::bignat_and_not(r, a, b); });
}

// Only word 0 can survive an AND with one word, so the result is built from a single word.
BigNatRaw bigNatAndWordRaw(const BigNatRaw& a, Word w) {
  if (a.empty()) return a;
  return bigNatFromWordRaw(a[0] & w);
}

BigNatRaw bigNatOrWordRaw(const BigNatRaw& a, Word w) {
  if (a.empty()) return bigNatFromWordRaw(w);
  // A zero w changes nothing, so a is returned without building a copy.
  if (w == 0) return a;
  return withLowWord(a, a[0] | w);
}

BigNatRaw bigNatXorWordRaw(const BigNatRaw& a, Word w) {
  if (a.empty()) return bigNatFromWordRaw(w);
  if (w == 0) return a;
  return withLowWord(a, a[0] ^ w);
}

BigNatRaw bigNatAndNotWordRaw(const BigNatRaw& a, Word w) {
  if (a.empty()) return a;
  return withLowWord(a, a[0] & ~w);
}

// A cast negative i has every bit above word 0 set, so a's higher words survive and only word 0 is
// masked. A non-negative i clears them, leaving one word. For i = -2, bit 0 of a[0] is cleared and
// the rest of a is kept.
BigNatRaw bigNatAndIntRaw(const BigNatRaw& a, Int i) {
  if (a.empty()) return a;
  Word low = a[0] & static_cast<Word>(i);
  if (i >= 0) return bigNatFromWordRaw(low);
  return withLowWord(a, low);
}

Word bigNatPopCountRaw(const BigNatRaw& a) noexcept { return a.empty() ? 0 : backend::bignat_popcount(a); }

Word bigNatCtzRaw(const BigNatRaw& a) noexcept {
  if (a.empty()) return 0;
  Word words = bigNatCtzWordRaw(a);
  // Counts 64 bits per zero word below the first nonzero word, plus that word's trailing zeros.
  // For words {0, 8} this gives 64 + 3 = 67. Zero gives 0.
  return 64 * words + static_cast<Word>(std::countr_zero(a[words]));
}

// Index of the first nonzero word, or 0 when no word is nonzero.
Word bigNatCtzWordRaw(const BigNatRaw& a) noexcept {
  Word i = 0;
  while (i < a.size() && a[i] == 0) ++i;
  return i < a.size() ? i : 0;
}

// For k=70, j is 1, word 0 is zero and r[1] is 1 << 6.
BigNatRaw bigNatBitRaw(Word k) {
  if (k == 0) return bigNatOneRaw();
  std::size_t j = k / 64;
  return withNewWordArrayRaw(j + 1, [&](MutableWordArray& r) {
    mwaFillRaw(r, 0, 0, j);
    r[j] = Word{1} << (k % 64);
  });
}

bool bigNatTestBitRaw(const BigNatRaw& a, Word k) noexcept {
  // The size check comes first, so bits past the top read as false without indexing beyond a.
  return k / 64 < a.size() && testBitWRaw(a[k / 64], static_cast<unsigned>(k % 64));
}

BigNatRaw bigNatSetBitRaw(const BigNatRaw& a, Word k) {
  std::size_t j = k / 64;
  Word mask = Word{1} << (k % 64);
  Word old = wordAt(a, j);
  // An already set bit returns a unchanged. Otherwise withWord widens a when k lies past its top.
  if ((old & mask) != 0) return a;
  return withWord(a, j, old | mask);
}

BigNatRaw bigNatClearBitRaw(const BigNatRaw& a, Word k) {
  std::size_t j = k / 64;
  Word mask = Word{1} << (k % 64);
  Word old = wordAt(a, j);
  // An already clear bit, including any past the top, returns a without widening. The XOR clears
  // the known-set bit, and withWord trims, so clearing the top bit can shrink the result.
  if ((old & mask) == 0) return a;
  return withWord(a, j, old ^ mask);
}

// Always rebuilds the number; it widens for a bit past the top and shrinks when the top bit is
// cleared.
BigNatRaw bigNatComplementBitRaw(const BigNatRaw& a, Word k) {
  std::size_t j = k / 64;
  return withWord(a, j, wordAt(a, j) ^ (Word{1} << (k % 64)));
}

BigNatRaw bigNatShiftLRaw(const BigNatRaw& a, Word n) {
  if (n == 0 || a.empty()) return a;
  // One extra word is reserved for a partial-word shift. For size 2 and n=70 that is 2 + 1 + 1 = 4
  // words, trimmed when the top word ends up zero.
  std::size_t words = a.size() + n / 64 + (n % 64 != 0);
  return withNewWordArrayTrimmedRaw(words, [&](MutableWordArray& r) { backend::bignat_shiftl(r, a, n); });
}

BigNatRaw bigNatShiftRRaw(const BigNatRaw& a, Word n) {
  if (n == 0 || a.empty()) return a;
  // Shifting out at least every word leaves zero; otherwise n/64 whole words are dropped from the
  // size.
  if (n / 64 >= a.size()) return bigNatZeroRaw();
  return withNewWordArrayTrimmedRaw(a.size() - n / 64, [&](MutableWordArray& r) { backend::bignat_shiftr(r, a, n); });
}

BigNatRaw bigNatShiftRNegRaw(const BigNatRaw& a, Word n) {
  if (n == 0 || a.empty()) return a;
  if (n / 64 >= a.size()) return bigNatZeroRaw();
  // Reserves size - (n-1)/64 words; for n=64 that is one word more than the plain right shift
  // reserves.
  return withNewWordArrayTrimmedRaw(a.size() - (n - 1) / 64,
                                    [&](MutableWordArray& r) { backend::bignat_shiftr_neg(r, a, n); });
}

Word bigNatLog2Raw(const BigNatRaw& a) noexcept {
  if (a.empty()) return 0;
  // Adds 64 per word below the top to the logarithm of the top word. A value {x, 1} gives 64. Zero
  // gives 0.
  return 64 * (a.size() - 1) + wordLog2Raw(a[a.size() - 1]);
}

Word bigNatLogBaseRaw(const BigNatRaw& base, const BigNatRaw& a) {
  // Base 0 or 1 is rejected, because splitDigits never finishes with such a p. Base 2 reads the
  // top bit directly, and a zero a gives 0.
  if (base.empty() || bigNatIsOneRaw(base)) unexpectedValue();
  if (bigNatIsTwoRaw(base)) return bigNatLog2Raw(a);
  return splitDigits(a, base).exp;
}

Word bigNatLogBaseWordRaw(Word base, const BigNatRaw& a) {
  if (base < 2) unexpectedValue();
  if (base == 2) return bigNatLog2Raw(a);
  return bigNatLogBaseRaw(wordArrayFromWordRaw(base), a);
}

Word bigNatSizeInBaseRaw(Word base, const BigNatRaw& a) {
  if (base < 2) unexpectedValue();
  if (a.empty()) return 0;
  // The digit count is one more than the logarithm: base 10 and 1000 give 3 + 1 = 4. Zero has no
  // digits.
  return bigNatLogBaseWordRaw(base, a) + 1;
}

// The top word must be a power of two and every lower word zero; the bit index is 64 per lower
// word plus the top word's bit. Zero gives nullopt.
std::optional<Word> bigNatIsPowerOf2Raw(const BigNatRaw& a) noexcept {
  if (a.empty()) return std::nullopt;
  std::size_t top = a.size() - 1;
  auto bit = wordIsPowerOf2Raw(a[top]);
  if (!bit) return std::nullopt;
  for (std::size_t i = 0; i < top; ++i) {
    if (a[i] != 0) return std::nullopt;
  }
  return 64 * top + *bit;
}

double bigNatEncodeDoubleRaw(const BigNatRaw& a, Int e) noexcept {
  // Zero is mapped to 0.0 without calling the backend.
  return a.empty() ? 0.0 : backend::bignat_encode_double(a, e);
}

}  // namespace karnix
