/*
 * Reads a line, a byte or a waiting line feed from a handle, giving nothing rather than failing
 * once the input has ended.
 */
#include "handle_input.hpp"

#include <stdexcept>

namespace quenlo {

std::optional<std::string> hGetLocaleLine(platform::Handle& h) {
  return guardedEOF(
      [](platform::Handle& in) {
        if (in.buffering() == platform::BufferMode::NoBuffering) return in.getLine();
        return in.getByteLine();
      },
      h);
}

std::optional<std::uint8_t> hGetByte(platform::Handle& h) {
  return guardedEOF(
      [](platform::Handle& in) {
        const char32_t c = in.getChar();
        if (c > 0xFF) throw std::out_of_range("hGetByte: character above U+00FF");
        return static_cast<std::uint8_t>(c);
      },
      h);
}

void hMaybeReadNewline(platform::Handle& h) {
  returnOnEOF(0, [&] {
    // The peek happens only when input is already waiting; an end-of-input error here is absorbed
    // by returnOnEOF.
    if (h.ready() && h.lookAhead() == U'\n') h.getChar();
    return 0;
  });
}

}  // namespace quenlo
