// Integer: representation, conversions, comparison, and the additive operations.
#include "karnix/integer.hpp"

#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>

#include "integer_internal.hpp"
#include "wide_values.hpp"
#include "platform/arith_error.hpp"
#include "platform/show.hpp"
#include "text.hpp"

namespace karnix {

namespace detail {

// Function-local static, built once on the first call and shared by every caller.
const Integer& integerMinusOne() noexcept {
  static const Integer minusOne(-1);
  return minusOne;
}

// One-word magnitude holding kTopBit. It is needed for the negation and absolute value of kMinInt,
// which no Int can hold.
const BigNatRaw& magnitudeTwoTo63() noexcept {
  static const BigNatRaw m = wordArrayFromWordRaw(kTopBit);
  return m;
}

// The magnitude of the only sum of two Int values that wraps to zero, kMinInt + kMinInt.
const BigNatRaw& magnitudeTwoTo64() noexcept {
  static const BigNatRaw m = wordArrayFromWord2Raw(1, 0);
  return m;
}

// A small value goes through its absolute word, so kMinInt yields 2^63. A big value reuses its
// magnitude, and the sign is dropped.
Natural absAsNatural(const Integer& x) { return x.isIS() ? NS(wordFromAbsIntRaw(x.small())) : NB(x.magnitude()); }

}  // namespace detail

using namespace detail;

// A big form must hold a valid nonempty magnitude outside Int's range: IP needs at least kTopBit,
// IN more than kTopBit because kMinInt is small. Any multi-word magnitude qualifies.
bool integerCheckRaw(const Integer& x) noexcept {
  if (x.isIS()) return true;
  const BigNatRaw& m = x.magnitude();
  if (!bigNatCheckRaw(m) || m.empty()) return false;
  Word bound = x.isIP() ? kTopBit - 1 : kTopBit;
  return m.size() > 1 || m[0] > bound;
}

const Integer& integerZero() noexcept {
  static const Integer zero;
  return zero;
}

const Integer& integerOne() noexcept {
  static const Integer one(1);
  return one;
}

Integer integerFromBigNatRaw(BigNatRaw m) {
  if (m.empty()) return integerZero();
  // kTopBit and above do not fit Int, so {2^63} becomes IP.
  if (m.size() > 1 || m[0] >= kTopBit) return IP(std::move(m));
  return IS(static_cast<Int>(m[0]));
}

Integer integerFromBigNatNegRaw(BigNatRaw m) {
  if (m.empty()) return integerZero();
  // A magnitude of exactly kTopBit wraps through 0 - m[0] to kMinInt, so -2^63 stays small.
  if (m.size() == 1 && m[0] <= kTopBit) return IS(static_cast<Int>(Word{0} - m[0]));
  return IN(std::move(m));
}

Integer integerFromBigNatSignRaw(bool negative, BigNatRaw m) {
  return negative ? integerFromBigNatNegRaw(std::move(m)) : integerFromBigNatRaw(std::move(m));
}

Integer integerFromWordRaw(Word w) {
  // The word forms mirror the magnitude forms: below kTopBit positive, up to kTopBit negative fits
  // Int.
  if (w < kTopBit) return IS(static_cast<Int>(w));
  return IP(wordArrayFromWordRaw(w));
}

Integer integerFromWordNegRaw(Word w) {
  if (w <= kTopBit) return IS(static_cast<Int>(Word{0} - w));
  return IN(wordArrayFromWordRaw(w));
}

Integer integerFromWordSignRaw(bool negative, Word w) {
  return negative ? integerFromWordNegRaw(w) : integerFromWordRaw(w);
}

// A small Natural's word can still exceed Int, so it goes through integerFromWordRaw.
Integer integerFromNatural(const Natural& n) { return n.isNS() ? integerFromWordRaw(n.word()) : IP(n.bigNat()); }

Integer integerFromWordList(bool negative, std::span<const Word> words) {
  return integerFromBigNatSignRaw(negative, bigNatFromWordList(words));
}

Integer integerFromAddrRaw(Word n, const void* addr, bool bigEndian) {
  return integerFromBigNatRaw(bigNatFromAddrRaw(n, addr, bigEndian));
}

Integer integerFromByteArrayRaw(Word n, std::span<const std::uint8_t> bytes, Word off, bool bigEndian) {
  return integerFromBigNatRaw(bigNatFromByteArrayRaw(n, bytes, off, bigEndian));
}

std::pair<bool, BigNatRaw> integerToBigNatSignRaw(const Integer& x) {
  // Small values go through the absolute word, so kMinInt gives true with magnitude 2^63.
  if (x.isIS()) return {x.small() < 0, bigNatFromWordRaw(wordFromAbsIntRaw(x.small()))};
  return {x.isIN(), x.magnitude()};
}

BigNatRaw integerToBigNatClampRaw(const Integer& x) {
  // Zero and every negative value clamp to the zero magnitude.
  if (x.isIS()) return x.small() > 0 ? wordArrayFromWordRaw(static_cast<Word>(x.small())) : bigNatZeroRaw();
  return x.isIP() ? x.magnitude() : bigNatZeroRaw();
}

Natural integerToNatural(const Integer& x) {
  if (x.isIS()) return NS(wordFromAbsIntRaw(x.small()));
  // Drops the sign; the clamping and throwing forms below test the sign first.
  return naturalFromBigNatRaw(x.magnitude());
}

Natural integerToNaturalClamp(const Integer& x) {
  if (integerIsNegativeRaw(x)) return naturalZero();
  return integerToNatural(x);
}

Natural integerToNaturalThrow(const Integer& x) {
  if (integerIsNegativeRaw(x)) throw platform::Underflow();
  return integerToNatural(x);
}

Word integerToWordRaw(const Integer& x) noexcept {
  if (x.isIS()) return static_cast<Word>(x.small());
  Word low = x.magnitude()[0];
  // Gives the low 64 bits in two's complement: IN with low word 5 yields 2^64 - 5.
  return x.isIP() ? low : Word{0} - low;
}

Integer::operator Int() const noexcept { return integerToIntRaw(*this); }
Integer::operator Word() const noexcept { return integerToWordRaw(*this); }
Integer::operator double() const noexcept { return integerEncodeDoubleRaw(*this, 0); }
// Converting a negative value to Natural throws Underflow.
Integer::operator Natural() const { return integerToNaturalThrow(*this); }

Integer integerNegate(const Integer& x) {
  if (x.isIS()) {
    // -kMinInt does not fit Int and becomes IP 2^63, while IP 2^63 negates back to small kMinInt.
    // This keeps the forms that integerCheckRaw requires.
    if (x.small() == kMinInt) return IP(magnitudeTwoTo63());
    return IS(-x.small());
  }
  // An IN magnitude exceeds kTopBit, so its positive form is always big.
  if (x.isIN()) return IP(x.magnitude());
  const BigNatRaw& m = x.magnitude();
  if (m.size() == 1 && m[0] == kTopBit) return IS(kMinInt);
  return IN(m);
}

Integer integerAbs(const Integer& x) {
  if (x.isIS()) {
    if (x.small() >= 0) return x;
    // As in integerNegate, only kMinInt leaves the small form.
    if (x.small() == kMinInt) return IP(magnitudeTwoTo63());
    return IS(-x.small());
  }
  return x.isIP() ? x : IP(x.magnitude());
}

Int integerSignumRaw(const Integer& x) noexcept { return x.isIS() ? sgnIRaw(x.small()) : x.isIP() ? 1 : -1; }

Integer integerSignum(const Integer& x) {
  Int s = integerSignumRaw(x);
  return s < 0 ? integerMinusOne() : s == 0 ? integerZero() : integerOne();
}

std::strong_ordering integerCompare(const Integer& x, const Integer& y) noexcept {
  // Ranking IN below IS below IP is valid because big forms lie outside Int's range. Among IN
  // values the larger magnitude is the smaller number, so the arguments swap.
  auto rank = [](const Integer& i) { return i.isIN() ? 0 : i.isIS() ? 1 : 2; };
  int rx = rank(x);
  int ry = rank(y);
  if (rx != ry) return rx <=> ry;
  if (x.isIS()) return x.small() <=> y.small();
  if (x.isIP()) return bigNatCompare(x.magnitude(), y.magnitude());
  return bigNatCompare(y.magnitude(), x.magnitude());
}

// ---- Addition and subtraction ----

namespace {

// The sum of two IS values whose machine addition overflowed into s.
Integer overflowedSum(Int s) {
  // The true sum lies in [-2^64, 2^64-2], so the wrapped s decides the case. 0 means -2^64. A
  // negative s means a positive overflow equal to s read as a Word: kMaxInt + 1 gives IP 2^63. A
  // positive s means magnitude 2^64 - s: kMinInt + -1 gives IN 2^63 + 1.
  if (s == 0) return IN(magnitudeTwoTo64());
  if (s < 0) return IP(wordArrayFromWordRaw(static_cast<Word>(s)));
  return IN(wordArrayFromWordRaw(Word{0} - static_cast<Word>(s)));
}

// a - b for two magnitudes, by their comparison.
Integer differenceOf(const BigNatRaw& a, const BigNatRaw& b) {
  // The smaller magnitude is always subtracted from the larger, so the unchecked subtraction
  // cannot underflow.
  auto order = bigNatCompare(a, b);
  if (order > 0) return integerFromBigNatRaw(bigNatSubUnsafe(a, b));
  if (order == 0) return integerZero();
  return integerFromBigNatNegRaw(bigNatSubUnsafe(b, a));
}

}  // namespace

Integer integerAdd(const Integer& x, const Integer& y) {
  // Adding zero returns the other operand unchanged.
  if (integerIsZero(y)) return x;
  if (integerIsZero(x)) return y;
  // When both operands convert through wideOf and wideSum yields a value, that result is used;
  // otherwise the form cases below apply.
  if (auto a = wideOf(x), b = wideOf(y); a && b) {
    if (auto s = wideSum(*a, *b)) return integerFromWide(*s);
  }
  if (x.isIS()) {
    // A small x with a big y is swapped so the big operand is handled as x.
    if (!y.isIS()) return integerAdd(y, x);
    Int s;
    if (!__builtin_add_overflow(x.small(), y.small(), &s)) return IS(s);
    return overflowedSum(s);
  }
  const BigNatRaw& a = x.magnitude();
  if (x.isIP()) {
    if (y.isIS()) {
      Int b = y.small();
      // An IP magnitude is at least 2^63 and so at least |b|, so the subtraction is sound. 2^63 +
      // kMinInt gives the empty magnitude, which integerFromBigNatRaw maps to zero.
      if (b < 0) return integerFromBigNatRaw(bigNatSubWordUnsafeRaw(a, wordFromAbsIntRaw(b)));
      return IP(bigNatAddWordRaw(a, static_cast<Word>(b)));
    }
    if (y.isIP()) return IP(bigNatAdd(a, y.magnitude()));
    return differenceOf(a, y.magnitude());
  }
  if (y.isIS()) {
    Int b = y.small();
    if (b < 0) return IN(bigNatAddWordRaw(a, wordFromAbsIntRaw(b)));
    // An IN magnitude exceeds 2^63 and so exceeds b. The difference may fit Int, which
    // integerFromBigNatNegRaw handles.
    return integerFromBigNatNegRaw(bigNatSubWordUnsafeRaw(a, static_cast<Word>(b)));
  }
  // IN + IP reuses the IP + IN case, which goes through differenceOf.
  if (y.isIP()) return integerAdd(y, x);
  return IN(bigNatAdd(a, y.magnitude()));
}

// There is no zero shortcut for x, since 0 - y must negate y; the cases below handle it.
Integer integerSub(const Integer& x, const Integer& y) {
  if (integerIsZero(y)) return x;
  if (auto a = wideOf(x), b = wideOf(y); a && b) {
    // Flipping y's sign turns the wide difference into a wide sum.
    if (auto d = wideSum(*a, {!b->negative, b->magnitude})) return integerFromWide(*d);
  }
  if (x.isIS()) {
    Int a = x.small();
    if (y.isIS()) {
      Int d;
      if (!__builtin_sub_overflow(a, y.small(), &d)) return IS(d);
      // The true difference lies strictly between -2^64 and 2^64, so the wrapped d is never 0. A
      // negative d means a positive overflow, as in 0 - kMinInt giving IP 2^63; a positive d gives
      // magnitude 2^64 - d.
      if (d < 0) return IP(wordArrayFromWordRaw(static_cast<Word>(d)));
      return IN(wordArrayFromWordRaw(Word{0} - static_cast<Word>(d)));
    }
    const BigNatRaw& c = y.magnitude();
    if (y.isIP()) {
      if (a < 0) return IN(bigNatAddWordRaw(c, wordFromAbsIntRaw(a)));
      // c is at least 2^63 and so above a non-negative a; the difference is negated and may fit
      // Int.
      return integerFromBigNatNegRaw(bigNatSubWordUnsafeRaw(c, static_cast<Word>(a)));
    }
    if (a >= 0) return IP(bigNatAddWordRaw(c, static_cast<Word>(a)));
    // An IN magnitude exceeds 2^63, which is at least |a|, so the subtraction is sound.
    return integerFromBigNatRaw(bigNatSubWordUnsafeRaw(c, wordFromAbsIntRaw(a)));
  }
  const BigNatRaw& a = x.magnitude();
  if (x.isIP()) {
    if (y.isIS()) {
      Int b = y.small();
      if (b < 0) return IP(bigNatAddWordRaw(a, wordFromAbsIntRaw(b)));
      return integerFromBigNatRaw(bigNatSubWordUnsafeRaw(a, static_cast<Word>(b)));
    }
    if (y.isIP()) return differenceOf(a, y.magnitude());
    return IP(bigNatAdd(a, y.magnitude()));
  }
  if (y.isIS()) {
    Int b = y.small();
    // x - b with negative b is -(c - |b|); c exceeds |b|, so the subtraction is sound.
    if (b < 0) return integerFromBigNatNegRaw(bigNatSubWordUnsafeRaw(a, wordFromAbsIntRaw(b)));
    return IN(bigNatAddWordRaw(a, static_cast<Word>(b)));
  }
  if (y.isIP()) return IN(bigNatAdd(a, y.magnitude()));
  // (-|x|) - (-|y|) is |y| - |x|.
  return differenceOf(y.magnitude(), a);
}

// ---- Floating point ----

double integerEncodeDoubleRaw(const Integer& x, Int e) noexcept {
  // A small value with exponent 0 is converted directly. A big value encodes its magnitude and
  // then applies the sign.
  if (x.isIS()) return e == 0 ? static_cast<double>(x.small()) : intEncodeDoubleRaw(x.small(), e);
  double d = bigNatEncodeDoubleRaw(x.magnitude(), e);
  return x.isIP() ? d : -d;
}

float integerEncodeFloatRaw(const Integer& x, Int e) noexcept {
  // Narrows the double result to float.
  return static_cast<float>(integerEncodeDoubleRaw(x, e));
}

std::pair<Integer, Int> integerDecodeDoubleRaw(double d) noexcept {
  if (d == 0.0 || !std::isfinite(d)) return {integerZero(), 0};
  int exp = 0;
  // frexp leaves mant with magnitude in [0.5, 1). Scaling it by 2^53 and lowering the exponent by
  // 53 keeps the value: 1.0 gives mantissa 2^52 and exponent -52.
  double mant = std::frexp(d, &exp);
  constexpr int kDigits = std::numeric_limits<double>::digits;
  return {IS(static_cast<Int>(std::ldexp(mant, kDigits))), static_cast<Int>(exp) - kDigits};
}

Integer integerFromDouble(double d) {
  // NaN and infinities throw; finite values are truncated toward zero.
  if (!std::isfinite(d)) throw std::domain_error("karnix: no Integer for this double");
  d = std::trunc(d);
  // The half-open range [-2^63, 2^63) is exactly what Int holds; 2^63 itself is excluded.
  if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) return IS(static_cast<Int>(d));
  Natural n = naturalFromDouble(std::fabs(d));
  return d < 0 ? integerNegate(integerFromNatural(n)) : integerFromNatural(n);
}

// ---- Bytes ----

Word integerToAddrRaw(const Integer& x, std::span<std::uint8_t> dest, bool bigEndian) {
  // Writes the bytes of the absolute value; the sign is not written.
  return naturalToAddrRaw(absAsNatural(x), dest, bigEndian);
}

Word integerToMutableByteArrayRaw(const Integer& x, std::span<std::uint8_t> bytes, Word off, bool bigEndian) {
  return naturalToMutableByteArrayRaw(absAsNatural(x), bytes, off, bigEndian);
}

// ---- Text ----

std::string show(const Integer& x) {
  if (x.isIS()) return std::to_string(x.small());
  std::string digits = showMagnitude(x.magnitude());
  // Big values print their magnitude, with a minus sign only for IN.
  return x.isIP() ? digits : "-" + digits;
}

std::string showsPrec(int prec, const Integer& x) {
  // Negative values are parenthesised when the precedence exceeds 6.
  return platform::showParen(prec > 6 && integerIsNegativeRaw(x), show(x));
}

std::ostream& operator<<(std::ostream& out, const Integer& x) { return out << show(x); }

}  // namespace karnix

std::size_t std::hash<karnix::Integer>::operator()(const karnix::Integer& x) const noexcept {
  // Seeds with small() and folds in each magnitude word by a multiply-add.
  std::size_t h = std::hash<karnix::Int>()(x.small());
  for (karnix::Word w : x.magnitude().words()) h = h * 0x9E3779B97F4A7C15u + w;
  return h;
}
