#pragma once
// Operations on single machine words out of which every magnitude, natural and
// integer operation is written. Everything here is a pure function of its arguments
// and allocates nothing; most of it is inline so that callers expand it in place.
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#pragma GCC visibility push(default)
namespace karnix {

using Word = std::uint64_t;
using Int = std::int64_t;

namespace detail {
__extension__ typedef unsigned __int128 UInt128;
}  // namespace detail

// Two words (high, low) standing for high * 2^64 + low.
struct Word2 {
  Word hi;
  Word lo;
  friend bool operator==(const Word2&, const Word2&) = default;
};

// Booleans and signed integers.
constexpr bool notBRaw(bool a) noexcept { return !a; }
constexpr Int absIRaw(Int x) noexcept {
  // The most negative Int is its own absolute value.
  return x < 0 ? static_cast<Int>(Word{0} - static_cast<Word>(x)) : x;
}
constexpr Int sgnIRaw(Int x) noexcept { return (x > 0) - (x < 0); }
constexpr Word popCntIRaw(Int x) noexcept { return static_cast<Word>(std::popcount(static_cast<Word>(x))); }
constexpr Int cmpIRaw(Int x, Int y) noexcept { return (x > y) - (x < y); }
constexpr bool testBitIRaw(Int x, unsigned i) noexcept { return (static_cast<Word>(x) >> i) & 1; }
constexpr Int minIRaw(Int x, Int y) noexcept { return x <= y ? x : y; }
constexpr Int maxIRaw(Int x, Int y) noexcept { return x >= y ? x : y; }

// Words.
constexpr Word andNotRaw(Word a, Word b) noexcept { return a & ~b; }
constexpr std::strong_ordering cmpWRaw(Word a, Word b) noexcept { return a <=> b; }
constexpr Word wordFromAbsIntRaw(Int x) noexcept {
  return x < 0 ? Word{0} - static_cast<Word>(x) : static_cast<Word>(x);
}
constexpr Word minWRaw(Word a, Word b) noexcept { return a <= b ? a : b; }
constexpr Word maxWRaw(Word a, Word b) noexcept { return a >= b ? a : b; }
constexpr Word bitWRaw(unsigned i) noexcept { return Word{1} << i; }
constexpr bool testBitWRaw(Word w, unsigned i) noexcept { return (w >> i) & 1; }
constexpr Word shiftRWRaw(Word w, Word n) noexcept { return n >= 64 ? 0 : w >> n; }

// Multi-word arithmetic.
constexpr Word2 plusWord12Raw(Word a0, Word2 b) noexcept {
  Word lo = a0 + b.lo;
  return {b.hi + (lo < a0), lo};
}
constexpr Word2 plusWord3Raw(Word a, Word b, Word c) noexcept {
  Word s = a + b;
  Word carry = s < a;
  Word t = s + c;
  carry += t < s;
  return {carry, t};
}
// Product of two words as a two-word quantity.
constexpr Word2 timesWord2Raw(Word a, Word b) noexcept {
  detail::UInt128 p = static_cast<detail::UInt128>(a) * b;
  return {static_cast<Word>(p >> 64), static_cast<Word>(p)};
}
struct QuotRemWord3 {
  Word2 quot;
  Word rem;
};
// (h * 2^64 + l) divided by d; d must not be 0.
constexpr QuotRemWord3 quotRemWord3Raw(Word2 n, Word d) noexcept {
  Word qh = n.hi / d;
  detail::UInt128 low = (static_cast<detail::UInt128>(n.hi % d) << 64) | n.lo;
  return {{qh, static_cast<Word>(low / d)}, static_cast<Word>(low % d)};
}

// Logarithms. wordLog2Raw(0) is the all-ones word.
constexpr Word wordLog2Raw(Word w) noexcept { return Word{63} - static_cast<Word>(std::countl_zero(w)); }
constexpr std::optional<Word> wordIsPowerOf2Raw(Word w) noexcept {
  if (!std::has_single_bit(w)) return std::nullopt;
  return static_cast<Word>(std::countr_zero(w));
}
// Floor of log base b of w; a base below 2 raises Overflow.
Word wordLogBaseRaw(Word b, Word w);
// Number of base-b digits of w; 0 for w = 0 whatever the base.
Word wordSizeInBaseRaw(Word b, Word w);

// Bit and byte order.
constexpr Word wordReverseBytesRaw(Word w) noexcept { return __builtin_bswap64(w); }
constexpr Word wordReverseBits32Raw(Word w) noexcept {
  w = ((w >> 1) & 0x5555555555555555u) | ((w & 0x5555555555555555u) << 1);
  w = ((w >> 2) & 0x3333333333333333u) | ((w & 0x3333333333333333u) << 2);
  w = ((w >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((w & 0x0F0F0F0F0F0F0F0Fu) << 4);
  w = ((w >> 8) & 0x00FF00FF00FF00FFu) | ((w & 0x00FF00FF00FF00FFu) << 8);
  return ((w >> 16) & 0x0000FFFF0000FFFFu) | ((w & 0x0000FFFF0000FFFFu) << 16);
}
constexpr Word wordReverseBitsRaw(Word w) noexcept {
  w = wordReverseBits32Raw(w);
  return (w >> 32) | (w << 32);
}

// Reading a word of n bytes (0..8) from memory; the caller guarantees the bytes exist.
inline Word wordFromAddrLERaw(Word n, const void* addr) noexcept {
  const auto* p = static_cast<const unsigned char*>(addr);
  Word w;
  if (n == 8) {
    std::memcpy(&w, p, 8);
    return w;
  }
  w = 0;
  for (Word k = 0; k < n; ++k) w |= Word{p[k]} << (8 * k);
  return w;
}
inline Word wordFromAddrBERaw(Word n, const void* addr) noexcept {
  const auto* p = static_cast<const unsigned char*>(addr);
  Word w;
  if (n == 8) {
    std::memcpy(&w, p, 8);
    return wordReverseBytesRaw(w);
  }
  w = 0;
  for (Word k = 0; k < n; ++k) w = (w << 8) | p[k];
  return w;
}
inline Word wordFromAddrRaw(Word n, const void* addr, bool bigEndian) noexcept {
  return bigEndian ? wordFromAddrBERaw(n, addr) : wordFromAddrLERaw(n, addr);
}

// Number of significant bytes of w: none for 0.
constexpr Word wordSignificantBytes(Word w) noexcept {
  return Word{8} - (static_cast<Word>(std::countl_zero(w)) >> 3);
}
// Writing a word's significant bytes; each returns the number of bytes written.
inline Word wordToAddrLERaw(Word w, void* addr) noexcept {
  auto* p = static_cast<unsigned char*>(addr);
  Word n = 0;
  for (; w != 0; w >>= 8) p[n++] = static_cast<unsigned char>(w);
  return n;
}
inline Word wordToAddrBERaw(Word w, void* addr) noexcept {
  auto* p = static_cast<unsigned char*>(addr);
  Word n = wordSignificantBytes(w);
  for (Word k = n; k >= 1; --k) *p++ = static_cast<unsigned char>(w >> (8 * (k - 1)));
  return n;
}
inline Word wordToAddrRaw(Word w, void* addr, bool bigEndian) noexcept {
  return bigEndian ? wordToAddrBERaw(w, addr) : wordToAddrLERaw(w, addr);
}

// Writing a whole word of 8 bytes.
inline void wordWriteAddrLERaw(Word w, void* addr) noexcept { std::memcpy(addr, &w, 8); }
inline void wordWriteAddrBERaw(Word w, void* addr) noexcept {
  w = wordReverseBytesRaw(w);
  std::memcpy(addr, &w, 8);
}

namespace detail {
// Throws std::out_of_range unless the n bytes from off lie inside size bytes.
void checkByteRange(std::size_t size, Word off, Word n);
// A shift count or bit index given as a signed number; std::invalid_argument when
// negative, where it would otherwise be taken as a count near 2^64.
[[noreturn]] void rejectNegativeCount(Int n);
inline Word checkedCount(Int n) {
  if (n < 0) rejectNegativeCount(n);
  return static_cast<Word>(n);
}
}  // namespace detail

// The byte-array forms read and write at a byte offset of a span and check that the
// bytes named lie inside it (std::out_of_range otherwise).
Word wordFromByteArrayLERaw(Word n, std::span<const std::uint8_t> bytes, Word off);
Word wordFromByteArrayBERaw(Word n, std::span<const std::uint8_t> bytes, Word off);
Word wordFromByteArrayRaw(Word n, std::span<const std::uint8_t> bytes, Word off, bool bigEndian);
Word wordToMutableByteArrayLERaw(Word w, std::span<std::uint8_t> bytes, Word off);
Word wordToMutableByteArrayBERaw(Word w, std::span<std::uint8_t> bytes, Word off);
Word wordToMutableByteArrayRaw(Word w, std::span<std::uint8_t> bytes, Word off, bool bigEndian);
void wordWriteMutableByteArrayLERaw(Word w, std::span<std::uint8_t> bytes, Word off);
void wordWriteMutableByteArrayBERaw(Word w, std::span<std::uint8_t> bytes, Word off);

// Raising the arithmetic exceptions (platform::DivideByZero, Underflow, Overflow).
[[noreturn]] Word raiseDivZero_WordRaw();
[[noreturn]] Word raiseUnderflow_WordRaw();
// Raised for an argument out of range (a base below 2, an impossible case).
[[noreturn]] void unexpectedValue();
[[noreturn]] Word unexpectedValue_WordRaw();
[[noreturn]] Int unexpectedValue_IntRaw();

// x * 2^e, respectively w * 2^e, as the nearest double.
double intEncodeDoubleRaw(Int x, Int e) noexcept;
double wordEncodeDoubleRaw(Word w, Int e) noexcept;

}  // namespace karnix
#pragma GCC visibility pop
