/*
 * Encodes code points as UTF-8 and decodes UTF-8 strictly, turning each rejected byte into one
 * U+FFFD. `decodeOne` decodes a single sequence and is shared by whole-string decoding, by the
 * streaming `Utf8Decoder`, and by the validity scan that `validUtf8Prefix` and repairing build on.
 * `Utf8Decoder` holds an incomplete tail between `feed` calls until more bytes arrive, or until
 * `finish` resolves it.
 */
#include "platform/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace platform {

void appendUtf8(std::string& out, char32_t c) {
  // Surrogates and values above U+10FFFF become U+FFFD first, so the output is always well-formed
  // UTF-8.
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacementChar;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // U+00E9 gives 0xC0|0x03 = C3, then 0x80|0x29 = A9.
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    // Since c is at most 0x10FFFF here, this lead byte is at most F4.
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string toUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) appendUtf8(out, c);
  return out;
}

std::string toUtf8(char32_t c) {
  std::string out;
  appendUtf8(out, c);
  return out;
}

namespace detail {

Utf8Step decodeOne(const unsigned char* p, const unsigned char* end, char32_t& c, std::size_t& len) {
  // Requires `p < end`: at least one byte is read unconditionally.
  unsigned char b0 = p[0];
  if (b0 < 0x80) {
    c = b0;
    len = 1;
    return Utf8Step::Char;
  }
  // The well-formed ranges of the second byte depend on the first (no overlong
  // forms, no surrogates, nothing above U+10FFFF).
  unsigned char lo = 0x80, hi = 0xBF;
  std::size_t need;
  char32_t value;
  // C0 and C1 could only start overlong forms of ASCII, so they fall to `Invalid`, as do stray
  // continuation bytes 80 to BF and F5 to FF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
    value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    value = b0 & 0x0F;
    // After E0, a second byte below A0 would be overlong; after ED, one above 9F would encode a
    // surrogate. After F0, below 90 is overlong; after F4, above 8F exceeds U+10FFFF.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    value = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return Utf8Step::Invalid;
  }
  for (std::size_t i = 1; i < need; ++i) {
    // `Incomplete` is returned only if every byte present so far is acceptable. E2 82 at the end
    // is `Incomplete`, but E2 41 is `Invalid`.
    if (p + i == end) return Utf8Step::Incomplete;
    unsigned char b = p[i];
    if (b < lo || b > hi) return Utf8Step::Invalid;
    // Only the second byte has the narrowed range; later bytes take any continuation value.
    lo = 0x80;
    hi = 0xBF;
    value = (value << 6) | (b & 0x3F);
  }
  c = value;
  // `c` and `len` are set only on success; on the other outcomes they are left as they were.
  len = need;
  return Utf8Step::Char;
}

}  // namespace detail

namespace {

// Decodes [p, end) into out; returns where an incomplete final sequence starts
// (end when there is none). With atEnd, an incomplete sequence is invalid.
const unsigned char* decodeRun(const unsigned char* p, const unsigned char* end, std::u32string& out,
                               bool atEnd) {
  while (p != end) {
    if (*p < 0x80) {
      out.push_back(*p++);
      continue;
    }
    char32_t c;
    std::size_t len;
    switch (detail::decodeOne(p, end, c, len)) {
      case detail::Utf8Step::Char:
        out.push_back(c);
        p += len;
        break;
      case detail::Utf8Step::Incomplete:
        // Returning `p` lets the caller keep the truncated tail for the next piece.
        if (!atEnd) return p;
        [[fallthrough]];
      case detail::Utf8Step::Invalid:
        out.push_back(kReplacementChar);
        // Only one byte is skipped, so the bytes after it are decoded afresh: E2 41 yields U+FFFD
        // and then 'A'.
        ++p;
        break;
    }
  }
  return end;
}

}  // namespace

std::u32string decodeUtf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  decodeRun(p, p + bytes.size(), out, true);
  return out;
}

void Utf8Decoder::feed(std::string_view bytes, std::u32string& out) {
  auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  auto* end = p + bytes.size();
  // Complete a sequence held from the previous piece, one byte at a time.
  while (pendingSize_ != 0 && p != end) {
    pending_[pendingSize_++] = *p++;
    char32_t c;
    std::size_t len;
    switch (detail::decodeOne(pending_, pending_ + pendingSize_, c, len)) {
      case detail::Utf8Step::Char:
        out.push_back(c);
        pendingSize_ = 0;
        break;
      case detail::Utf8Step::Incomplete:
        break;
      case detail::Utf8Step::Invalid: {
        // The first held byte is bad; the ones after it are decoded again.
        out.push_back(kReplacementChar);
        unsigned char rest[4];
        std::size_t n = pendingSize_ - 1;
        for (std::size_t i = 0; i < n; ++i) rest[i] = pending_[i + 1];
        pendingSize_ = 0;
        // The re-decoded bytes may leave a new incomplete tail, which goes back into `pending_`;
        // the loop then keeps completing it.
        const unsigned char* stop = decodeRun(rest, rest + n, out, false);
        for (const unsigned char* q = stop; q != rest + n; ++q) pending_[pendingSize_++] = *q;
        break;
      }
    }
  }
  // Here either nothing is held or the input is used up, so a new tail is never appended after an
  // old one.
  const unsigned char* stop = decodeRun(p, end, out, false);
  for (const unsigned char* q = stop; q != end; ++q) pending_[pendingSize_++] = *q;
}

// Held bytes are truncated by now, so each becomes U+FFFD: a held E2 82 gives two. The decoder is
// empty and ready for new input afterwards.
void Utf8Decoder::finish(std::u32string& out) {
  decodeRun(pending_, pending_ + pendingSize_, out, true);
  pendingSize_ = 0;
}

namespace {
// The high bit of each of eight bytes; a word with none of them set is plain ASCII.
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

std::size_t validPrefix(const unsigned char* begin, const unsigned char* end) {
  const unsigned char* p = begin;
  while (p < end) {
    // Eight ASCII bytes at a time: most text is plain.
    if (end - p >= 8) {
      std::uint64_t w;
      // `memcpy` reads the eight bytes without requiring `p` to be aligned.
      std::memcpy(&w, p, 8);
      if ((w & kHighBits) == 0) {
        p += 8;
        continue;
      }
    }
    if (*p < 0x80) {
      ++p;
      continue;
    }
    char32_t c;
    std::size_t len;
    // Stops at the first invalid sequence; a truncated sequence at the end also counts as invalid
    // here.
    if (detail::decodeOne(p, end, c, len) != detail::Utf8Step::Char) break;
    p += len;
  }
  return static_cast<std::size_t>(p - begin);
}
}  // namespace

std::size_t validUtf8Prefix(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  return validPrefix(p, p + bytes.size());
}

void appendRepairedUtf8(std::string& out, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    // Each round copies the longest valid run and then replaces exactly one byte, so "a\xFFb"
    // becomes "a", U+FFFD, "b".
    const std::size_t valid = validPrefix(p, end);
    out.append(reinterpret_cast<const char*>(p), valid);
    p += valid;
    if (p < end) {
      appendUtf8(out, kReplacementChar);
      ++p;
    }
  }
}

std::string repairUtf8(std::string bytes) {
  // Input that is already valid is returned as it is, without building a second string.
  if (validUtf8Prefix(bytes) == bytes.size()) return bytes;
  std::string out;
  out.reserve(bytes.size() + 16);
  appendRepairedUtf8(out, bytes);
  return out;
}

}  // namespace platform
