#include "fuzz_support.hpp"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

std::uint64_t Input::word() {
  std::uint64_t w = 0;
  for (int i = 0; i < 8; ++i) w |= std::uint64_t{byte()} << (8 * i);
  return w;
}

std::string Input::bytes(std::size_t n) {
  std::size_t take = n < size_ - pos_ ? n : size_ - pos_;
  std::string out(reinterpret_cast<const char*>(data_ + pos_), take);
  pos_ += take;
  return out;
}

std::string Input::until(std::uint8_t stop) {
  std::string out;
  while (!empty()) {
    std::uint8_t b = data_[pos_++];
    if (b == stop) break;
    out.push_back(static_cast<char>(b));
  }
  return out;
}

void fail(std::string_view property, std::string_view detail) {
  std::fprintf(stderr, "fuzz oracle failed: %.*s\n", static_cast<int>(property.size()), property.data());
  if (!detail.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

std::string quoted(std::string_view bytes) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out + "\"";
}

}  // namespace fuzz
