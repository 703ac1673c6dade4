#include "caret.hpp"

namespace quenlo {

bool isControlChar(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

std::u32string caretNotation(char32_t c) {
  std::u32string out;
  if (c >= 0x80) {
    out += U"M-";
    c -= 0x80;
  }
  out += U'^';
  out += c ^ 0x40;  // '@' to '_' for C0, '?' for DEL
  return out;
}

}  // namespace quenlo
