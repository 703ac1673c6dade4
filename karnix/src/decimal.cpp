// Reading numbers from decimal text: the text is checked here, the digits converted
// by the backend.
#include <stdexcept>
#include <string>
#include <string_view>

#include "backend.hpp"
#include "karnix/integer.hpp"
#include "karnix/natural.hpp"

namespace karnix {

namespace {

// The text as an error message may show it: at most kShown bytes, every byte outside
// printable ASCII (control bytes such as ESC and NUL, and bytes of other characters)
// as \xHH, quotes and backslashes escaped, and "..." after a cut.
std::string quoteText(std::string_view text) {
  constexpr std::size_t kShown = 40;  // enough to recognise, never a huge message
  constexpr char kHex[] = "0123456789abcdef";
  std::string shown = "\"";
  for (char c : text.substr(0, kShown)) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      shown += '\\';
      shown += c;
    } else if (byte < 0x20 || byte >= 0x7f) {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xf];
    } else {
      shown += c;
    }
  }
  shown += '"';
  if (text.size() > kShown) shown += "...";
  return shown;
}

[[noreturn]] void rejectText(std::string_view text) {
  throw std::invalid_argument("karnix: not a decimal number: " + quoteText(text));
}

// The magnitude of a run of decimal digits, which must be non-empty and all digits.
BigNatRaw parseDigits(std::string_view digits, std::string_view whole) {
  if (digits.empty()) rejectText(whole);
  for (char c : digits) {
    if (c < '0' || c > '9') rejectText(whole);
  }
  return backend::bignat_from_decimal(digits);
}

}  // namespace

Natural::Natural(std::string_view decimal) : Natural(naturalFromBigNatRaw(parseDigits(decimal, decimal))) {}

Integer::Integer(std::string_view decimal) {
  bool negative = !decimal.empty() && decimal.front() == '-';
  *this = integerFromBigNatSignRaw(negative, parseDigits(decimal.substr(negative ? 1 : 0), decimal));
}

Integer Integer::fromLargeWord(Word w) { return integerFromWordRaw(w); }

}  // namespace karnix
