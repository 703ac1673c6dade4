// The native backend: word-array algorithms of our own, no outside library.
#include <algorithm>
#include <bit>
#include <string_view>

#include "backend.hpp"
#include "backend/native/add_sub.hpp"
#include "backend/native/powmod.hpp"
#include "backend/native/word_ops.hpp"
#include "backend/native/text.hpp"
#include "karnix/bignat.hpp"

namespace karnix {

// Implements the same backend contracts with this library's own word routines and the mwa helpers,
// using no outside library. Shifts are split into whole words and leftover bits, and each part is
// done separately. Division and gcd allocate scratch words on each call, sized from the operand
// lengths. The extended gcd runs Euclid's algorithm on Integer values, and the modular inverse is
// built on it. Modular power handles a negative base by computing with its magnitude and then
// negating the result modulo m when the exponent is odd.
std::string_view backendName() noexcept { return "native"; }

namespace backend {

namespace {

// A shift or bit count as whole words and the bits left over.
struct WordsBits {
  // n / 64: the words that move or drop as a whole.
  std::size_t words;
  // n mod 64, always in 0 .. 63.
  unsigned bits;
};
// For example, n = 130 gives 2 words and 2 bits.
WordsBits countWordsBits(Word n) noexcept { return {static_cast<std::size_t>(n / 64), static_cast<unsigned>(n % 64)}; }

// The words of the longer operand beyond the shorter one, copied as one block.
void copyTail(MutableWordArray& r, const WordArray& longer, std::size_t from) noexcept {
  mwaArrayCopyRaw(r, from, longer, from, static_cast<std::ptrdiff_t>(longer.size() - from));
}

// Applies op over the words both operands share, then copies the longer operand's remaining words.
// This suits OR and XOR, where a word combined with a missing (zero) word is unchanged.
template <class Op>
void combineThenCopy(MutableWordArray& r, const WordArray& a, const WordArray& b, Op op) noexcept {
  std::size_t n = std::min(a.size(), b.size());
  mwaInitArrayBinOp(r, a, b, op);
  copyTail(r, a.size() > n ? a : b, n);
}

// b^e mod m for magnitudes, or (m - b^e mod m) mod m when negate is set: the power of
// -b for an odd exponent.
Natural powModMagnitudes(const BigNatRaw& b, const BigNatRaw& e, const BigNatRaw& m, bool negate) {
  // A single-word modulus goes to the word routine, which needs no array.
  if (m.size() == 1) {
    Word r = native::powModWord(b.data(), b.size(), e.data(), e.size(), m[0]);
    // Negating modulo m: with m = 7 and b^e mod 7 = 3, the result is 7 - 3 = 4, which is -3 mod 7.
    // A zero result stays 0 instead of becoming m.
    return naturalFromWordRaw(negate && r != 0 ? m[0] - r : r);
  }
  return naturalFromBigNatRaw(withNewWordArrayTrimmedRaw(m.size(), [&](MutableWordArray& r) {
    std::size_t n = native::powMod(r.data(), b.data(), b.size(), e.data(), e.size(), m.data(), m.size());
    // n != 0 means the result r is non-zero, so 0 < r < m. Subtracting r from m in place over m's
    // full length then gives m - r in 1 .. m-1.
    if (negate && n != 0) native::subN(r.data(), m.data(), r.data(), m.size());
  }));
}

}  // namespace

// Reads only a's length, relying on the header's rule that na = nb.
Int bignat_compare(const WordArray& a, const WordArray& b) noexcept { return native::compare(a.data(), b.data(), a.size()); }

void bignat_add(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept {
  // Orders the operands longest first; the returned carry becomes r's top word.
  const WordArray& x = a.size() >= b.size() ? a : b;
  const WordArray& y = a.size() >= b.size() ? b : a;
  mwaWriteMostSignificant(r, native::add(r.data(), x.data(), x.size(), y.data(), y.size()));
}

void bignat_add_word(MutableWordArray& r, const WordArray& a, Word w) noexcept { mwaInitArrayPlusWord(r, a, w); }

// One pass with the borrow carried along, as the sum does.
bool bignat_sub(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept {
  // A zero final borrow means a >= b.
  return native::sub(r.data(), a.data(), a.size(), b.data(), b.size()) == 0;
}

bool bignat_sub_word(MutableWordArray& r, const WordArray& a, Word w) noexcept {
  std::size_t n = a.size();
  Word borrow = w;
  std::size_t i = 0;
  // The loop stops as soon as the borrow clears, so subtracting from a long number usually touches
  // one word.
  for (; i < n && borrow != 0; ++i) {
    Word x = a[i];
    r[i] = x - borrow;
    // The subtraction wrapped exactly when x < borrow, and that wrap becomes the borrow for the
    // next word. For a = [0, 5] and w = 1: r[0] = 2^64-1 with borrow 1, then r[1] = 4 with borrow
    // 0.
    borrow = x < borrow;
  }
  // A borrow that survives past the top word means a < w; this includes an empty a with a non-zero
  // w.
  if (borrow != 0) return false;
  // The words above the point where the borrow cleared are unchanged, so they are copied as one
  // block.
  mwaArrayCopyRaw(r, i, a, i, static_cast<std::ptrdiff_t>(n - i));
  return true;
}

void bignat_mul(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept {
  native::mul(r.data(), a.data(), a.size(), b.data(), b.size());
}

void bignat_mul_word(MutableWordArray& r, const WordArray& a, Word w) noexcept {
  mwaWriteMostSignificant(r, native::mulAddWord(r.data(), a.data(), a.size(), w));
}

Word bignat_popcount(const WordArray& a) noexcept {
  Word count = 0;
  // Sums std::popcount over each word.
  for (Word w : a.words()) count += static_cast<Word>(std::popcount(w));
  return count;
}

void bignat_shiftl(MutableWordArray& r, const WordArray& a, Word n) noexcept {
  auto [nw, nbits] = countWordsBits(n);
  // The low nw words of the result are zero.
  mwaFillRaw(r, 0, 0, nw);
  if (nbits == 0) {
    // A whole-word shift is a plain copy into positions nw and up; r then has na + nw words and no
    // extra top word.
    mwaArrayCopyRaw(r, nw, a, 0, static_cast<std::ptrdiff_t>(a.size()));
    return;
  }
  // Bits pushed out of a's top word become the extra top word. For n = 70 that is 1 zero word plus
  // a 6-bit shift.
  mwaWriteMostSignificant(r, native::shiftLeftBits(r.data() + nw, a.data(), a.size(), nbits));
}

void bignat_shiftr(MutableWordArray& r, const WordArray& a, Word n) noexcept {
  auto [nw, nbits] = countWordsBits(n);
  if (nbits == 0) {
    // Drops the low nw words; the other na - nw words keep their order.
    mwaArrayCopyRaw(r, 0, a, nw, static_cast<std::ptrdiff_t>(a.size() - nw));
  } else {
    // Shifts the words from nw up by nbits into na - nw words.
    native::shiftRightBits(r.data(), a.data() + nw, a.size() - nw, nbits);
  }
}

void bignat_shiftr_neg(MutableWordArray& r, const WordArray& a, Word n) noexcept {
  auto [nw, nbits] = countWordsBits(n);
  // When n mod 64 = 0, r has one word more than bignat_shiftr writes, and this zero leaves room
  // for a carry from the round-up. When n mod 64 != 0, bignat_shiftr overwrites this word, so the
  // clear must come first.
  r[r.size() - 1] = 0;
  bignat_shiftr(r, a, n);
  // Round up when a one bit was shifted out.
  bool lost = nbits != 0 && (a[nw] & ((Word{1} << nbits) - 1)) != 0;
  // Any non-zero word wholly below the shift point also counts as a lost one bit.
  for (std::size_t i = 0; !lost && i < nw; ++i) lost = a[i] != 0;
  if (lost) mwaAddInplaceWordRaw(r, 0, 1);
}

void bignat_or(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept {
  combineThenCopy(r, a, b, [](Word x, Word y) { return x | y; });
}

void bignat_xor(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept {
  combineThenCopy(r, a, b, [](Word x, Word y) { return x ^ y; });
}

void bignat_and(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept {
  // Missing words would be ANDed with zero, so only the shared words are combined.
  mwaInitArrayBinOp(r, a, b, [](Word x, Word y) { return x & y; });
}

void bignat_and_not(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept {
  std::size_t n = std::min(a.size(), b.size());
  mwaInitArrayBinOp(r, a, b, andNotRaw);
  // Beyond b the mask ~0 keeps a's words, so the tail always comes from a.
  copyTail(r, a, n);
}

void bignat_quotrem(MutableWordArray& q, MutableWordArray& r, const WordArray& n, const WordArray& d) {
  // Scratch space is sized from both lengths for each call.
  native::ScratchWords scratch(native::divRemScratchWords(n.size(), d.size()));
  native::divRem(q.data(), r.data(), n.data(), n.size(), d.data(), d.size(), scratch.data());
}

void bignat_quot(MutableWordArray& q, const WordArray& n, const WordArray& d) {
  native::ScratchWords scratch(native::divRemScratchWords(n.size(), d.size()));
  // A null remainder pointer asks divRem for the quotient alone.
  native::divRem(q.data(), nullptr, n.data(), n.size(), d.data(), d.size(), scratch.data());
}

void bignat_rem(MutableWordArray& r, const WordArray& n, const WordArray& d) {
  native::ScratchWords scratch(native::divRemScratchWords(n.size(), d.size()));
  // A null quotient pointer asks divRem for the remainder alone.
  native::divRem(nullptr, r.data(), n.data(), n.size(), d.data(), d.size(), scratch.data());
}

Word bignat_quotrem_word(MutableWordArray& q, const WordArray& n, Word w) noexcept {
  return native::divRemWord(q.data(), n.data(), n.size(), w);
}

void bignat_quot_word(MutableWordArray& q, const WordArray& n, Word w) noexcept {
  native::divRemWord(q.data(), n.data(), n.size(), w);
}

// A null quotient pointer leaves only the returned remainder.
Word bignat_rem_word(const WordArray& n, Word w) noexcept { return native::divRemWord(nullptr, n.data(), n.size(), w); }

void bignat_gcd(MutableWordArray& r, const WordArray& a, const WordArray& b) {
  // With a one-word b the gcd fits in one word, r holds exactly one word, and no scratch is
  // needed.
  if (b.size() == 1) {
    r[0] = bignat_gcd_word(a, b[0]);
    return;
  }
  native::ScratchWords scratch(native::gcdScratchWords(a.size(), b.size()));
  r.setSize(native::gcd(r.data(), a.data(), a.size(), b.data(), b.size(), scratch.data()));
}

Word bignat_gcd_word(const WordArray& a, Word w) noexcept {
  // gcd(a, 0) = a, and the header allows w = 0 only when a is a single word.
  if (w == 0) return a[0];
  // One Euclid step, gcd(a, w) = gcd(w, a mod w), leaves two single words. For a = 2^64 and w =
  // 12, a mod 12 = 4, and the result is gcd(12, 4) = 4.
  return native::gcdWord(w, bignat_rem_word(a, w));
}

Word bignat_gcd_word_word(Word x, Word y) noexcept { return native::gcdWord(x, y); }

double bignat_encode_double(const WordArray& a, Int e) noexcept { return native::encodeDouble(a.data(), a.size(), e); }

Word bignat_powmod_word(const WordArray& b, const WordArray& e, Word m) {
  return native::powModWord(b.data(), b.size(), e.data(), e.size(), m);
}

// Passes each single word as a one-word array.
Word bignat_powmod_words(Word b, Word e, Word m) { return native::powModWord(&b, 1, &e, 1, m); }

void bignat_powmod(MutableWordArray& r, const WordArray& b, const WordArray& e, const WordArray& m) {
  // powMod returns the result's length, which shrinks r from nm words.
  r.setSize(native::powMod(r.data(), b.data(), b.size(), e.data(), e.size(), m.data(), m.size()));
}

std::tuple<Integer, Integer, Integer> integer_gcde(const Integer& a, const Integer& b) {
  Integer g0 = a, s0 = integerOne(), t0 = integerZero();
  Integer g1 = b, s1 = integerZero(), t1 = integerOne();
  // Each pass keeps g0 = s0*a + t0*b and g1 = s1*a + t1*b, replacing the pair (g0, g1) with (g1,
  // g0 - q*g1).
  while (!integerIsZero(g1)) {
    auto [q, rem] = integerQuotRemRaw(g0, g1);
    Integer s2 = integerSub(s0, integerMul(q, s1));
    Integer t2 = integerSub(t0, integerMul(q, t1));
    g0 = std::exchange(g1, std::move(rem));
    s0 = std::exchange(s1, std::move(s2));
    // For a = 12, b = 8 the loop ends with g0 = 4, s0 = 1, t0 = -1, and 12*1 + 8*(-1) = 4.
    t0 = std::exchange(t1, std::move(t2));
  }
  // Negating all three keeps the identity and makes g non-negative.
  if (integerIsNegativeRaw(g0)) return {integerNegate(g0), integerNegate(s0), integerNegate(t0)};
  return {g0, s0, t0};
}

std::optional<Natural> integer_recip_mod(const Integer& x, const Natural& m) {
  Integer mi = integerFromNatural(m);
  auto [g, s, t] = integer_gcde(x, mi);
  // x has an inverse modulo m only when gcd(x, m) = 1, and then s*x ≡ 1 mod m.
  if (!integerIsOne(g)) return std::nullopt;
  // For x = 3, m = 7 the algorithm gives s = -2, which reduces to 5, and 3*5 = 15 ≡ 1.
  return integerToNatural(integerMod(s, mi));
}

Natural integer_powmod(const Integer& b, const Natural& e, const Natural& m) {
  auto [negative, magnitude] = integerToBigNatSignRaw(b);
  // (-b)^e equals b^e for an even e and -(b^e) for an odd e, and bit 0 of e gives the parity.
  return powModMagnitudes(magnitude, naturalToBigNatRaw(e), naturalToBigNatRaw(m),
                          negative && naturalTestBitRaw(e, 0));
}

std::string bignat_to_decimal(const WordArray& a) { return native::decimalOfMagnitude(a); }
WordArray bignat_from_decimal(std::string_view digits) { return native::magnitudeOfDecimal(digits); }

}  // namespace backend
}  // namespace karnix
