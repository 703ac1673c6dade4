#pragma once
// The magnitude: an unsigned number of any size in an immutable word array, least
// significant word first, top word non-zero, zero as the empty array. Every operation
// expects normalised arguments and returns a normalised result; an operation whose
// result equals an argument returns that argument's array itself.
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "karnix/errors.hpp"
#include "karnix/primitives.hpp"
#include "karnix/word_array.hpp"

#pragma GCC visibility push(default)
namespace karnix {

using BigNatRaw = WordArray;

// The boxed magnitude, with equality and ordering by value.
struct BigNat {
  BigNatRaw unBigNat;
};

// "gmp" or "native": the backend chosen when building.
std::string_view backendName() noexcept;

// ---- Representation, construction, conversion ----

// True when a is in normal form (empty, or top word non-zero).
bool bigNatCheckRaw(const BigNatRaw& a) noexcept;
inline std::size_t bigNatSizeRaw(const BigNatRaw& a) noexcept { return a.size(); }
inline Word bigNatIndexRaw(const BigNatRaw& a, std::size_t i) noexcept { return a[i]; }
inline bool bigNatIsZeroRaw(const BigNatRaw& a) noexcept { return a.empty(); }
inline bool bigNatIsOneRaw(const BigNatRaw& a) noexcept { return a.size() == 1 && a[0] == 1; }
inline bool bigNatIsTwoRaw(const BigNatRaw& a) noexcept { return a.size() == 1 && a[0] == 2; }

// The shared constants zero and one.
const BigNatRaw& bigNatZeroRaw() noexcept;
const BigNatRaw& bigNatOneRaw() noexcept;
BigNat bigNatZero() noexcept;
BigNat bigNatOne() noexcept;

BigNatRaw bigNatFromWordRaw(Word w);
inline BigNatRaw bigNatFromWord64Raw(std::uint64_t w) { return bigNatFromWordRaw(w); }
BigNatRaw bigNatFromAbsIntRaw(Int i);
// [l, h]; the first argument is the high word.
BigNatRaw bigNatFromWord2Raw(Word h, Word l);
// Words most significant first; leading zero words are skipped.
BigNatRaw bigNatFromWordList(std::span<const Word> words);
// Words most significant first; the caller guarantees the first one is non-zero.
BigNatRaw bigNatFromWordListUnsafe(std::span<const Word> words);
// The number in the first n words of wa (n at most wa's size); wa itself when it fits.
BigNatRaw bigNatFromWordArrayRaw(const WordArray& wa, std::size_t n);

inline Word bigNatToWordRaw(const BigNatRaw& a) noexcept { return a.empty() ? 0 : a[0]; }
inline std::uint64_t bigNatToWord64Raw(const BigNatRaw& a) noexcept { return bigNatToWordRaw(a); }
inline Int bigNatToIntRaw(const BigNatRaw& a) noexcept { return static_cast<Int>(bigNatToWordRaw(a)); }
std::optional<Word> bigNatToWordMaybeRaw(const BigNatRaw& a) noexcept;
// The words, most significant first.
std::vector<Word> bigNatToWordList(const BigNatRaw& a);

// ---- Comparison ----

std::strong_ordering bigNatCompare(const BigNatRaw& a, const BigNatRaw& b) noexcept;
bool bigNatEqRaw(const BigNatRaw& a, const BigNatRaw& b) noexcept;
inline bool bigNatNeRaw(const BigNatRaw& a, const BigNatRaw& b) noexcept { return !bigNatEqRaw(a, b); }
inline bool bigNatLtRaw(const BigNatRaw& a, const BigNatRaw& b) noexcept { return bigNatCompare(a, b) < 0; }
inline bool bigNatLeRaw(const BigNatRaw& a, const BigNatRaw& b) noexcept { return bigNatCompare(a, b) <= 0; }
inline bool bigNatGtRaw(const BigNatRaw& a, const BigNatRaw& b) noexcept { return bigNatCompare(a, b) > 0; }
inline bool bigNatGeRaw(const BigNatRaw& a, const BigNatRaw& b) noexcept { return bigNatCompare(a, b) >= 0; }
std::strong_ordering bigNatCompareWordRaw(const BigNatRaw& a, Word w) noexcept;
bool bigNatEqWordRaw(const BigNatRaw& a, Word w) noexcept;
bool bigNatGtWordRaw(const BigNatRaw& a, Word w) noexcept;
inline bool bigNatLeWordRaw(const BigNatRaw& a, Word w) noexcept { return !bigNatGtWordRaw(a, w); }

inline bool operator==(const BigNat& a, const BigNat& b) noexcept { return bigNatEqRaw(a.unBigNat, b.unBigNat); }
inline std::strong_ordering operator<=>(const BigNat& a, const BigNat& b) noexcept {
  return bigNatCompare(a.unBigNat, b.unBigNat);
}
// On equal values max gives the second argument and min the first.
inline const BigNat& max(const BigNat& x, const BigNat& y) noexcept { return x > y ? x : y; }
inline const BigNat& min(const BigNat& x, const BigNat& y) noexcept { return x > y ? y : x; }

// ---- Byte format: no leading zero bytes written, any number accepted when read ----

BigNatRaw bigNatFromAddrLERaw(Word n, const void* addr);
BigNatRaw bigNatFromAddrBERaw(Word n, const void* addr);
BigNatRaw bigNatFromAddrRaw(Word n, const void* addr, bool bigEndian);
// The span forms check that the n bytes from off lie inside (std::out_of_range).
BigNatRaw bigNatFromByteArrayLERaw(Word n, std::span<const std::uint8_t> bytes, Word off);
BigNatRaw bigNatFromByteArrayBERaw(Word n, std::span<const std::uint8_t> bytes, Word off);
BigNatRaw bigNatFromByteArrayRaw(Word n, std::span<const std::uint8_t> bytes, Word off, bool bigEndian);
// Each writer returns the count of bytes written; the caller provides room for it.
Word bigNatToAddrLERaw(const BigNatRaw& a, void* addr) noexcept;
Word bigNatToAddrBERaw(const BigNatRaw& a, void* addr) noexcept;
Word bigNatToAddrRaw(const BigNatRaw& a, void* addr, bool bigEndian) noexcept;
// Number of bytes the writers produce for a.
Word bigNatByteCount(const BigNatRaw& a) noexcept;
Word bigNatToMutableByteArrayLERaw(const BigNatRaw& a, std::span<std::uint8_t> bytes, Word off);
Word bigNatToMutableByteArrayBERaw(const BigNatRaw& a, std::span<std::uint8_t> bytes, Word off);
Word bigNatToMutableByteArrayRaw(const BigNatRaw& a, std::span<std::uint8_t> bytes, Word off, bool bigEndian);

// ---- Arithmetic ----

BigNatRaw bigNatAdd(const BigNatRaw& a, const BigNatRaw& b);
BigNatRaw bigNatAddWordRaw(const BigNatRaw& a, Word w);
// Absent when the result would be negative.
std::optional<BigNatRaw> bigNatSub(const BigNatRaw& a, const BigNatRaw& b);
std::optional<BigNatRaw> bigNatSubWordRaw(const BigNatRaw& a, Word w);
// a - b; platform::Underflow when b > a.
BigNatRaw bigNatSubUnsafe(const BigNatRaw& a, const BigNatRaw& b);
// a - w with no test: the caller guarantees a >= w.
BigNatRaw bigNatSubWordUnsafeRaw(const BigNatRaw& a, Word w);
BigNatRaw bigNatMul(const BigNatRaw& a, const BigNatRaw& b);
BigNatRaw bigNatMulWordRaw(const BigNatRaw& a, Word w);
inline BigNatRaw bigNatSqr(const BigNatRaw& a) { return bigNatMul(a, a); }

// Truncating division; a zero divisor raises platform::DivideByZero before anything else.
std::pair<BigNatRaw, BigNatRaw> bigNatQuotRemRaw(const BigNatRaw& n, const BigNatRaw& d);
BigNatRaw bigNatQuot(const BigNatRaw& n, const BigNatRaw& d);
BigNatRaw bigNatRem(const BigNatRaw& n, const BigNatRaw& d);
std::pair<BigNatRaw, Word> bigNatQuotRemWordRaw(const BigNatRaw& n, Word w);
BigNatRaw bigNatQuotWordRaw(const BigNatRaw& n, Word w);
Word bigNatRemWordRaw(const BigNatRaw& n, Word w);
[[noreturn]] void raiseDivZero_BigNat();

// A zero argument gives the other one.
Word gcdWordRaw(Word x, Word y) noexcept;
Int gcdIntRaw(Int x, Int y) noexcept;
BigNatRaw bigNatGcd(const BigNatRaw& a, const BigNatRaw& b);
// a and w non-zero.
Word bigNatGcdWordRaw(const BigNatRaw& a, Word w) noexcept;
// Zero when either operand is zero.
BigNatRaw bigNatLcm(const BigNatRaw& a, const BigNatRaw& b);
BigNatRaw bigNatLcmWordRaw(const BigNatRaw& a, Word w);
BigNatRaw bigNatLcmWordWordRaw(Word x, Word y);

// b^e mod m; a zero modulus raises platform::DivideByZero.
BigNatRaw bigNatPowMod(const BigNatRaw& b, const BigNatRaw& e, const BigNatRaw& m);
Word bigNatPowModWordRaw(const BigNatRaw& b, const BigNatRaw& e, Word m);
// No checks of its own: m >= 2.
Word powModWordRaw(Word b, Word e, Word m) noexcept;

// ---- Bits, shifts, logarithms ----

BigNatRaw bigNatAnd(const BigNatRaw& a, const BigNatRaw& b);
BigNatRaw bigNatOr(const BigNatRaw& a, const BigNatRaw& b);
BigNatRaw bigNatXor(const BigNatRaw& a, const BigNatRaw& b);
BigNatRaw bigNatAndNot(const BigNatRaw& a, const BigNatRaw& b);
BigNatRaw bigNatAndWordRaw(const BigNatRaw& a, Word w);
BigNatRaw bigNatOrWordRaw(const BigNatRaw& a, Word w);
BigNatRaw bigNatXorWordRaw(const BigNatRaw& a, Word w);
BigNatRaw bigNatAndNotWordRaw(const BigNatRaw& a, Word w);
// i taken in two's complement: a negative i keeps the words above word 0.
BigNatRaw bigNatAndIntRaw(const BigNatRaw& a, Int i);

Word bigNatPopCountRaw(const BigNatRaw& a) noexcept;
Word bigNatCtzRaw(const BigNatRaw& a) noexcept;
Word bigNatCtzWordRaw(const BigNatRaw& a) noexcept;

BigNatRaw bigNatBitRaw(Word k);
bool bigNatTestBitRaw(const BigNatRaw& a, Word k) noexcept;
BigNatRaw bigNatSetBitRaw(const BigNatRaw& a, Word k);
BigNatRaw bigNatClearBitRaw(const BigNatRaw& a, Word k);
BigNatRaw bigNatComplementBitRaw(const BigNatRaw& a, Word k);

BigNatRaw bigNatShiftLRaw(const BigNatRaw& a, Word n);
BigNatRaw bigNatShiftRRaw(const BigNatRaw& a, Word n);
// ceil(a / 2^n), the magnitude of floor(-a / 2^n); zero once n >= 64 * size(a).
BigNatRaw bigNatShiftRNegRaw(const BigNatRaw& a, Word n);

// floor(log2 a); 0 for zero.
Word bigNatLog2Raw(const BigNatRaw& a) noexcept;
// floor(log_B a); 0 for a zero a; a base of zero or one raises platform::Overflow.
Word bigNatLogBaseRaw(const BigNatRaw& base, const BigNatRaw& a);
Word bigNatLogBaseWordRaw(Word base, const BigNatRaw& a);
// Number of base-b digits: 0 for zero; a base below 2 raises platform::Overflow.
Word bigNatSizeInBaseRaw(Word base, const BigNatRaw& a);
std::optional<Word> bigNatIsPowerOf2Raw(const BigNatRaw& a) noexcept;
// a * 2^e as a double: 0.0 for zero.
double bigNatEncodeDoubleRaw(const BigNatRaw& a, Int e) noexcept;

// ---- Boxed names: the same operations under the names without the raw suffix ----

inline bool bigNatCheck(const BigNatRaw& a) noexcept { return bigNatCheckRaw(a); }
inline Word bigNatSize(const BigNatRaw& a) noexcept { return bigNatSizeRaw(a); }
inline Word bigNatIndex(const BigNatRaw& a, std::size_t i) noexcept { return bigNatIndexRaw(a, i); }
inline bool bigNatIsZero(const BigNatRaw& a) noexcept { return bigNatIsZeroRaw(a); }
inline bool bigNatIsOne(const BigNatRaw& a) noexcept { return bigNatIsOneRaw(a); }
inline bool bigNatIsTwo(const BigNatRaw& a) noexcept { return bigNatIsTwoRaw(a); }
inline BigNatRaw bigNatFromWord(Word w) { return bigNatFromWordRaw(w); }
inline BigNatRaw bigNatFromWordListRaw(std::span<const Word> words) { return bigNatFromWordList(words); }
inline BigNat bigNatFromWordArray(const WordArray& wa, std::size_t n) { return {bigNatFromWordArrayRaw(wa, n)}; }
inline Word bigNatToWord(const BigNatRaw& a) noexcept { return bigNatToWordRaw(a); }
inline Int bigNatToInt(const BigNatRaw& a) noexcept { return bigNatToIntRaw(a); }
inline bool bigNatEq(const BigNatRaw& a, const BigNatRaw& b) noexcept { return bigNatEqRaw(a, b); }
inline bool bigNatNe(const BigNatRaw& a, const BigNatRaw& b) noexcept { return bigNatNeRaw(a, b); }
inline bool bigNatLt(const BigNatRaw& a, const BigNatRaw& b) noexcept { return bigNatLtRaw(a, b); }
inline bool bigNatLe(const BigNatRaw& a, const BigNatRaw& b) noexcept { return bigNatLeRaw(a, b); }
inline bool bigNatGt(const BigNatRaw& a, const BigNatRaw& b) noexcept { return bigNatGtRaw(a, b); }
inline bool bigNatGe(const BigNatRaw& a, const BigNatRaw& b) noexcept { return bigNatGeRaw(a, b); }
inline std::strong_ordering bigNatCompareWord(const BigNatRaw& a, Word w) noexcept {
  return bigNatCompareWordRaw(a, w);
}
inline bool bigNatGtWord(const BigNatRaw& a, Word w) noexcept { return bigNatGtWordRaw(a, w); }
inline bool bigNatLeWord(const BigNatRaw& a, Word w) noexcept { return bigNatLeWordRaw(a, w); }
inline Word bigNatToAddr(const BigNatRaw& a, void* addr, bool bigEndian) noexcept {
  return bigNatToAddrRaw(a, addr, bigEndian);
}
inline BigNatRaw bigNatAddWord(const BigNatRaw& a, Word w) { return bigNatAddWordRaw(a, w); }
inline BigNatRaw bigNatSubWordUnsafe(const BigNatRaw& a, Word w) { return bigNatSubWordUnsafeRaw(a, w); }
inline BigNatRaw bigNatMulWord(const BigNatRaw& a, Word w) { return bigNatMulWordRaw(a, w); }
inline BigNatRaw bigNatQuotWord(const BigNatRaw& n, Word w) { return bigNatQuotWordRaw(n, w); }
inline Word bigNatRemWord(const BigNatRaw& n, Word w) { return bigNatRemWordRaw(n, w); }
inline Word gcdWord(Word x, Word y) noexcept { return gcdWordRaw(x, y); }
inline Int gcdInt(Int x, Int y) noexcept { return gcdIntRaw(x, y); }
inline Word bigNatPopCount(const BigNatRaw& a) noexcept { return bigNatPopCountRaw(a); }
inline Word bigNatCtz(const BigNatRaw& a) noexcept { return bigNatCtzRaw(a); }
inline Word bigNatCtzWord(const BigNatRaw& a) noexcept { return bigNatCtzWordRaw(a); }
inline BigNatRaw bigNatBit(Word k) { return bigNatBitRaw(k); }
inline bool bigNatTestBit(const BigNatRaw& a, Word k) noexcept { return bigNatTestBitRaw(a, k); }
inline BigNatRaw bigNatShiftL(const BigNatRaw& a, Word n) { return bigNatShiftLRaw(a, n); }
inline BigNatRaw bigNatShiftR(const BigNatRaw& a, Word n) { return bigNatShiftRRaw(a, n); }
inline Word bigNatLog2(const BigNatRaw& a) noexcept { return bigNatLog2Raw(a); }
inline Word bigNatLogBase(const BigNatRaw& base, const BigNatRaw& a) { return bigNatLogBaseRaw(base, a); }
inline Word bigNatLogBaseWord(Word base, const BigNatRaw& a) { return bigNatLogBaseWordRaw(base, a); }
inline Word bigNatSizeInBase(Word base, const BigNatRaw& a) { return bigNatSizeInBaseRaw(base, a); }

}  // namespace karnix
#pragma GCC visibility pop
