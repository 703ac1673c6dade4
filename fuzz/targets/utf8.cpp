// UTF-8 decoding of arbitrary bytes: it never fails, each byte that starts no well-formed
// sequence gives exactly one U+FFFD, decoding in pieces equals decoding at once, and a
// well-formed input survives decoding and encoding again unchanged.
#include <string>

#include "fuzz_support.hpp"
#include "platform/utf8.hpp"

namespace {

// Decoding written out from the rules of well-formed UTF-8: the allowed range of the
// second byte depends on the first, later bytes are 80..BF, and a byte that starts no
// whole sequence is one U+FFFD.
std::u32string modelDecode(const std::string& bytes) {
  std::u32string out;
  std::size_t i = 0;
  auto at = [&](std::size_t k) -> unsigned { return static_cast<unsigned char>(bytes[k]); };
  while (i < bytes.size()) {
    unsigned b = at(i);
    std::size_t len = 0;
    unsigned lo = 0x80, hi = 0xBF;
    char32_t c = 0;
    if (b < 0x80) len = 1, c = b;
    else if (b >= 0xC2 && b <= 0xDF) len = 2, c = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF) len = 3, c = b & 0x0F, lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
    else if (b >= 0xF0 && b <= 0xF4) len = 4, c = b & 0x07, lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
    bool ok = len != 0 && i + len <= bytes.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      unsigned t = at(i + k);
      unsigned tlo = k == 1 ? lo : 0x80, thi = k == 1 ? hi : 0xBF;
      if (t < tlo || t > thi) ok = false;
      else c = (c << 6) | (t & 0x3F);
    }
    if (ok) {
      out.push_back(c);
      i += len;
    } else {
      out.push_back(platform::kReplacementChar);
      i += 1;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  // The first byte chooses where the input is cut into pieces.
  std::uint8_t cuts = in.byte();
  std::string bytes = in.rest();

  std::u32string whole = platform::decodeUtf8(bytes);
  if constexpr (fuzz::mutant) {
    if (!whole.empty()) whole.pop_back();
  }
  fuzz::check(whole == modelDecode(bytes), "decodeUtf8 agrees with the model", fuzz::quoted(bytes));

  // Pieces of 1..(cuts % 7 + 1) bytes, the lengths cycling, so cuts land in every
  // position of a sequence.
  platform::Utf8Decoder decoder;
  std::u32string pieces;
  std::size_t step = 1, maxStep = cuts % 7 + 1;
  for (std::size_t i = 0; i < bytes.size(); i += step, step = step % maxStep + 1) {
    decoder.feed(std::string_view(bytes).substr(i, step), pieces);
  }
  decoder.finish(pieces);
  fuzz::check(!decoder.hasPending(), "finish leaves nothing held");
  fuzz::check(pieces == whole, "decoding in pieces equals decoding at once", fuzz::quoted(bytes));

  // Encoding gives well-formed UTF-8: the same bytes when the input was well formed, and
  // in any case a text that decodes back to the same characters.
  std::string encoded = platform::toUtf8(whole);
  fuzz::check(platform::decodeUtf8(encoded) == whole, "encoded text decodes to itself", fuzz::quoted(bytes));
  bool wellFormed = whole.find(platform::kReplacementChar) == std::u32string::npos;
  if (wellFormed) fuzz::check(encoded == bytes, "well-formed input round-trips", fuzz::quoted(bytes));
  return 0;
}
