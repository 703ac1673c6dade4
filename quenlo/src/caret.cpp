#include "caret.hpp"

namespace quenlo {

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
