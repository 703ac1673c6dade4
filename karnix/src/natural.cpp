// Natural: representation, conversions, arithmetic, bits and text.
#include "karnix/natural.hpp"

#include <bit>
#include <cmath>
#include <ostream>
#include <stdexcept>

#include "backend.hpp"
#include "platform/arith_error.hpp"
#include "text.hpp"
#include "wide_values.hpp"

namespace karnix {

using detail::naturalFromWide;
using detail::wideOf;

namespace {

// Normalises a magnitude result.
Natural norm(BigNatRaw a) { return naturalFromBigNatRaw(std::move(a)); }

// The magnitude of a one-word value, without the shared-zero case (w != 0).
BigNatRaw oneWord(Word w) { return wordArrayFromWordRaw(w); }

void checkRoom(std::size_t room, Word needed) {
  // Thrown before anything is written, so the destination is left untouched when it is too small.
  if (needed > room) throw std::length_error("karnix: the bytes of the number do not fit the destination");
}

}  // namespace

// Converts with exponent 0, that is, with no scaling.
Natural::operator double() const noexcept { return naturalEncodeDoubleRaw(*this, 0); }

bool naturalCheckRaw(const Natural& x) noexcept {
  // A big value must span at least two words; one-word values are always held in the small form.
  return x.isNS() || (x.bigNat().size() >= 2 && bigNatCheckRaw(x.bigNat()));
}

const Natural& naturalZero() noexcept {
  // Function-local statics are built once on first use, and the returned references stay valid for
  // the whole program.
  static const Natural zero;
  return zero;
}

const Natural& naturalOne() noexcept {
  static const Natural one(1);
  return one;
}

// Normalises by word count: 0 words give zero, 1 word gives the small form, and 2 or more give the
// big form, which keeps the rule checked by naturalCheckRaw.
Natural naturalFromBigNatRaw(BigNatRaw a) {
  switch (a.size()) {
    case 0:
      return naturalZero();
    case 1:
      return NS(a[0]);
    default:
      return NB(std::move(a));
  }
}

BigNatRaw naturalToBigNatRaw(const Natural& x) { return x.isNS() ? bigNatFromWordRaw(x.word()) : x.bigNat(); }

Natural naturalFromWord2Raw(Word high, Word low) {
  // A nonzero high word needs two words; otherwise the small form holds the value.
  if (high != 0) return NB(wordArrayFromWord2Raw(high, low));
  return NS(low);
}

Natural naturalFromWordList(std::span<const Word> words) { return norm(bigNatFromWordList(words)); }

std::strong_ordering naturalCompare(const Natural& x, const Natural& y) noexcept {
  if (x.isNS() && y.isNS()) return x.word() <=> y.word();
  // Under the two-word rule a big value is at least 2^64, so it is always above any small one.
  if (x.isNS() != y.isNS()) return x.isNS() ? std::strong_ordering::less : std::strong_ordering::greater;
  return bigNatCompare(x.bigNat(), y.bigNat());
}

// ---- Bytes ----

Word naturalByteCount(const Natural& x) noexcept {
  return x.isNS() ? wordSignificantBytes(x.word()) : bigNatByteCount(x.bigNat());
}

Word naturalToAddrRaw(const Natural& x, std::span<std::uint8_t> dest, bool bigEndian) {
  // The byte count is checked against dest before either writer runs.
  checkRoom(dest.size(), naturalByteCount(x));
  if (x.isNS()) return wordToAddrRaw(x.word(), dest.data(), bigEndian);
  return bigNatToAddrRaw(x.bigNat(), dest.data(), bigEndian);
}

Word naturalToMutableByteArrayRaw(const Natural& x, std::span<std::uint8_t> bytes, Word off, bool bigEndian) {
  // off equal to the array size is allowed and leaves an empty span, which fits a zero-byte value.
  if (off > bytes.size()) throw std::out_of_range("karnix: byte offset outside the array");
  return naturalToAddrRaw(x, bytes.subspan(off), bigEndian);
}

Natural naturalFromAddrRaw(Word n, const void* addr, bool bigEndian) {
  return norm(bigNatFromAddrRaw(n, addr, bigEndian));
}

Natural naturalFromByteArrayRaw(Word n, std::span<const std::uint8_t> bytes, Word off, bool bigEndian) {
  return norm(bigNatFromByteArrayRaw(n, bytes, off, bigEndian));
}

// ---- Floating point ----

double naturalEncodeDoubleRaw(const Natural& x, Int e) noexcept {
  if (x.isNB()) return bigNatEncodeDoubleRaw(x.bigNat(), e);
  // With e = 0 the word converts directly; any other e scales by 2^e.
  return e == 0 ? static_cast<double>(x.word()) : wordEncodeDoubleRaw(x.word(), e);
}

float naturalEncodeFloatRaw(const Natural& x, Int e) noexcept {
  return static_cast<float>(naturalEncodeDoubleRaw(x, e));
}

Natural naturalFromDouble(double d) {
  // NaN, infinities and values at or below -1 are rejected; values in (-1, 0) truncate to zero.
  if (!std::isfinite(d) || d <= -1.0) throw std::domain_error("karnix: no Natural for this double");
  d = std::trunc(d);
  // Below 2^64 the truncated value converts straight to a word.
  if (d < 18446744073709551616.0) return NS(static_cast<Word>(d));
  int exp = 0;
  double mant = std::frexp(d, &exp);  // d = mant * 2^exp, 0.5 <= mant < 1
  // For d >= 2^64, exp is at least 65, and mant * 2^64 is an integer in [2^63, 2^64) that holds
  // every significant bit of d.
  auto top = static_cast<Word>(std::ldexp(mant, 64));
  // The top word is shifted back into place: d = 2^70 gives mant 0.5 and exp 71, so top = 2^63
  // shifted left by 7.
  return naturalShiftLRaw(NS(top), static_cast<Word>(exp - 64));
}

// ---- Arithmetic ----

Natural naturalAdd(const Natural& x, const Natural& y) {
  if (x.isNS() && y.isNS()) {
    Word s = x.word() + y.word();
    // Unsigned wraparound gives a sum below x exactly when a carry occurred.
    if (s >= x.word()) return NS(s);
    // The carry becomes a high word of 1: (2^64 - 1) + 2 gives {1, 1}.
    return NB(wordArrayFromWord2Raw(1, s));
  }
  if (auto a = wideOf(x), b = wideOf(y); a && b) {
    detail::UInt128 s;
    if (!__builtin_add_overflow(*a, *b, &s)) return naturalFromWide(s);
  }
  // Adding to a big magnitude never drops it below two words, so no normalising is needed.
  if (x.isNS()) return NB(bigNatAddWordRaw(y.bigNat(), x.word()));
  if (y.isNS()) return NB(bigNatAddWordRaw(x.bigNat(), y.word()));
  return NB(bigNatAdd(x.bigNat(), y.bigNat()));
}

namespace {

// Absent and Throw both yield nullopt when x < y, and naturalSubThrow turns that into an
// exception; Unchecked never yields nullopt.
enum class SubPolicy { Absent, Throw, Unchecked };

// The one dispatch behind the three subtraction policies; nullopt means x < y.
std::optional<Natural> subtract(const Natural& x, const Natural& y, SubPolicy policy) {
  if (x.isNS() && y.isNS()) {
    // Under Unchecked the small case wraps modulo 2^64: 3 - 5 gives 2^64 - 2.
    if (x.word() >= y.word() || policy == SubPolicy::Unchecked) return NS(x.word() - y.word());
    return std::nullopt;
  }
  if (auto a = wideOf(x), b = wideOf(y); a && b && *a >= *b) return naturalFromWide(*a - *b);
  // A small x minus a big y always underflows; Unchecked gives zero here, not a wrapped value.
  if (x.isNS()) return policy == SubPolicy::Unchecked ? std::optional(naturalZero()) : std::nullopt;
  // A big x is at least 2^64, so subtracting one word cannot underflow.
  if (y.isNS()) return norm(bigNatSubWordUnsafeRaw(x.bigNat(), y.word()));
  auto r = bigNatSub(x.bigNat(), y.bigNat());
  if (!r) return policy == SubPolicy::Unchecked ? std::optional(naturalZero()) : std::nullopt;
  return norm(std::move(*r));
}

}  // namespace

std::optional<Natural> naturalSub(const Natural& x, const Natural& y) { return subtract(x, y, SubPolicy::Absent); }

Natural naturalSubThrow(const Natural& x, const Natural& y) {
  auto r = subtract(x, y, SubPolicy::Throw);
  if (!r) throw platform::Underflow();
  return std::move(*r);
}

// Dereferencing is sound because no Unchecked path yields nullopt.
Natural naturalSubUnsafe(const Natural& x, const Natural& y) { return *subtract(x, y, SubPolicy::Unchecked); }

Natural naturalMul(const Natural& x, const Natural& y) {
  // The wide product is tried first and kept when it does not overflow 128 bits.
  if (auto a = wideOf(x), b = wideOf(y); a && b) {
    detail::UInt128 p;
    if (!__builtin_mul_overflow(*a, *b, &p)) return naturalFromWide(p);
  }
  if (x.isNS()) {
    Word a = x.word();
    // Zero and one are short-cut before any multiplication.
    if (a == 0) return naturalZero();
    if (a == 1) return y;
    if (y.isNS()) {
      if (y.word() == 0) return naturalZero();
      if (y.word() == 1) return x;
      // Two words multiply into a double word, normalised by whether its high word is zero.
      Word2 p = timesWord2Raw(a, y.word());
      return naturalFromWord2Raw(p.hi, p.lo);
    }
    // Multiplying a big magnitude by a word of at least 2 keeps it big.
    return NB(bigNatMulWordRaw(y.bigNat(), a));
  }
  if (y.isNS()) {
    if (y.word() == 0) return naturalZero();
    if (y.word() == 1) return x;
    return NB(bigNatMulWordRaw(x.bigNat(), y.word()));
  }
  return NB(bigNatMul(x.bigNat(), y.bigNat()));
}

const Natural& naturalSignum(const Natural& x) noexcept { return naturalIsZero(x) ? naturalZero() : naturalOne(); }

Natural naturalNegate(const Natural& x) {
  if (naturalIsZero(x)) return naturalZero();
  // Only zero has a Natural negation; any other value underflows.
  throw platform::Underflow();
}

std::pair<Natural, Natural> naturalQuotRemRaw(const Natural& x, const Natural& d) {
  if (naturalIsZero(d)) throw platform::DivideByZero();
  if (x.isNS() && d.isNS()) return {NS(x.word() / d.word()), NS(x.word() % d.word())};
  if (auto a = wideOf(x), b = wideOf(d); a && b) return {naturalFromWide(*a / *b), naturalFromWide(*a % *b)};
  // A small x with a big d means x < d, so the quotient is 0 and x is the remainder.
  if (x.isNS()) return {naturalZero(), x};
  if (d.isNS()) {
    auto [q, r] = bigNatQuotRemWordRaw(x.bigNat(), d.word());
    // A remainder below a one-word divisor always fits one word.
    return {norm(std::move(q)), NS(r)};
  }
  auto [q, r] = bigNatQuotRemRaw(x.bigNat(), d.bigNat());
  return {norm(std::move(q)), norm(std::move(r))};
}

Natural naturalQuot(const Natural& x, const Natural& d) {
  if (naturalIsZero(d)) throw platform::DivideByZero();
  if (x.isNS() && d.isNS()) return NS(x.word() / d.word());
  if (auto a = wideOf(x), b = wideOf(d); a && b) return naturalFromWide(*a / *b);
  // A small x over a big d gives quotient 0.
  if (x.isNS()) return naturalZero();
  if (d.isNS()) return norm(bigNatQuotWordRaw(x.bigNat(), d.word()));
  return norm(bigNatQuot(x.bigNat(), d.bigNat()));
}

Natural naturalRem(const Natural& x, const Natural& d) {
  if (naturalIsZero(d)) throw platform::DivideByZero();
  if (x.isNS() && d.isNS()) return NS(x.word() % d.word());
  if (auto a = wideOf(x), b = wideOf(d); a && b) return naturalFromWide(*a % *b);
  // A small x over a big d leaves x as the remainder.
  if (x.isNS()) return x;
  if (d.isNS()) return NS(bigNatRemWordRaw(x.bigNat(), d.word()));
  return norm(bigNatRem(x.bigNat(), d.bigNat()));
}

Natural naturalGcd(const Natural& x, const Natural& y) {
  // gcd(0, y) is y, so gcd(0, 0) is 0.
  if (naturalIsZero(x)) return y;
  if (naturalIsZero(y)) return x;
  if (naturalIsOne(x) || naturalIsOne(y)) return naturalOne();
  if (x.isNS() && y.isNS()) return NS(gcdWordRaw(x.word(), y.word()));
  // A gcd with a word is at most that word, so the result is one word.
  if (x.isNS()) return NS(bigNatGcdWordRaw(y.bigNat(), x.word()));
  if (y.isNS()) return NS(bigNatGcdWordRaw(x.bigNat(), y.word()));
  return norm(bigNatGcd(x.bigNat(), y.bigNat()));
}

Natural naturalLcm(const Natural& x, const Natural& y) {
  if (naturalIsZero(x) || naturalIsZero(y)) return naturalZero();
  if (naturalIsOne(x)) return y;
  if (naturalIsOne(y)) return x;
  // The lcm of two words may need two words, hence the normalising.
  if (x.isNS() && y.isNS()) return norm(bigNatLcmWordWordRaw(x.word(), y.word()));
  if (x.isNS()) return norm(bigNatLcmWordRaw(y.bigNat(), x.word()));
  if (y.isNS()) return norm(bigNatLcmWordRaw(x.bigNat(), y.word()));
  return norm(bigNatLcm(x.bigNat(), y.bigNat()));
}

Natural naturalPowMod(const Natural& b, const Natural& e, const Natural& m) {
  if (naturalIsZero(m)) throw platform::DivideByZero();
  // Checked before the exponent, so b^0 mod 1 also gives 0.
  if (naturalIsOne(m)) return naturalZero();
  if (naturalIsZero(e)) return naturalOne();
  if (naturalIsZero(b)) return naturalZero();
  if (naturalIsOne(b)) return naturalOne();
  if (b.isNS() && e.isNS() && m.isNS()) return NS(powModWordRaw(b.word(), e.word(), m.word()));
  // A one-word modulus keeps the result within one word.
  if (m.isNS()) return NS(bigNatPowModWordRaw(naturalToBigNatRaw(b), naturalToBigNatRaw(e), m.word()));
  return norm(bigNatPowMod(naturalToBigNatRaw(b), naturalToBigNatRaw(e), m.bigNat()));
}

// ---- Bits and shifts ----

Natural naturalAnd(const Natural& x, const Natural& y) {
  // AND with a one-word operand can keep only bits of that word, so the result is one word.
  if (x.isNS() || y.isNS()) return NS(x.word() & y.word());
  return norm(bigNatAnd(x.bigNat(), y.bigNat()));
}

Natural naturalAndNot(const Natural& x, const Natural& y) {
  // A one-word x bounds the result to one word.
  if (x.isNS()) return NS(x.word() & ~y.word());
  // Clearing bits of a word leaves the high words untouched, so the value stays big.
  if (y.isNS()) return NB(bigNatAndNotWordRaw(x.bigNat(), y.word()));
  return norm(bigNatAndNot(x.bigNat(), y.bigNat()));
}

// OR never clears bits, so big operands keep big results with no normalising.
Natural naturalOr(const Natural& x, const Natural& y) {
  if (x.isNS() && y.isNS()) return NS(x.word() | y.word());
  if (x.isNS()) return NB(bigNatOrWordRaw(y.bigNat(), x.word()));
  if (y.isNS()) return NB(bigNatOrWordRaw(x.bigNat(), y.word()));
  return NB(bigNatOr(x.bigNat(), y.bigNat()));
}

Natural naturalXor(const Natural& x, const Natural& y) {
  if (x.isNS() && y.isNS()) return NS(x.word() ^ y.word());
  if (x.isNS()) return NB(bigNatXorWordRaw(y.bigNat(), x.word()));
  if (y.isNS()) return NB(bigNatXorWordRaw(x.bigNat(), y.word()));
  // XOR can cancel high words, so the result is normalised.
  return norm(bigNatXor(x.bigNat(), y.bigNat()));
}

bool naturalTestBitRaw(const Natural& x, Word i) noexcept {
  // Bits at 64 and above of a one-word value are zero, and the short-circuit keeps the shift below
  // the word width.
  if (x.isNS()) return i < 64 && testBitWRaw(x.word(), static_cast<unsigned>(i));
  return bigNatTestBitRaw(x.bigNat(), i);
}

Natural naturalBitRaw(Word i) {
  if (i < 64) return NS(Word{1} << i);
  return NB(bigNatBitRaw(i));
}

Natural naturalSetBitRaw(const Natural& x, Word i) {
  if (x.isNB()) return NB(bigNatSetBitRaw(x.bigNat(), i));
  if (i < 64) return NS(x.word() | Word{1} << i);
  return NB(bigNatSetBitRaw(bigNatFromWordRaw(x.word()), i));
}

Natural naturalClearBitRaw(const Natural& x, Word i) {
  // Clearing a bit may empty the top word, so the result is normalised.
  if (x.isNB()) return norm(bigNatClearBitRaw(x.bigNat(), i));
  if (i >= 64) return x;
  return NS(x.word() & ~(Word{1} << i));
}

Natural naturalComplementBitRaw(const Natural& x, Word i) {
  if (x.isNB()) return norm(bigNatComplementBitRaw(x.bigNat(), i));
  if (i < 64) return NS(x.word() ^ Word{1} << i);
  // Flipping a clear bit at 64 or above of a one-word value is the same as setting it.
  return naturalSetBitRaw(x, i);
}

Word naturalPopCountRaw(const Natural& x) noexcept {
  return x.isNS() ? static_cast<Word>(std::popcount(x.word())) : bigNatPopCountRaw(x.bigNat());
}

Natural naturalShiftLRaw(const Natural& x, Word i) {
  if (x.isNB()) return NB(bigNatShiftLRaw(x.bigNat(), i));
  Word w = x.word();
  if (w == 0) return x;
  // The shift fits one word when i is at most the count of leading zeros: w = 1 allows i up to 63.
  if (i <= static_cast<Word>(std::countl_zero(w))) return NS(w << i);
  // Otherwise the word is widened to an array and shifted into big form.
  return NB(bigNatShiftLRaw(oneWord(w), i));
}

Natural naturalShiftRRaw(const Natural& x, Word i) {
  if (x.isNB()) return norm(bigNatShiftRRaw(x.bigNat(), i));
  return NS(shiftRWRaw(x.word(), i));
}

std::optional<Word> naturalIsPowerOf2Raw(const Natural& x) noexcept {
  return x.isNS() ? wordIsPowerOf2Raw(x.word()) : bigNatIsPowerOf2Raw(x.bigNat());
}

// ---- Logarithms ----

Word naturalLog2Raw(const Natural& x) noexcept {
  return x.isNS() ? wordLog2Raw(x.word()) : bigNatLog2Raw(x.bigNat());
}

Word naturalLogBaseWordRaw(Word base, const Natural& x) {
  return x.isNS() ? wordLogBaseRaw(base, x.word()) : bigNatLogBaseWordRaw(base, x.bigNat());
}

Word naturalLogBaseRaw(const Natural& base, const Natural& x) {
  if (base.isNS()) return naturalLogBaseWordRaw(base.word(), x);
  // A big base with a small x means x < base, so the logarithm is 0.
  if (x.isNS()) return 0;
  return bigNatLogBaseRaw(base.bigNat(), x.bigNat());
}

Word naturalSizeInBaseRaw(Word base, const Natural& x) {
  return x.isNS() ? wordSizeInBaseRaw(base, x.word()) : bigNatSizeInBaseRaw(base, x.bigNat());
}

// ---- Text ----

std::string detail::showMagnitude(const BigNatRaw& a) { return backend::bignat_to_decimal(a); }

std::string show(const Natural& x) {
  return x.isNS() ? std::to_string(x.word()) : detail::showMagnitude(x.bigNat());
}

std::ostream& operator<<(std::ostream& out, const Natural& x) { return out << show(x); }

}  // namespace karnix

std::size_t std::hash<karnix::Natural>::operator()(const karnix::Natural& x) const noexcept {
  // Starts from the hash of word() and folds in every word of bigNat() by multiplying and adding.
  std::size_t h = std::hash<karnix::Word>()(x.word());
  for (karnix::Word w : x.bigNat().words()) h = h * 0x9E3779B97F4A7C15u + w;
  return h;
}
