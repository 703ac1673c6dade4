#pragma once
// Vostra: karnix's integers and magnitudes under a second set of names and calling
// conventions. It has no numbers of its own: most operations forward to one karnix
// operation (inline here, so that they cost nothing over calling karnix directly);
// the few it computes itself live in internals.cpp.
//
// Signed counts and indexes (shifts, bits) are refused when negative, as karnix's
// own signed forms refuse them (std::invalid_argument). Byte-order flags: non-zero
// means most significant byte first.
#include <compare>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "karnix/bignat.hpp"
#include "karnix/errors.hpp"
#include "karnix/integer.hpp"
#include "karnix/natural.hpp"

#pragma GCC visibility push(default)
namespace vostra {

using karnix::BigNat;
using karnix::BigNatRaw;
using karnix::Int;
using karnix::Integer;
using karnix::Natural;
using karnix::Word;
using karnix::WordArray;

// ---- The three forms of an Integer: builders and a match ----

// The builders neither check nor normalise: JpRaw of a magnitude below 2^63, or JnRaw
// of one at most 2^63, gives a value that isValidIntegerRaw reports as invalid.
inline Integer SRaw(Int i) noexcept { return karnix::IS(i); }
inline Integer JpRaw(const BigNat& b) noexcept { return karnix::IP(b.unBigNat); }
inline Integer JnRaw(const BigNat& b) noexcept { return karnix::IN(b.unBigNat); }

// What a match yields, one alternative per form.
struct SForm {
  Int value;
};
struct JpForm {
  BigNat magnitude;
};
struct JnForm {
  BigNat magnitude;
};
using IntegerForm = std::variant<SForm, JpForm, JnForm>;
IntegerForm matchInteger(const Integer& x);

// ---- Integers ----

inline bool isValidIntegerRaw(const Integer& x) noexcept { return karnix::integerCheckRaw(x); }
inline Integer gcdInteger(const Integer& a, const Integer& b) { return karnix::integerGcd(a, b); }
inline Integer lcmInteger(const Integer& a, const Integer& b) { return karnix::integerLcm(a, b); }
inline Integer sqrInteger(const Integer& a) { return karnix::integerSqr(a); }
inline Integer wordToNegInteger(Word w) { return karnix::integerFromWordNegRaw(w); }
inline Integer bigNatToInteger(const BigNat& b) { return karnix::integerFromBigNatRaw(b.unBigNat); }
inline Integer bigNatToNegInteger(const BigNat& b) { return karnix::integerFromBigNatNegRaw(b.unBigNat); }
// The number of base digits of |x|; 0 for zero.
inline Word sizeInBaseInteger(const Integer& x, Word base) { return karnix::integerSizeInBaseRaw(base, x); }

// (gcd, coefficient of a): the coefficient of b is not computed for the caller.
std::pair<Integer, Integer> gcdExtInteger(const Integer& a, const Integer& b);
// The inverse of x modulo |m|; 0 when there is none (x = 0, |m| <= 1, no inverse).
Integer recipModInteger(const Integer& x, const Integer& m);
// b^e modulo |m|; 0 when there is no result (|m| = 0, or e < 0 and b not invertible).
Integer powModInteger(const Integer& b, const Integer& e, const Integer& m);

// ---- Magnitudes ----

inline bool isValidBigNatRaw(const BigNat& a) noexcept { return karnix::bigNatCheckRaw(a.unBigNat); }
// Built once, on first use.
const BigNat& zeroBigNat() noexcept;
const BigNat& oneBigNat() noexcept;

inline BigNat plusBigNat(const BigNat& a, const BigNat& b) { return {karnix::bigNatAdd(a.unBigNat, b.unBigNat)}; }
inline BigNat plusBigNatWord(const BigNat& a, Word w) { return {karnix::bigNatAddWordRaw(a.unBigNat, w)}; }
inline BigNat timesBigNat(const BigNat& a, const BigNat& b) { return {karnix::bigNatMul(a.unBigNat, b.unBigNat)}; }
inline BigNat timesBigNatWord(const BigNat& a, Word w) { return {karnix::bigNatMulWordRaw(a.unBigNat, w)}; }
inline BigNat sqrBigNat(const BigNat& a) { return {karnix::bigNatSqr(a.unBigNat)}; }
// a - b; Underflow (with its call-stack record) when b > a.
BigNat minusBigNat(const BigNat& a, const BigNat& b);
BigNat minusBigNatWord(const BigNat& a, Word w);

// Truncating division; karnix::DivideByZero for a zero divisor.
inline std::pair<BigNat, BigNat> quotRemBigNat(const BigNat& n, const BigNat& d) {
  auto [q, r] = karnix::bigNatQuotRemRaw(n.unBigNat, d.unBigNat);
  return {BigNat{std::move(q)}, BigNat{std::move(r)}};
}
inline std::pair<BigNat, Word> quotRemBigNatWord(const BigNat& n, Word w) {
  auto [q, r] = karnix::bigNatQuotRemWordRaw(n.unBigNat, w);
  return {BigNat{std::move(q)}, r};
}
inline BigNat quotBigNat(const BigNat& n, const BigNat& d) { return {karnix::bigNatQuot(n.unBigNat, d.unBigNat)}; }
inline BigNat quotBigNatWord(const BigNat& n, Word w) { return {karnix::bigNatQuotWordRaw(n.unBigNat, w)}; }
inline BigNat remBigNat(const BigNat& n, const BigNat& d) { return {karnix::bigNatRem(n.unBigNat, d.unBigNat)}; }
inline Word remBigNatWord(const BigNat& n, Word w) { return karnix::bigNatRemWordRaw(n.unBigNat, w); }

inline BigNat gcdBigNat(const BigNat& a, const BigNat& b) { return {karnix::bigNatGcd(a.unBigNat, b.unBigNat)}; }
// 0 when either operand is zero (the gcd of a multi-word a and 0 fits no word).
inline Word gcdBigNatWord(const BigNat& a, Word w) {
  if (a.unBigNat.empty() || w == 0) return 0;
  return karnix::bigNatGcdWordRaw(a.unBigNat, w);
}

inline BigNat shiftLBigNat(const BigNat& a, Int count) {
  return {karnix::bigNatShiftLRaw(a.unBigNat, karnix::detail::checkedCount(count))};
}
inline BigNat shiftRBigNat(const BigNat& a, Int count) {
  return {karnix::bigNatShiftRRaw(a.unBigNat, karnix::detail::checkedCount(count))};
}
inline BigNat setBitBigNat(const BigNat& a, Int i) {
  return {karnix::bigNatSetBitRaw(a.unBigNat, karnix::detail::checkedCount(i))};
}
inline BigNat clearBitBigNat(const BigNat& a, Int i) {
  return {karnix::bigNatClearBitRaw(a.unBigNat, karnix::detail::checkedCount(i))};
}
inline BigNat complementBitBigNat(const BigNat& a, Int i) {
  return {karnix::bigNatComplementBitRaw(a.unBigNat, karnix::detail::checkedCount(i))};
}
inline BigNat bitBigNat(Int i) { return {karnix::bigNatBitRaw(karnix::detail::checkedCount(i))}; }
// False for an index beyond the top word, and for a negative one.
bool testBitBigNat(const BigNat& a, Int i) noexcept;
Int popCountBigNat(const BigNat& a) noexcept;

inline BigNat andBigNat(const BigNat& a, const BigNat& b) { return {karnix::bigNatAnd(a.unBigNat, b.unBigNat)}; }
inline BigNat orBigNat(const BigNat& a, const BigNat& b) { return {karnix::bigNatOr(a.unBigNat, b.unBigNat)}; }
inline BigNat xorBigNat(const BigNat& a, const BigNat& b) { return {karnix::bigNatXor(a.unBigNat, b.unBigNat)}; }

inline bool isZeroBigNat(const BigNat& a) noexcept { return karnix::bigNatIsZeroRaw(a.unBigNat); }
inline std::strong_ordering compareBigNat(const BigNat& a, const BigNat& b) noexcept {
  return karnix::bigNatCompare(a.unBigNat, b.unBigNat);
}
inline std::strong_ordering compareBigNatWord(const BigNat& a, Word w) noexcept {
  return karnix::bigNatCompareWordRaw(a.unBigNat, w);
}
inline bool eqBigNat(const BigNat& a, const BigNat& b) noexcept { return karnix::bigNatEqRaw(a.unBigNat, b.unBigNat); }
inline bool eqBigNatRaw(const BigNat& a, const BigNat& b) noexcept { return eqBigNat(a, b); }
inline bool eqBigNatWordRaw(const BigNat& a, Word w) noexcept { return karnix::bigNatEqWordRaw(a.unBigNat, w); }
inline bool gtBigNatWordRaw(const BigNat& a, Word w) noexcept { return karnix::bigNatGtWordRaw(a.unBigNat, w); }
// True for (zero, 0); otherwise a must be the one word w.
bool eqBigNatWord(const BigNat& a, Word w) noexcept;

inline BigNat wordToBigNat(Word w) { return {karnix::bigNatFromWordRaw(w)}; }
// The high word first.
inline BigNat wordToBigNat2(Word high, Word low) { return {karnix::bigNatFromWord2Raw(high, low)}; }
inline Int bigNatToInt(const BigNat& a) noexcept { return karnix::bigNatToIntRaw(a.unBigNat); }
inline Word bigNatToWord(const BigNat& a) noexcept { return karnix::bigNatToWordRaw(a.unBigNat); }
// The magnitude in the first n words of the array (n at most its size).
inline BigNat byteArrayToBigNatRaw(const WordArray& words, Word n) { return {karnix::bigNatFromWordArrayRaw(words, n)}; }

Int sizeofBigNatRaw(const BigNat& a) noexcept;
// The word at index i, least significant first; std::out_of_range outside 0 .. size-1.
Word indexBigNatRaw(const BigNat& a, Int i);
// Digits in the base: 0 for zero; karnix::Overflow for a base below 2, even for zero.
Word sizeInBaseBigNat(const BigNat& a, Word base);
// 0 for w = 0 whatever the base; otherwise karnix::Overflow for a base below 2.
Word sizeInBaseWordRaw(Word w, Word base);

// ---- Bytes: the magnitude only, no leading zero bytes written, any accepted ----

// Reads count bytes at addr; the caller guarantees they are readable.
BigNat importBigNatFromAddr(const void* addr, Word count, Int bigEndian);
// The span forms raise std::out_of_range when the bytes do not lie inside the span
// (the integer exports: std::length_error when they do not fit).
BigNat importBigNatFromByteArray(std::span<const std::uint8_t> bytes, Word offset, Word count, Int bigEndian);
Word exportBigNatToAddr(const BigNat& a, std::span<std::uint8_t> dest, Int bigEndian);
Word exportBigNatToMutableByteArray(const BigNat& a, std::span<std::uint8_t> bytes, Word offset, Int bigEndian);
// Never negative.
Integer importIntegerFromByteArray(std::span<const std::uint8_t> bytes, Word offset, Word count, Int bigEndian);
inline Integer importIntegerFromAddr(const void* addr, Word count, Int bigEndian) {
  return karnix::integerFromAddrRaw(count, addr, bigEndian != 0);
}
// The bytes of |x|.
inline Word exportIntegerToAddr(const Integer& x, std::span<std::uint8_t> dest, Int bigEndian) {
  return karnix::integerToAddrRaw(x, dest, bigEndian != 0);
}
inline Word exportIntegerToMutableByteArray(const Integer& x, std::span<std::uint8_t> bytes, Word offset,
                                            Int bigEndian) {
  return karnix::integerToMutableByteArrayRaw(x, bytes, offset, bigEndian != 0);
}

// ---- The underflow of minusBigNat and minusBigNatWord ----

// Where a raise happened: the record a host reads from the error.
struct SrcLoc {
  std::string srcLocPackage;
  std::string srcLocModule;
  std::string srcLocFile;
  int srcLocStartLine;
  int srcLocStartCol;
  int srcLocEndLine;
  int srcLocEndCol;
  friend bool operator==(const SrcLoc&, const SrcLoc&) = default;
};
struct CallStackEntry {
  std::string function;
  SrcLoc location;
  friend bool operator==(const CallStackEntry&, const CallStackEntry&) = default;
};
using CallStack = std::vector<CallStackEntry>;

// The arithmetic underflow, caught as karnix::Underflow too, with the call stack of
// the raise (innermost entry first).
class Underflow : public karnix::Underflow {
 public:
  explicit Underflow(CallStack stack) : stack_(std::move(stack)) {}
  const CallStack& callStack() const noexcept { return stack_; }

 private:
  CallStack stack_;
};

// The package identifier and source path recorded in the call stacks above.
inline constexpr const char* kPackage = "vostra-1.0";
inline constexpr const char* kModule = "Orvek.Vostra.Internals";
inline constexpr const char* kSourceFile = "vostra/src/internals.cpp";

}  // namespace vostra
#pragma GCC visibility pop
