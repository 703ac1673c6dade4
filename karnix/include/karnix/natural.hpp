#pragma once
// Natural: a non-negative integer of any size. Values below 2^64 are held in one word
// inside the object (NS) and never touch the heap; larger ones share a magnitude of two
// or more words (NB). Each value has exactly one representation.
#include <compare>
#include <concepts>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "karnix/bignat.hpp"
#include "karnix/format.hpp"

#pragma GCC visibility push(default)
namespace karnix {

namespace detail {
// The built-in integer types a number converts from without a cast (bool excluded:
// a truth value that silently becomes a number hides mistakes).
template <class T>
concept BuiltinInteger = std::integral<T> && !std::same_as<std::remove_cv_t<T>, bool>;
// Character types included, which the standard's safe comparisons refuse.
template <BuiltinInteger T>
constexpr bool isNegative(T v) noexcept {
  if constexpr (std::is_signed_v<T>) {
    return v < 0;
  } else {
    return false;
  }
}
}  // namespace detail

class Natural {
 public:
  Natural() noexcept = default;
  // From any built-in integer, as a number type converts; a negative value raises
  // Underflow, since no Natural holds it.
  template <detail::BuiltinInteger T>
  Natural(T v) noexcept(std::is_unsigned_v<T>)  // NOLINT: implicit by design
      : word_(detail::isNegative(v) ? raiseUnderflow_WordRaw() : static_cast<Word>(v)) {}
  // Decimal digits, nothing else (no sign, no spaces); std::invalid_argument otherwise.
  explicit Natural(std::string_view decimal);

  // NS holds the word itself; NB a magnitude of two or more words.
  bool isNS() const noexcept { return big_.empty(); }
  bool isNB() const noexcept { return !big_.empty(); }
  // The NS word; for NB its lowest word.
  Word word() const noexcept { return word_; }
  // The NB magnitude (empty for NS).
  const BigNatRaw& bigNat() const noexcept { return big_; }

  explicit operator Word() const noexcept { return word_; }
  explicit operator double() const noexcept;

  // Compound assignment: the same results as the binary operators below; a subtraction
  // or decrement below zero raises Underflow and leaves the value unchanged.
  Natural& operator+=(const Natural& y);
  Natural& operator-=(const Natural& y);
  Natural& operator*=(const Natural& y);
  Natural& operator/=(const Natural& y);
  Natural& operator%=(const Natural& y);
  Natural& operator&=(const Natural& y);
  Natural& operator|=(const Natural& y);
  Natural& operator^=(const Natural& y);
  Natural& operator<<=(Int n);
  Natural& operator>>=(Int n);
  Natural& operator++() { return *this += Natural(1u); }
  Natural& operator--() { return *this -= Natural(1u); }
  Natural operator++(int) {
    Natural old = *this;
    ++*this;
    return old;
  }
  Natural operator--(int) {
    Natural old = *this;
    --*this;
    return old;
  }

 private:
  friend Natural NB(BigNatRaw a) noexcept;
  Word word_ = 0;
  BigNatRaw big_;
};

// The constructors, unchecked: NB must get two or more words with a non-zero top word.
// A magnitude of two words is kept inside the value.
inline Natural NS(Word w) noexcept { return Natural(w); }
inline Natural NB(BigNatRaw a) noexcept {
  Natural n(a.empty() ? 0 : a[0]);
  a.keepSmallInline();
  n.big_ = std::move(a);
  return n;
}

// ---- Representation and conversions ----

bool naturalCheckRaw(const Natural& x) noexcept;
inline bool naturalCheck(const Natural& x) noexcept { return naturalCheckRaw(x); }
const Natural& naturalZero() noexcept;
const Natural& naturalOne() noexcept;
// The single road from a normalised magnitude to a Natural; shares the array.
Natural naturalFromBigNatRaw(BigNatRaw a);
BigNatRaw naturalToBigNatRaw(const Natural& x);
inline Natural naturalFromWordRaw(Word w) noexcept { return NS(w); }
inline Natural naturalFromWord(Word w) noexcept { return NS(w); }
Natural naturalFromWord2Raw(Word high, Word low);
// Words most significant first.
Natural naturalFromWordList(std::span<const Word> words);
inline bool naturalIsZero(const Natural& x) noexcept { return x.isNS() && x.word() == 0; }
inline bool naturalIsOne(const Natural& x) noexcept { return x.isNS() && x.word() == 1; }

inline Word naturalToWordRaw(const Natural& x) noexcept { return x.word(); }
inline Word naturalToWord(const Natural& x) noexcept { return x.word(); }
inline Word naturalToWordClampRaw(const Natural& x) noexcept { return x.isNS() ? x.word() : ~Word{0}; }
inline Word naturalToWordClamp(const Natural& x) noexcept { return naturalToWordClampRaw(x); }
inline std::optional<Word> naturalToWordMaybeRaw(const Natural& x) noexcept {
  if (x.isNB()) return std::nullopt;
  return x.word();
}

// ---- Equality and ordering ----

std::strong_ordering naturalCompare(const Natural& x, const Natural& y) noexcept;
inline bool naturalEqRaw(const Natural& x, const Natural& y) noexcept {
  if (x.isNS() || y.isNS()) return x.isNS() == y.isNS() && x.word() == y.word();
  return bigNatEqRaw(x.bigNat(), y.bigNat());
}
inline bool naturalNeRaw(const Natural& x, const Natural& y) noexcept { return !naturalEqRaw(x, y); }
inline bool naturalLtRaw(const Natural& x, const Natural& y) noexcept { return naturalCompare(x, y) < 0; }
inline bool naturalLeRaw(const Natural& x, const Natural& y) noexcept { return naturalCompare(x, y) <= 0; }
inline bool naturalGtRaw(const Natural& x, const Natural& y) noexcept { return naturalCompare(x, y) > 0; }
inline bool naturalGeRaw(const Natural& x, const Natural& y) noexcept { return naturalCompare(x, y) >= 0; }
inline bool naturalEq(const Natural& x, const Natural& y) noexcept { return naturalEqRaw(x, y); }
inline bool naturalNe(const Natural& x, const Natural& y) noexcept { return naturalNeRaw(x, y); }
inline bool naturalLt(const Natural& x, const Natural& y) noexcept { return naturalLtRaw(x, y); }
inline bool naturalLe(const Natural& x, const Natural& y) noexcept { return naturalLeRaw(x, y); }
inline bool naturalGt(const Natural& x, const Natural& y) noexcept { return naturalGtRaw(x, y); }
inline bool naturalGe(const Natural& x, const Natural& y) noexcept { return naturalGeRaw(x, y); }
inline bool operator==(const Natural& x, const Natural& y) noexcept { return naturalEqRaw(x, y); }
inline std::strong_ordering operator<=>(const Natural& x, const Natural& y) noexcept {
  if (x.isNS() && y.isNS()) return x.word() <=> y.word();
  return naturalCompare(x, y);
}
// Against a built-in integer, negative values included (they are below every Natural).
template <detail::BuiltinInteger T>
bool operator==(const Natural& x, T v) noexcept {
  return !detail::isNegative(v) && x.isNS() && x.word() == static_cast<Word>(v);
}
template <detail::BuiltinInteger T>
std::strong_ordering operator<=>(const Natural& x, T v) noexcept {
  if (detail::isNegative(v) || x.isNB()) return std::strong_ordering::greater;
  return x.word() <=> static_cast<Word>(v);
}
// On equal values max gives the second argument and min the first.
inline const Natural& max(const Natural& x, const Natural& y) noexcept { return x > y ? x : y; }
inline const Natural& min(const Natural& x, const Natural& y) noexcept { return x > y ? y : x; }

// ---- Bytes: the magnitude, no leading zero bytes ----

// Number of bytes the writers produce.
Word naturalByteCount(const Natural& x) noexcept;
// Write into dest (from off); std::length_error when the bytes do not fit.
Word naturalToAddrRaw(const Natural& x, std::span<std::uint8_t> dest, bool bigEndian);
inline Word naturalToAddr(const Natural& x, std::span<std::uint8_t> dest, bool bigEndian) {
  return naturalToAddrRaw(x, dest, bigEndian);
}
Word naturalToMutableByteArrayRaw(const Natural& x, std::span<std::uint8_t> bytes, Word off, bool bigEndian);
// Reads n bytes; the caller guarantees they are readable.
Natural naturalFromAddrRaw(Word n, const void* addr, bool bigEndian);
inline Natural naturalFromAddr(Word n, const void* addr, bool bigEndian) { return naturalFromAddrRaw(n, addr, bigEndian); }
// Reads n bytes from off; std::out_of_range when they lie outside the span.
Natural naturalFromByteArrayRaw(Word n, std::span<const std::uint8_t> bytes, Word off, bool bigEndian);

// ---- Floating point ----

// A one-word value rounds to nearest, a multi-word one is truncated towards zero.
double naturalEncodeDoubleRaw(const Natural& x, Int e) noexcept;
float naturalEncodeFloatRaw(const Natural& x, Int e) noexcept;
// The inverse conversion: the truncated non-negative integer part; std::domain_error
// for negative, infinite or not-a-number values.
Natural naturalFromDouble(double d);

// ---- Arithmetic ----

Natural naturalAdd(const Natural& x, const Natural& y);
// Absent when y > x.
std::optional<Natural> naturalSub(const Natural& x, const Natural& y);
// platform::Underflow when y > x.
Natural naturalSubThrow(const Natural& x, const Natural& y);
// No test: the caller guarantees x >= y.
Natural naturalSubUnsafe(const Natural& x, const Natural& y);
Natural naturalMul(const Natural& x, const Natural& y);
inline Natural naturalSqr(const Natural& x) { return naturalMul(x, x); }
const Natural& naturalSignum(const Natural& x) noexcept;
// Zero for zero; platform::Underflow for any other value.
Natural naturalNegate(const Natural& x);
// Truncating division; platform::DivideByZero for d = 0.
std::pair<Natural, Natural> naturalQuotRemRaw(const Natural& x, const Natural& d);
inline std::pair<Natural, Natural> naturalQuotRem(const Natural& x, const Natural& d) {
  return naturalQuotRemRaw(x, d);
}
Natural naturalQuot(const Natural& x, const Natural& d);
Natural naturalRem(const Natural& x, const Natural& d);
Natural naturalGcd(const Natural& x, const Natural& y);
Natural naturalLcm(const Natural& x, const Natural& y);
// platform::DivideByZero for m = 0, before any other test.
Natural naturalPowMod(const Natural& b, const Natural& e, const Natural& m);

// ---- Bits and shifts ----

Natural naturalAnd(const Natural& x, const Natural& y);
Natural naturalAndNot(const Natural& x, const Natural& y);
Natural naturalOr(const Natural& x, const Natural& y);
Natural naturalXor(const Natural& x, const Natural& y);
bool naturalTestBitRaw(const Natural& x, Word i) noexcept;
inline bool naturalTestBit(const Natural& x, Int i) { return naturalTestBitRaw(x, detail::checkedCount(i)); }
Natural naturalBitRaw(Word i);
inline Natural naturalBit(Int i) { return naturalBitRaw(detail::checkedCount(i)); }
Natural naturalSetBitRaw(const Natural& x, Word i);
inline Natural naturalSetBit(const Natural& x, Int i) { return naturalSetBitRaw(x, detail::checkedCount(i)); }
Natural naturalClearBitRaw(const Natural& x, Word i);
inline Natural naturalClearBit(const Natural& x, Int i) { return naturalClearBitRaw(x, detail::checkedCount(i)); }
Natural naturalComplementBitRaw(const Natural& x, Word i);
inline Natural naturalComplementBit(const Natural& x, Int i) {
  return naturalComplementBitRaw(x, detail::checkedCount(i));
}
Word naturalPopCountRaw(const Natural& x) noexcept;
inline Word naturalPopCount(const Natural& x) noexcept { return naturalPopCountRaw(x); }
Natural naturalShiftLRaw(const Natural& x, Word i);
inline Natural naturalShiftL(const Natural& x, Int i) { return naturalShiftLRaw(x, detail::checkedCount(i)); }
Natural naturalShiftRRaw(const Natural& x, Word i);
inline Natural naturalShiftR(const Natural& x, Int i) { return naturalShiftRRaw(x, detail::checkedCount(i)); }
std::optional<Word> naturalIsPowerOf2Raw(const Natural& x) noexcept;

// ---- Logarithms and sizes ----

// floor(log2 x); the all-ones word for 0.
Word naturalLog2Raw(const Natural& x) noexcept;
inline Word naturalLog2(const Natural& x) noexcept { return naturalLog2Raw(x); }
// A base below 2 raises platform::Overflow, whatever x is.
Word naturalLogBaseWordRaw(Word base, const Natural& x);
inline Word naturalLogBaseWord(Word base, const Natural& x) { return naturalLogBaseWordRaw(base, x); }
Word naturalLogBaseRaw(const Natural& base, const Natural& x);
inline Word naturalLogBase(const Natural& base, const Natural& x) { return naturalLogBaseRaw(base, x); }
// 0 for x = 0 (any base); otherwise a base below 2 raises platform::Overflow.
Word naturalSizeInBaseRaw(Word base, const Natural& x);

// ---- Operators ----

// One-word operands take the inline path; everything else goes out of line.
inline Natural operator+(const Natural& x, const Natural& y) {
  Word s;
  if (x.isNS() && y.isNS() && !__builtin_add_overflow(x.word(), y.word(), &s)) return NS(s);
  return naturalAdd(x, y);
}
// A temporary operand lends its words to the sum, where the value owns them alone and
// they have room (as compound assignment does).
inline Natural operator+(Natural&& x, const Natural& y) {
  Word s;
  if (x.isNS() && y.isNS() && !__builtin_add_overflow(x.word(), y.word(), &s)) return NS(s);
  x += y;
  return std::move(x);
}
inline Natural operator+(const Natural& x, Natural&& y) { return std::move(y) + x; }
inline Natural operator+(Natural&& x, Natural&& y) { return std::move(x) + static_cast<const Natural&>(y); }
// Raises platform::Underflow when y > x.
inline Natural operator-(const Natural& x, const Natural& y) {
  if (x.isNS() && y.isNS() && x.word() >= y.word()) return NS(x.word() - y.word());
  return naturalSubThrow(x, y);
}
// Raises platform::Underflow for any value but zero.
inline Natural operator-(const Natural& x) { return naturalNegate(x); }
inline Natural operator*(const Natural& x, const Natural& y) {
  Word p;
  if (x.isNS() && y.isNS() && !__builtin_mul_overflow(x.word(), y.word(), &p)) return NS(p);
  return naturalMul(x, y);
}
// Truncating; platform::DivideByZero for d = 0.
inline Natural operator/(const Natural& x, const Natural& d) {
  if (x.isNS() && d.isNS() && d.word() != 0) return NS(x.word() / d.word());
  return naturalQuot(x, d);
}
inline Natural operator%(const Natural& x, const Natural& d) {
  if (x.isNS() && d.isNS() && d.word() != 0) return NS(x.word() % d.word());
  return naturalRem(x, d);
}
inline Natural operator&(const Natural& x, const Natural& y) { return naturalAnd(x, y); }
inline Natural operator|(const Natural& x, const Natural& y) { return naturalOr(x, y); }
inline Natural operator^(const Natural& x, const Natural& y) { return naturalXor(x, y); }
// Shift counts and bit indexes of the forms without the raw suffix are signed; a
// negative one raises std::invalid_argument.
inline Natural operator<<(const Natural& x, Int n) { return naturalShiftL(x, n); }
inline Natural operator>>(const Natural& x, Int n) { return naturalShiftR(x, n); }

// ---- Text ----

// The decimal form.
std::string show(const Natural& x);
// The same text, under the name a C++ user reaches for (found by argument lookup).
inline std::string to_string(const Natural& x) { return show(x); }
// Never parenthesised: a Natural is never negative.
inline std::string showsPrec(int /*prec*/, const Natural& x) { return show(x); }
std::ostream& operator<<(std::ostream& out, const Natural& x);

}  // namespace karnix

template <>
struct std::hash<karnix::Natural> {
  std::size_t operator()(const karnix::Natural& x) const noexcept;
};

KARNIX_SHOW_FORMATTER(karnix::Natural);
#pragma GCC visibility pop
