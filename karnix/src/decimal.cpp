// Reading numbers from decimal text, through karnix's own word arithmetic so that
// every backend reads the same way.
#include <stdexcept>
#include <string>
#include <string_view>

#include "karnix/integer.hpp"
#include "karnix/natural.hpp"

namespace karnix {

namespace {

constexpr std::size_t kDigitsPerWord = 19;  // 10^19 < 2^64

[[noreturn]] void rejectText(std::string_view text) {
  constexpr std::size_t kShown = 40;  // enough to recognise, never a huge message
  std::string shown(text.substr(0, kShown));
  if (text.size() > kShown) shown += "...";
  throw std::invalid_argument("karnix: not a decimal number: \"" + shown + "\"");
}

// The magnitude of a run of decimal digits, which must be non-empty and all digits.
BigNatRaw parseDigits(std::string_view digits, std::string_view whole) {
  if (digits.empty()) rejectText(whole);
  for (char c : digits) {
    if (c < '0' || c > '9') rejectText(whole);
  }
  MutableWordArray m(digits.size() / kDigitsPerWord + 1);
  std::size_t used = 0;
  // The first chunk takes the odd digits, so every later one has exactly 19.
  std::size_t chunk = digits.size() % kDigitsPerWord;
  if (chunk == 0) chunk = kDigitsPerWord;
  for (std::size_t pos = 0; pos < digits.size(); pos += chunk, chunk = kDigitsPerWord) {
    Word value = 0, scale = 1;
    for (char c : digits.substr(pos, chunk)) {
      value = value * 10 + static_cast<Word>(c - '0');
      scale *= 10;
    }
    // m = m * scale + value, word by word.
    Word carry = value;
    for (std::size_t i = 0; i < used; ++i) {
      detail::UInt128 p = static_cast<detail::UInt128>(m[i]) * scale + carry;
      m[i] = static_cast<Word>(p);
      carry = static_cast<Word>(p >> 64);
    }
    if (carry != 0) m[used++] = carry;
  }
  m.setSize(used);
  return std::move(m).freeze();
}

}  // namespace

Natural::Natural(std::string_view decimal) : Natural(naturalFromBigNatRaw(parseDigits(decimal, decimal))) {}

Integer::Integer(std::string_view decimal) {
  bool negative = !decimal.empty() && decimal.front() == '-';
  *this = integerFromBigNatSignRaw(negative, parseDigits(decimal.substr(negative ? 1 : 0), decimal));
}

Integer Integer::fromLargeWord(Word w) { return integerFromWordRaw(w); }

}  // namespace karnix
