/*
 * Word-level helpers: base-b logarithms by recursive digit splitting, bounds-checked byte-array
 * reads and writes that check the range and then call the address-based routines, throwers that
 * turn error cases into platform exceptions, and scaling of Int and Word values by a power of two
 * into doubles. wordLogBaseRaw and wordSizeInBaseRaw share splitDigits, and all array accessors
 * share checkByteRange.
 */
#include "karnix/primitives.hpp"

#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/arith_error.hpp"

namespace karnix {

namespace {

// The result of one split, with w = lead * p^exp + lower digits.
struct DigitSplit {
  Word lead;  // the leading digits, below p
  // The count of base-p digits below lead, which is the floor of log_p w.
  Word exp;
};

// Splits w as lead * p^exp + (lower digits) with lead < p, squaring p at each level,
// so the depth is at most six for 64-bit words.
DigitSplit splitDigits(Word w, Word p) {
  if (w < p) return {w, 0};
  Word2 square = timesWord2Raw(p, p);
  // When p^2 overflows a word, w is surely below it, so the recursion stops at this level.
  DigitSplit inner = square.hi != 0 ? DigitSplit{w, 0} : splitDigits(w, square.lo);
  // The inner split is in base p^2, so each of its digits counts as two base-p digits; if the lead
  // is already below p, the exponent just doubles.
  if (inner.lead < p) return {inner.lead, 2 * inner.exp};
  // Otherwise one more base-p digit is peeled off: for w = 1000 and p = 10, the split at p = 100
  // gives {10, 1} and then {1, 3}, so exp = 3.
  return {inner.lead / p, 2 * inner.exp + 1};
}

// Keeps the exponent within ldexp's int range; a clamped value lies far outside the double range,
// so the result saturates as the true exponent would.
int clampExponent(Int e) { return e > INT_MAX ? INT_MAX : e < INT_MIN ? INT_MIN : static_cast<int>(e); }

}  // namespace

void detail::checkByteRange(std::size_t size, Word off, Word n) {
  // Written as n > size - off so that off + n cannot overflow; off <= size is checked first so the
  // subtraction cannot wrap.
  if (off > size || n > size - off) throw std::out_of_range("karnix: byte range outside the array");
}

void detail::rejectNegativeCount(Int n) {
  // Always throws, with the offending value in the message.
  throw std::invalid_argument("karnix: negative shift count or bit index " + std::to_string(n));
}

Word wordLogBaseRaw(Word b, Word w) {
  // A base below 2 has no logarithm and throws Overflow through unexpectedValue.
  if (b < 2) unexpectedValue();
  if (b == 2) return wordLog2Raw(w);
  // For w = 0, splitDigits returns exponent 0.
  return splitDigits(w, b).exp;
}

// Zero has no digits; otherwise the digit count is the logarithm plus one.
Word wordSizeInBaseRaw(Word b, Word w) { return w == 0 ? 0 : wordLogBaseRaw(b, w) + 1; }

Word wordFromByteArrayLERaw(Word n, std::span<const std::uint8_t> bytes, Word off) {
  detail::checkByteRange(bytes.size(), off, n);
  return wordFromAddrLERaw(n, bytes.data() + off);
}
Word wordFromByteArrayBERaw(Word n, std::span<const std::uint8_t> bytes, Word off) {
  detail::checkByteRange(bytes.size(), off, n);
  return wordFromAddrBERaw(n, bytes.data() + off);
}
Word wordFromByteArrayRaw(Word n, std::span<const std::uint8_t> bytes, Word off, bool bigEndian) {
  return bigEndian ? wordFromByteArrayBERaw(n, bytes, off) : wordFromByteArrayLERaw(n, bytes, off);
}
Word wordToMutableByteArrayLERaw(Word w, std::span<std::uint8_t> bytes, Word off) {
  // Checks only as many bytes as w significantly needs.
  detail::checkByteRange(bytes.size(), off, wordSignificantBytes(w));
  return wordToAddrLERaw(w, bytes.data() + off);
}
Word wordToMutableByteArrayBERaw(Word w, std::span<std::uint8_t> bytes, Word off) {
  detail::checkByteRange(bytes.size(), off, wordSignificantBytes(w));
  return wordToAddrBERaw(w, bytes.data() + off);
}
Word wordToMutableByteArrayRaw(Word w, std::span<std::uint8_t> bytes, Word off, bool bigEndian) {
  return bigEndian ? wordToMutableByteArrayBERaw(w, bytes, off) : wordToMutableByteArrayLERaw(w, bytes, off);
}
void wordWriteMutableByteArrayLERaw(Word w, std::span<std::uint8_t> bytes, Word off) {
  // Checks a full 8 bytes, because the whole word is written whatever its value.
  detail::checkByteRange(bytes.size(), off, 8);
  wordWriteAddrLERaw(w, bytes.data() + off);
}
void wordWriteMutableByteArrayBERaw(Word w, std::span<std::uint8_t> bytes, Word off) {
  detail::checkByteRange(bytes.size(), off, 8);
  wordWriteAddrBERaw(w, bytes.data() + off);
}

Word raiseDivZero_WordRaw() { throw platform::DivideByZero(); }
Word raiseUnderflow_WordRaw() { throw platform::Underflow(); }
void unexpectedValue() { throw platform::Overflow(); }
// unexpectedValue always throws, so these typed wrappers never return a value.
Word unexpectedValue_WordRaw() { unexpectedValue(); }
Int unexpectedValue_IntRaw() { unexpectedValue(); }

// The exponent is clamped into int range before scaling by 2^e.
double intEncodeDoubleRaw(Int x, Int e) noexcept { return std::ldexp(static_cast<double>(x), clampExponent(e)); }
double wordEncodeDoubleRaw(Word w, Int e) noexcept { return std::ldexp(static_cast<double>(w), clampExponent(e)); }

}  // namespace karnix
