/*
 * Thin forwarders from vostra's integer and magnitude API onto karnix operations. Most functions
 * pass their operands to one karnix call and wrap or unwrap the result. The extra work done here
 * is turning an empty karnix optional into a 0 result or an Underflow exception, checking bounds
 * on word access, and picking big- or little-endian routines from an Int flag. A BigNat keeps its
 * words in unBigNat, lowest word first, and zero is the empty array.
 */
#include "vostra/internals.hpp"

#include <stdexcept>

namespace vostra {

namespace {

// The underflow of a magnitude subtraction, raised from the given source line.
[[noreturn]] void throwUnderflow(int line) {
  // The call stack holds one entry naming this module and source file, with the caller's line and
  // a fixed column span. Tests compare whole stacks, so the numbers callers pass must stay in step
  // with them.
  throw Underflow({CallStackEntry{"throw", SrcLoc{kPackage, kModule, kSourceFile, line, 23, line, 28}}});
}

// Karnix's "no result" from a modular operation reads here as 0.
Integer orZero(const std::optional<Natural>& n) { return n ? karnix::integerFromNatural(*n) : karnix::IS(0); }

}  // namespace

// An IN kind, or any kind outside the three cases, leaves the switch and becomes the negative big
// form.
IntegerForm matchInteger(const Integer& x) {
  switch (x.kind()) {
    case Integer::Kind::IS:
      return SForm{x.small()};
    case Integer::Kind::IP:
      return JpForm{BigNat{x.magnitude()}};
    case Integer::Kind::IN:
      break;
  }
  return JnForm{BigNat{x.magnitude()}};
}

// Only g and a's coefficient are returned, where a*x + b*y = g. For 240 and 46 the result is (2,
// -9).
std::pair<Integer, Integer> gcdExtInteger(const Integer& a, const Integer& b) {
  auto [g, x, y] = karnix::integerGcdeRaw(a, b);
  (void)y;
  return {std::move(g), std::move(x)};
}

// The modulus goes in as a Natural and its sign has no effect: 3 modulo 7 and modulo -7 both give
// 5. When there is no inverse, as for 2 modulo 4, the result is 0.
Integer recipModInteger(const Integer& x, const Integer& m) {
  return orZero(karnix::integerRecipModRaw(x, karnix::integerToNatural(m)));
}

// A negative exponent needs the base's inverse. A base with no inverse, or a modulus of 0, also
// yields 0.
Integer powModInteger(const Integer& b, const Integer& e, const Integer& m) {
  return orZero(karnix::integerPowModRaw(b, e, karnix::integerToNatural(m)));
}

// Built once, on the first call. Every call returns the same object.
const BigNat& zeroBigNat() noexcept {
  static const BigNat zero = karnix::bigNatZero();
  return zero;
}

const BigNat& oneBigNat() noexcept {
  static const BigNat one = karnix::bigNatOne();
  return one;
}

// bigNatSub gives no value when b exceeds a. Instead of returning, that case raises Underflow.
BigNat minusBigNat(const BigNat& a, const BigNat& b) {
  std::optional<BigNatRaw> d = karnix::bigNatSub(a.unBigNat, b.unBigNat);
  if (!d) throwUnderflow(247);
  return {std::move(*d)};
}

BigNat minusBigNatWord(const BigNat& a, Word w) {
  std::optional<BigNatRaw> d = karnix::bigNatSubWordRaw(a.unBigNat, w);
  if (!d) throwUnderflow(253);
  return {std::move(*d)};
}

// Bit i lives in word i/64 at position i%64. For i = 127 that is word 1, bit 63. Indices past the
// stored words read as 0.
bool testBitBigNat(const BigNat& a, Int i) noexcept {
  // A negative index shifts to a word index far beyond any array.
  Word q = static_cast<Word>(i) >> 6;
  if (q >= a.unBigNat.size()) return false;
  return (a.unBigNat[q] >> (static_cast<Word>(i) & 63)) & 1;
}

Int popCountBigNat(const BigNat& a) noexcept { return static_cast<Int>(karnix::bigNatPopCountRaw(a.unBigNat)); }

// Zero is stored with no words, so w = 0 matches only an empty array. Any other w needs exactly
// one word equal to it.
bool eqBigNatWord(const BigNat& a, Word w) noexcept {
  if (w == 0) return a.unBigNat.empty();
  return a.unBigNat.size() == 1 && a.unBigNat[0] == w;
}

Int sizeofBigNatRaw(const BigNat& a) noexcept { return static_cast<Int>(a.unBigNat.size()); }

// Negative indices are rejected before the unsigned cast.
Word indexBigNatRaw(const BigNat& a, Int i) {
  if (i < 0 || static_cast<Word>(i) >= a.unBigNat.size()) {
    throw std::out_of_range("indexBigNat: word index outside the magnitude");
  }
  return a.unBigNat[static_cast<std::size_t>(i)];
}

// The base check comes before the zero check, so base 0 or 1 raises even for zero. Otherwise the
// digit count is floor(log_base a) + 1. For example, 2^64 in base 2 gives 65.
Word sizeInBaseBigNat(const BigNat& a, Word base) {
  if (base < 2) karnix::unexpectedValue();
  if (a.unBigNat.empty()) return 0;
  return karnix::bigNatLogBaseWordRaw(base, a.unBigNat) + 1;
}

// No base check here, and zero returns before the logarithm. 255 in base 16 has log 1, so 2
// digits. 256 has log 2, so 3 digits.
Word sizeInBaseWordRaw(Word w, Word base) {
  if (w == 0) return 0;
  return karnix::wordLogBaseRaw(base, w) + 1;
}

BigNat importBigNatFromAddr(const void* addr, Word count, Int bigEndian) {
  return {bigEndian != 0 ? karnix::bigNatFromAddrBERaw(count, addr) : karnix::bigNatFromAddrLERaw(count, addr)};
}

BigNat importBigNatFromByteArray(std::span<const std::uint8_t> bytes, Word offset, Word count, Int bigEndian) {
  return {bigEndian != 0 ? karnix::bigNatFromByteArrayBERaw(count, bytes, offset)
                         : karnix::bigNatFromByteArrayLERaw(count, bytes, offset)};
}

// Writes from the start of dest and returns the number of bytes written. A zero magnitude writes
// nothing.
Word exportBigNatToAddr(const BigNat& a, std::span<std::uint8_t> dest, Int bigEndian) {
  return exportBigNatToMutableByteArray(a, dest, 0, bigEndian);
}

Word exportBigNatToMutableByteArray(const BigNat& a, std::span<std::uint8_t> bytes, Word offset, Int bigEndian) {
  return bigEndian != 0 ? karnix::bigNatToMutableByteArrayBERaw(a.unBigNat, bytes, offset)
                        : karnix::bigNatToMutableByteArrayLERaw(a.unBigNat, bytes, offset);
}

// The bytes become a magnitude first, so the resulting Integer is never negative.
Integer importIntegerFromByteArray(std::span<const std::uint8_t> bytes, Word offset, Word count, Int bigEndian) {
  return karnix::integerFromBigNatRaw(importBigNatFromByteArray(bytes, offset, count, bigEndian).unBigNat);
}

}  // namespace vostra
