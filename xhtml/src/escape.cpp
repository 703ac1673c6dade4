// Escaping of text. Most text has few characters to escape, so runs of plain bytes are
// found 16 at a time and copied whole.
#include "escape.hpp"

#include <array>
#include <charconv>
#include <cstddef>

#include "platform/utf8.hpp"
#include "xhtml/internals.hpp"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace xhtml {

namespace {

bool needsEscape(unsigned char b) { return b >= 0x80 || b == '<' || b == '>' || b == '&' || b == '"'; }

// The first position from i on whose byte needs escaping, or n.
std::size_t findEscape(const char* p, std::size_t i, std::size_t n) {
#ifdef __SSE2__
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i gt = _mm_set1_epi8('>');
  const __m128i amp = _mm_set1_epi8('&');
  const __m128i quot = _mm_set1_epi8('"');
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, gt)),
                               _mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, quot)));
    // The top bit of each byte: a character to escape, or a byte from 128 on.
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(hit, v)));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  for (; i < n; ++i) {
    if (needsEscape(static_cast<unsigned char>(p[i]))) return i;
  }
  return n;
}

void appendCharRef(std::string& out, char32_t c) {
  std::array<char, 16> buf{'&', '#'};
  char* end = std::to_chars(buf.data() + 2, buf.data() + buf.size() - 1, static_cast<std::uint32_t>(c)).ptr;
  *end++ = ';';
  out.append(buf.data(), end);
}

}  // namespace

namespace detail {

void appendEscapedChar(std::string& out, char32_t c) {
  switch (c) {
    case U'<': out += "&lt;"; return;
    case U'>': out += "&gt;"; return;
    case U'&': out += "&amp;"; return;
    case U'"': out += "&quot;"; return;
    default: break;
  }
  if (c >= 128) {
    appendCharRef(out, c);
  } else {
    out.push_back(static_cast<char>(c));
  }
}

}  // namespace detail

void appendHtmlString(std::string& out, std::string_view text) {
  const char* p = text.data();
  const auto* bytes = reinterpret_cast<const unsigned char*>(p);
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t j = findEscape(p, i, n);
    out.append(p + i, j - i);
    if (j == n) break;
    if (bytes[j] < 0x80) {
      detail::appendEscapedChar(out, bytes[j]);
      i = j + 1;
      continue;
    }
    char32_t c;
    std::size_t len;
    if (platform::detail::decodeOne(bytes + j, bytes + n, c, len) != platform::detail::Utf8Step::Char) {
      c = platform::kReplacementChar;
      len = 1;
    }
    appendCharRef(out, c);
    i = j + len;
  }
}

std::string stringToHtmlString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  appendHtmlString(out, text);
  return out;
}

}  // namespace xhtml
