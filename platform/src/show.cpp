/*
 * Renders characters and strings as quoted, escaped literals. Backslash and the delimiter are
 * escaped, controls below 0x20 use names from a table, DEL becomes `\DEL`, and everything above
 * 0x7F becomes a decimal escape. In strings, `\&` is inserted wherever the next character would
 * otherwise be read as part of the escape before it.
 */
#include "platform/show.hpp"

#include "platform/utf8.hpp"

namespace platform {

namespace {

// Indexed by the code value 0 to 31; entries 7 to 13 hold the one-letter escapes such as `\n`, and
// the rest hold names.
constexpr const char* kControlNames[32] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "a",  "b",  "t",  "n",  "v",  "f",  "r",  "SO", "SI",
    "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "FS", "GS", "RS", "US"};

// Writes the escape for c (without surrounding quotes); quote is the delimiter
// that needs a backslash in this kind of literal.
void appendEscaped(std::string& out, char32_t c, char32_t quote) {
  if (c == U'\\') {
    out += "\\\\";
  } else if (c == quote) {
    out.push_back('\\');
    out.push_back(static_cast<char>(c));
  } else if (c < 0x20) {
    out.push_back('\\');
    out += kControlNames[c];
  } else if (c == 0x7F) {
    out += "\\DEL";
  } else if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else {
    out.push_back('\\');
    // Decimal, not hex: U+00E9 is written as `\233`.
    out += std::to_string(static_cast<unsigned long>(c));
  }
}

bool isNumericEscape(char32_t c) { return c >= 0x80; }

}  // namespace

void appendCharLiteral(std::string& out, char32_t c) {
  out.push_back('\'');
  appendEscaped(out, c, U'\'');
  out.push_back('\'');
}

std::string showCharLiteral(char32_t c) {
  std::string out;
  appendCharLiteral(out, c);
  return out;
}

void appendStringLiteral(std::string& out, std::u32string_view text) {
  out.push_back('"');
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    appendEscaped(out, c, U'"');
    if (i + 1 < text.size()) {
      char32_t next = text[i + 1];
      // Without `\&`, an é followed by '1' would read back as `\2331`, and SO (`\SO`) followed by
      // 'H' would read back as `\SOH`.
      if ((isNumericEscape(c) && next >= U'0' && next <= U'9') || (c == 0x0E && next == U'H')) out += "\\&";
    }
  }
  out.push_back('"');
}

std::string showStringLiteral(std::u32string_view text) {
  std::string out;
  appendStringLiteral(out, text);
  return out;
}

std::string showStringLiteral(std::string_view utf8) { return showStringLiteral(decodeUtf8(utf8)); }

std::string showParen(bool parenthesise, std::string inner) {
  if (!parenthesise) return inner;
  return "(" + inner + ")";
}

}  // namespace platform
