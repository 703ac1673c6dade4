// Escaping of text and attribute values. Most text has few characters to escape: bytes are
// classified 64 at a time into a bit mask, and the plain runs between escapes are copied
// whole.
//
// Besides < > & " and the code points from 128 on, the characters an XML parser would
// change on reading are written as character references: CR in text (line ends are
// normalised), and TAB, LF and CR in attribute values (they become spaces). The characters
// XML 1.0 cannot carry at all, not even as references (the other controls below U+0020,
// U+FFFE and U+FFFF), are written as U+FFFD, as undecodable bytes are.
#include "escape.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/utf8.hpp"
#include "xhtml/internals.hpp"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace xhtml {

namespace {

using detail::EscapeContext;

template <EscapeContext Ctx>
bool needsEscape(unsigned char b) {
  if (b < 0x20) return Ctx == EscapeContext::Attribute || (b != '\t' && b != '\n');
  return b >= 0x80 || b == '<' || b == '>' || b == '&' || b == '"';
}

// The characters of XML 1.0; any other is written as U+FFFD.
bool isXmlChar(char32_t c) {
  if (c < 0x20) return c == U'\t' || c == U'\n' || c == U'\r';
  return c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// One bit per byte of p[0, 64): set where the byte needs escaping in the context.
template <EscapeContext Ctx>
std::uint64_t escapeMask64(const char* p) {
#ifdef __SSE2__
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i gt = _mm_set1_epi8('>');
  const __m128i amp = _mm_set1_epi8('&');
  const __m128i quot = _mm_set1_epi8('"');
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i lf = _mm_set1_epi8('\n');
  std::uint64_t mask = 0;
  for (int block = 0; block < 4; ++block) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * block));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, gt)),
                               _mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, quot)));
    // Every control below the space (and the bytes from 128 on, which compare as negative);
    // text keeps TAB and LF.
    __m128i control = _mm_cmplt_epi8(v, space);
    if constexpr (Ctx == EscapeContext::Text) {
      control = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf)), control);
    }
    hit = _mm_or_si128(hit, control);
    // The top bit of each byte: a hit, or a byte from 128 on.
    auto bits = static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(hit, v))));
    mask |= bits << (16 * block);
  }
  return mask;
#else
  std::uint64_t mask = 0;
  for (int k = 0; k < 64; ++k) {
    if (needsEscape<Ctx>(static_cast<unsigned char>(p[k]))) mask |= std::uint64_t{1} << k;
  }
  return mask;
#endif
}

// Writes &#N; at p and returns the end; at most 12 bytes.
char* writeCharRef(char* p, char32_t c) {
  *p++ = '&';
  *p++ = '#';
  p = std::to_chars(p, p + 10, static_cast<std::uint32_t>(c)).ptr;
  *p++ = ';';
  return p;
}

// The escapes of the ASCII characters, as 8 bytes that are always written and a length.
struct NamedEscape {
  char text[8];
  std::uint8_t len;
};
constexpr NamedEscape named(std::string_view text) {
  NamedEscape escape{};
  for (std::size_t k = 0; k < text.size(); ++k) escape.text[k] = text[k];
  escape.len = static_cast<std::uint8_t>(text.size());
  return escape;
}
constexpr std::array<NamedEscape, 128> kNamedEscapes = [] {
  std::array<NamedEscape, 128> table{};
  for (std::size_t c = 0; c < 0x20; ++c) table[c] = named("&#65533;");  // not XML
  table['<'] = named("&lt;");
  table['>'] = named("&gt;");
  table['&'] = named("&amp;");
  table['"'] = named("&quot;");
  table['\t'] = named("&#9;");
  table['\n'] = named("&#10;");
  table['\r'] = named("&#13;");
  return table;
}();

char* writeNamedEscape(char* p, unsigned char b) {
  std::memcpy(p, kNamedEscapes[b].text, 8);
  return p + kNamedEscapes[b].len;
}

// Copies exactly 64 bytes; used to copy a shorter run in one go where both sides have
// room for the excess.
void copy64(char* dst, const char* src) {
#ifdef __SSE2__
  for (int k = 0; k < 64; k += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k)));
  }
#else
  std::memcpy(dst, src, 64);
#endif
}

// Writes straight into the output's storage: the string is grown ahead (geometrically)
// and cut to the written length at the end, so each byte is copied once.
class EscapeWriter {
 public:
  EscapeWriter(std::string& out, std::size_t expected) : out_(out), pos_(out.size()) {
    out_.resize(pos_ + expected);
  }

  // Room for len more bytes at the write position.
  char* room(std::size_t len) {
    if (pos_ + len > out_.size()) out_.resize(std::max(2 * out_.size(), pos_ + len));
    return out_.data() + pos_;
  }
  void advance(std::size_t len) { pos_ += len; }

  void copy(const char* p, std::size_t len) {
    std::memcpy(room(len), p, len);
    pos_ += len;
  }

  // Escapes the character that starts at bytes[j] into room already made (16 bytes);
  // returns the number of input bytes it took.
  std::size_t escapeAt(const unsigned char* bytes, std::size_t j, std::size_t n) {
    char* start = out_.data() + pos_;
    if (bytes[j] < 0x80) {
      pos_ += static_cast<std::size_t>(writeNamedEscape(start, bytes[j]) - start);
      return 1;
    }
    char32_t c;
    std::size_t len;
    if (platform::detail::decodeOne(bytes + j, bytes + n, c, len) != platform::detail::Utf8Step::Char) {
      c = platform::kReplacementChar;
      len = 1;
    } else if (!isXmlChar(c)) {
      c = platform::kReplacementChar;
    }
    pos_ += static_cast<std::size_t>(writeCharRef(start, c) - start);
    return len;
  }

  void finish() { out_.resize(pos_); }

 private:
  std::string& out_;
  std::size_t pos_;
};

template <EscapeContext Ctx>
void appendEscaped(std::string& out, std::string_view text);

}  // namespace

namespace detail {

void appendEscapedChar(std::string& out, char32_t c) {
  char buf[16];
  char* end;
  if (!isXmlChar(c)) c = platform::kReplacementChar;
  if (c >= 128) {
    end = writeCharRef(buf, c);
  } else if (needsEscape<EscapeContext::Text>(static_cast<unsigned char>(c))) {
    end = writeNamedEscape(buf, static_cast<unsigned char>(c));
  } else {
    buf[0] = static_cast<char>(c);
    end = buf + 1;
  }
  out.append(buf, end);
}

void appendAttrValue(std::string& out, std::string_view text) { appendEscaped<EscapeContext::Attribute>(out, text); }

std::string attrValueToHtmlString(std::string_view text) {
  std::string out;
  appendAttrValue(out, text);
  return out;
}

}  // namespace detail

void appendHtmlString(std::string& out, std::string_view text) { appendEscaped<EscapeContext::Text>(out, text); }

namespace {

template <EscapeContext Ctx>
void appendEscaped(std::string& out, std::string_view text) {
  const char* p = text.data();
  const auto* bytes = reinterpret_cast<const unsigned char*>(p);
  const std::size_t n = text.size();
  EscapeWriter w(out, n + n / 8 + 64);
  std::size_t i = 0;    // start of the current 64-byte block
  std::size_t cur = 0;  // first input byte not yet written
  // While a whole block and 64 bytes after it are in the input, runs are copied 64 bytes
  // at a time (the excess is overwritten by what follows).
  for (; i + 128 <= n; i += 64) {
    cur = std::max(cur, i);
    if (cur >= i + 64) continue;  // a character escaped in the previous block reached past this one
    // At most 64 escapes of 12 bytes, and the 64-byte copies.
    w.room(64 * 12 + 64);
    for (std::uint64_t mask = escapeMask64<Ctx>(p + i); mask != 0; mask &= mask - 1) {
      const std::size_t j = i + static_cast<std::size_t>(__builtin_ctzll(mask));
      if (j < cur) continue;  // a later byte of a character already escaped
      copy64(w.room(0), p + cur);
      w.advance(j - cur);
      cur = j + w.escapeAt(bytes, j, n);
    }
    if (cur < i + 64) {
      copy64(w.room(0), p + cur);
      w.advance(i + 64 - cur);
      cur = i + 64;
    }
  }
  // The last bytes, one at a time.
  for (std::size_t k = std::max(cur, i); k < n;) {
    if (!needsEscape<Ctx>(bytes[k])) {
      ++k;
      continue;
    }
    w.copy(p + cur, k - cur);
    w.room(16);
    k += w.escapeAt(bytes, k, n);
    cur = k;
  }
  if (cur < n) w.copy(p + cur, n - cur);
  w.finish();
}

}  // namespace

std::string stringToHtmlString(std::string_view text) {
  std::string out;
  appendHtmlString(out, text);
  return out;
}

}  // namespace xhtml
