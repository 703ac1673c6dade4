#pragma once
// Integer: a signed integer of any size. Every value in -2^63 .. 2^63 - 1 is an IS and
// lives inside the object without touching the heap; larger values share a magnitude:
// IP for values of at least 2^63, IN for values below -2^63. Each value has exactly one
// representation. Bit operations give negative values their two's-complement meaning.
#include <compare>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "karnix/bignat.hpp"
#include "karnix/format.hpp"
#include "karnix/natural.hpp"

#pragma GCC visibility push(default)
namespace karnix {

class Integer {
 public:
  enum class Kind { IS, IP, IN };

  Integer() noexcept = default;
  // From any built-in integer, as a number type converts. Only unsigned values of
  // 2^63 or more leave the inline form (and can allocate).
  template <detail::BuiltinInteger T>
  Integer(T v) noexcept(std::is_signed_v<T> || sizeof(T) < sizeof(Word))  // NOLINT: implicit by design
      : small_(static_cast<Int>(v)) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(Word)) {
      if (small_ < 0) *this = fromLargeWord(static_cast<Word>(v));
    }
  }
  // An optional '-' and decimal digits, nothing else; std::invalid_argument otherwise.
  explicit Integer(std::string_view decimal);

  Kind kind() const noexcept { return big_.empty() ? Kind::IS : small_ > 0 ? Kind::IP : Kind::IN; }
  bool isIS() const noexcept { return big_.empty(); }
  bool isIP() const noexcept { return !big_.empty() && small_ > 0; }
  bool isIN() const noexcept { return !big_.empty() && small_ < 0; }
  // The IS value (meaningless for IP and IN).
  Int small() const noexcept { return small_; }
  // The IP or IN magnitude (empty for IS).
  const BigNatRaw& magnitude() const noexcept { return big_; }

  explicit operator Int() const noexcept;
  explicit operator Word() const noexcept;
  explicit operator double() const noexcept;
  explicit operator Natural() const;

  // Compound assignment: the same results as the binary operators below (truncating
  // / and %); DivideByZero for a zero divisor leaves the value unchanged.
  Integer& operator+=(const Integer& y);
  Integer& operator-=(const Integer& y);
  Integer& operator*=(const Integer& y);
  Integer& operator/=(const Integer& y);
  Integer& operator%=(const Integer& y);
  Integer& operator&=(const Integer& y);
  Integer& operator|=(const Integer& y);
  Integer& operator^=(const Integer& y);
  Integer& operator<<=(Int n);
  Integer& operator>>=(Int n);
  Integer& operator++() { return *this += Integer(1); }
  Integer& operator--() { return *this -= Integer(1); }
  Integer operator++(int) {
    Integer old = *this;
    ++*this;
    return old;
  }
  Integer operator--(int) {
    Integer old = *this;
    --*this;
    return old;
  }

 private:
  static Integer fromLargeWord(Word w);
  friend Integer IP(BigNatRaw m) noexcept;
  friend Integer IN(BigNatRaw m) noexcept;
  // For IP and IN: +1 or -1, the sign of the value.
  Int small_ = 0;
  BigNatRaw big_;
};

// The constructors, unchecked: IP needs a magnitude of at least 2^63, IN one above 2^63.
// A magnitude of one or two words is kept inside the value.
inline Integer IS(Int v) noexcept { return Integer(v); }
inline Integer IP(BigNatRaw m) noexcept {
  Integer i(1);
  m.keepSmallInline();
  i.big_ = std::move(m);
  return i;
}
inline Integer IN(BigNatRaw m) noexcept {
  Integer i(-1);
  m.keepSmallInline();
  i.big_ = std::move(m);
  return i;
}

// ---- Validity, construction, conversion ----

bool integerCheckRaw(const Integer& x) noexcept;
inline bool integerCheck(const Integer& x) noexcept { return integerCheckRaw(x); }
const Integer& integerZero() noexcept;
const Integer& integerOne() noexcept;

// The normalisers: the only road from a computed magnitude to an Integer. They keep
// the array they are given (pass a temporary to move it in).
Integer integerFromBigNatRaw(BigNatRaw m);
Integer integerFromBigNatNegRaw(BigNatRaw m);
Integer integerFromBigNatSignRaw(bool negative, BigNatRaw m);
inline Integer integerFromIntRaw(Int v) noexcept { return IS(v); }
inline Integer integerFromInt(Int v) noexcept { return IS(v); }
inline Integer integerFromInt64Raw(std::int64_t v) noexcept { return IS(v); }
Integer integerFromWordRaw(Word w);
inline Integer integerFromWord(Word w) { return integerFromWordRaw(w); }
inline Integer integerFromWord64Raw(std::uint64_t w) { return integerFromWordRaw(w); }
Integer integerFromWordNegRaw(Word w);
Integer integerFromWordSignRaw(bool negative, Word w);
Integer integerFromNatural(const Natural& n);
// Words most significant first.
Integer integerFromWordList(bool negative, std::span<const Word> words);
Integer integerFromAddrRaw(Word n, const void* addr, bool bigEndian);
inline Integer integerFromAddr(Word n, const void* addr, bool bigEndian) { return integerFromAddrRaw(n, addr, bigEndian); }
// std::out_of_range when the n bytes from off lie outside the span.
Integer integerFromByteArrayRaw(Word n, std::span<const std::uint8_t> bytes, Word off, bool bigEndian);
inline Integer integerFromByteArray(Word n, std::span<const std::uint8_t> bytes, Word off, bool bigEndian) {
  return integerFromByteArrayRaw(n, bytes, off, bigEndian);
}

// (negative, magnitude)
std::pair<bool, BigNatRaw> integerToBigNatSignRaw(const Integer& x);
BigNatRaw integerToBigNatClampRaw(const Integer& x);
Natural integerToNatural(const Integer& x);
Natural integerToNaturalClamp(const Integer& x);
// platform::Underflow for a negative value.
Natural integerToNaturalThrow(const Integer& x);

// The value modulo 2^64, as a word or read as two's complement.
Word integerToWordRaw(const Integer& x) noexcept;
inline Word integerToWord(const Integer& x) noexcept { return integerToWordRaw(x); }
inline std::uint64_t integerToWord64Raw(const Integer& x) noexcept { return integerToWordRaw(x); }
inline Int integerToIntRaw(const Integer& x) noexcept { return static_cast<Int>(integerToWordRaw(x)); }
inline Int integerToInt(const Integer& x) noexcept { return integerToIntRaw(x); }
inline std::int64_t integerToInt64Raw(const Integer& x) noexcept { return integerToIntRaw(x); }

inline bool integerIsZero(const Integer& x) noexcept { return x.isIS() && x.small() == 0; }
inline bool integerIsOne(const Integer& x) noexcept { return x.isIS() && x.small() == 1; }
inline bool integerIsNegativeRaw(const Integer& x) noexcept { return x.isIS() ? x.small() < 0 : x.isIN(); }
inline bool integerIsNegative(const Integer& x) noexcept { return integerIsNegativeRaw(x); }

Integer integerNegate(const Integer& x);
Integer integerAbs(const Integer& x);
Int integerSignumRaw(const Integer& x) noexcept;
Integer integerSignum(const Integer& x);

// ---- Equality and ordering ----

inline bool integerEqRaw(const Integer& x, const Integer& y) noexcept {
  if (x.isIS() || y.isIS()) return x.isIS() == y.isIS() && x.small() == y.small();
  return x.small() == y.small() && bigNatEqRaw(x.magnitude(), y.magnitude());
}
std::strong_ordering integerCompare(const Integer& x, const Integer& y) noexcept;
inline bool integerNeRaw(const Integer& x, const Integer& y) noexcept { return !integerEqRaw(x, y); }
inline bool integerLtRaw(const Integer& x, const Integer& y) noexcept { return integerCompare(x, y) < 0; }
inline bool integerLeRaw(const Integer& x, const Integer& y) noexcept { return integerCompare(x, y) <= 0; }
inline bool integerGtRaw(const Integer& x, const Integer& y) noexcept { return integerCompare(x, y) > 0; }
inline bool integerGeRaw(const Integer& x, const Integer& y) noexcept { return integerCompare(x, y) >= 0; }
inline bool integerEq(const Integer& x, const Integer& y) noexcept { return integerEqRaw(x, y); }
inline bool integerNe(const Integer& x, const Integer& y) noexcept { return integerNeRaw(x, y); }
inline bool integerLt(const Integer& x, const Integer& y) noexcept { return integerLtRaw(x, y); }
inline bool integerLe(const Integer& x, const Integer& y) noexcept { return integerLeRaw(x, y); }
inline bool integerGt(const Integer& x, const Integer& y) noexcept { return integerGtRaw(x, y); }
inline bool integerGe(const Integer& x, const Integer& y) noexcept { return integerGeRaw(x, y); }
inline bool operator==(const Integer& x, const Integer& y) noexcept { return integerEqRaw(x, y); }
inline std::strong_ordering operator<=>(const Integer& x, const Integer& y) noexcept {
  if (x.isIS() && y.isIS()) return x.small() <=> y.small();
  return integerCompare(x, y);
}
// On equal values max gives the second argument and min the first.
inline const Integer& max(const Integer& x, const Integer& y) noexcept { return x <= y ? y : x; }
inline const Integer& min(const Integer& x, const Integer& y) noexcept { return x <= y ? x : y; }

// ---- Arithmetic ----

Integer integerAdd(const Integer& x, const Integer& y);
Integer integerSub(const Integer& x, const Integer& y);
Integer integerMul(const Integer& x, const Integer& y);
inline Integer integerSqr(const Integer& x) { return integerMul(x, x); }
// Truncating division: the quotient rounds towards zero, the remainder has n's sign.
// Every division raises platform::DivideByZero for d = 0, before anything else.
std::pair<Integer, Integer> integerQuotRemRaw(const Integer& n, const Integer& d);
inline std::pair<Integer, Integer> integerQuotRem(const Integer& n, const Integer& d) {
  return integerQuotRemRaw(n, d);
}
Integer integerQuot(const Integer& n, const Integer& d);
Integer integerRem(const Integer& n, const Integer& d);
// Flooring division: the quotient rounds down, the remainder has d's sign.
std::pair<Integer, Integer> integerDivModRaw(const Integer& n, const Integer& d);
inline std::pair<Integer, Integer> integerDivMod(const Integer& n, const Integer& d) { return integerDivModRaw(n, d); }
Integer integerDiv(const Integer& n, const Integer& d);
Integer integerMod(const Integer& n, const Integer& d);

// ---- Gcd, lcm, modular arithmetic ----

Integer integerGcd(const Integer& a, const Integer& b);
Integer integerLcm(const Integer& a, const Integer& b);
// (g, x, y) with a*x + b*y = g and g >= 0.
std::tuple<Integer, Integer, Integer> integerGcdeRaw(const Integer& a, const Integer& b);
inline std::tuple<Integer, Integer, Integer> integerGcde(const Integer& a, const Integer& b) {
  return integerGcdeRaw(a, b);
}
// The r with x*r = 1 (mod m), 0 < r < m; absent for x = 0, m <= 1 and without inverse.
std::optional<Natural> integerRecipModRaw(const Integer& x, const Natural& m);
// b^e mod m in 0 .. m-1; absent for m = 0, and for e < 0 when b has no inverse.
std::optional<Natural> integerPowModRaw(const Integer& b, const Integer& e, const Natural& m);

// ---- Bits (two's-complement meaning), shifts ----

Integer integerAnd(const Integer& x, const Integer& y);
Integer integerOr(const Integer& x, const Integer& y);
Integer integerXor(const Integer& x, const Integer& y);
Integer integerComplement(const Integer& x);
// floor(x / 2^n). The forms without the raw suffix take signed counts and indexes and
// raise std::invalid_argument for negative ones.
Integer integerShiftRRaw(const Integer& x, Word n);
inline Integer integerShiftR(const Integer& x, Int n) { return integerShiftRRaw(x, detail::checkedCount(n)); }
Integer integerShiftLRaw(const Integer& x, Word n);
inline Integer integerShiftL(const Integer& x, Int n) { return integerShiftLRaw(x, detail::checkedCount(n)); }
bool integerTestBitRaw(const Integer& x, Word i) noexcept;
inline bool integerTestBit(const Integer& x, Int i) { return integerTestBitRaw(x, detail::checkedCount(i)); }
Integer integerBitRaw(Word i);
inline Integer integerBit(Int i) { return integerBitRaw(detail::checkedCount(i)); }
// The one bits of |x|, negated for negative x.
Int integerPopCountRaw(const Integer& x) noexcept;

// ---- Logarithms, digits ----

// floor(log2 x); 0 for x <= 0.
Word integerLog2Raw(const Integer& x) noexcept;
inline Word integerLog2(const Integer& x) noexcept { return integerLog2Raw(x); }
std::optional<Word> integerIsPowerOf2Raw(const Integer& x) noexcept;
// floor(log_b x) for x > 0, 0 for x < 0; a base below 2 raises platform::Overflow.
Word integerLogBaseWordRaw(Word base, const Integer& x);
inline Word integerLogBaseWord(Word base, const Integer& x) { return integerLogBaseWordRaw(base, x); }
// The base counts by its absolute value.
Word integerLogBaseRaw(const Integer& base, const Integer& x);
inline Word integerLogBase(const Integer& base, const Integer& x) { return integerLogBaseRaw(base, x); }
// Number of digits of |x|; 0 for x = 0.
Word integerSizeInBaseRaw(Word base, const Integer& x);

// ---- Floating point ----

double integerEncodeDoubleRaw(const Integer& x, Int e) noexcept;
inline double integerEncodeDouble(const Integer& x, Int e) noexcept { return integerEncodeDoubleRaw(x, e); }
float integerEncodeFloatRaw(const Integer& x, Int e) noexcept;
// (mantissa, exponent) with d = mantissa * 2^exponent.
std::pair<Integer, Int> integerDecodeDoubleRaw(double d) noexcept;
// The truncated integer part; std::domain_error for infinite or not-a-number values.
Integer integerFromDouble(double d);

// ---- Bytes: |x|, no leading zero bytes; std::length_error when they do not fit ----

Word integerToAddrRaw(const Integer& x, std::span<std::uint8_t> dest, bool bigEndian);
inline Word integerToAddr(const Integer& x, std::span<std::uint8_t> dest, bool bigEndian) {
  return integerToAddrRaw(x, dest, bigEndian);
}
Word integerToMutableByteArrayRaw(const Integer& x, std::span<std::uint8_t> bytes, Word off, bool bigEndian);
inline Word integerToMutableByteArray(const Integer& x, std::span<std::uint8_t> bytes, Word off, bool bigEndian) {
  return integerToMutableByteArrayRaw(x, bytes, off, bigEndian);
}

// ---- Operators: two IS operands take the inline path ----

inline Integer operator+(const Integer& x, const Integer& y) {
  Int s;
  if (x.isIS() && y.isIS() && !__builtin_add_overflow(x.small(), y.small(), &s)) return IS(s);
  return integerAdd(x, y);
}
inline Integer operator-(const Integer& x, const Integer& y) {
  Int d;
  if (x.isIS() && y.isIS() && !__builtin_sub_overflow(x.small(), y.small(), &d)) return IS(d);
  return integerSub(x, y);
}
// A temporary operand lends its words to the result: the sum is made in them where the
// value owns them alone and they have room (as compound assignment does).
inline Integer operator+(Integer&& x, const Integer& y) {
  Int s;
  if (x.isIS() && y.isIS() && !__builtin_add_overflow(x.small(), y.small(), &s)) return IS(s);
  x += y;
  return std::move(x);
}
inline Integer operator+(const Integer& x, Integer&& y) { return std::move(y) + x; }
inline Integer operator+(Integer&& x, Integer&& y) { return std::move(x) + static_cast<const Integer&>(y); }
inline Integer operator-(Integer&& x, const Integer& y) {
  Int d;
  if (x.isIS() && y.isIS() && !__builtin_sub_overflow(x.small(), y.small(), &d)) return IS(d);
  x -= y;
  return std::move(x);
}
inline Integer operator-(const Integer& x) {
  if (x.isIS() && x.small() != INT64_MIN) return IS(-x.small());
  return integerNegate(x);
}
inline Integer operator*(const Integer& x, const Integer& y) {
  Int p;
  if (x.isIS() && y.isIS() && !__builtin_mul_overflow(x.small(), y.small(), &p)) return IS(p);
  return integerMul(x, y);
}
// Truncating, as integerQuotRem; platform::DivideByZero for d = 0.
inline Integer operator/(const Integer& n, const Integer& d) {
  if (n.isIS() && d.isIS() && d.small() > 0) return IS(n.small() / d.small());
  return integerQuot(n, d);
}
inline Integer operator%(const Integer& n, const Integer& d) {
  if (n.isIS() && d.isIS() && d.small() > 0) return IS(n.small() % d.small());
  return integerRem(n, d);
}
inline Integer operator&(const Integer& x, const Integer& y) {
  if (x.isIS() && y.isIS()) return IS(x.small() & y.small());
  return integerAnd(x, y);
}
inline Integer operator|(const Integer& x, const Integer& y) {
  if (x.isIS() && y.isIS()) return IS(x.small() | y.small());
  return integerOr(x, y);
}
inline Integer operator^(const Integer& x, const Integer& y) {
  if (x.isIS() && y.isIS()) return IS(x.small() ^ y.small());
  return integerXor(x, y);
}
inline Integer operator~(const Integer& x) { return integerComplement(x); }
// Signed counts: a negative one raises std::invalid_argument.
inline Integer operator<<(const Integer& x, Int n) { return integerShiftL(x, n); }
inline Integer operator>>(const Integer& x, Int n) { return integerShiftR(x, n); }
// Floored division and remainder.
inline Integer div(const Integer& n, const Integer& d) { return integerDiv(n, d); }
inline Integer mod(const Integer& n, const Integer& d) { return integerMod(n, d); }
inline std::pair<Integer, Integer> divMod(const Integer& n, const Integer& d) { return integerDivModRaw(n, d); }

// ---- Text ----

// The decimal form, with a leading '-' for negative values.
std::string show(const Integer& x);
// The same text, under the name a C++ user reaches for (found by argument lookup).
inline std::string to_string(const Integer& x) { return show(x); }
// As show, with a negative value in parentheses where the surrounding precedence is
// above 6 (an argument, or the operand of a tighter operator).
std::string showsPrec(int prec, const Integer& x);
std::ostream& operator<<(std::ostream& out, const Integer& x);

}  // namespace karnix

template <>
struct std::hash<karnix::Integer> {
  std::size_t operator()(const karnix::Integer& x) const noexcept;
};

KARNIX_SHOW_FORMATTER(karnix::Integer);
#pragma GCC visibility pop
