/*
 * Decodes and encodes text in two ways. `TextEncoding` knows only ASCII, Latin-1 and UTF-8 and
 * treats any other codeset as UTF-8. `decodeLocaleText` works out the codeset from the
 * environment, decodes ASCII itself, and hands other non-UTF-8 codesets to iconv, falling back to
 * UTF-8 when iconv cannot open them. Both look up locales with `newlocale`, so the process's own
 * locale setting is never changed.
 */
#include "platform/text_encoding.hpp"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/utf8.hpp"

namespace platform {

namespace {

// Keeps only letters and digits, upper-cased, so "ISO-8859-1" and "iso8859_1" both become
// "ISO88591".
std::string canonicalCodeset(std::string_view codeset) {
  std::string out;
  for (char ch : codeset)
    if (std::isalnum(static_cast<unsigned char>(ch))) out.push_back(static_cast<char>(std::toupper(ch)));
  return out;
}

}  // namespace

TextEncoding TextEncoding::fromCodeset(std::string_view codeset) {
  std::string c = canonicalCodeset(codeset);
  if (c == "ANSIX341968" || c == "ASCII" || c == "USASCII" || c == "646") return TextEncoding(Kind::Ascii, std::string(codeset));
  if (c == "ISO88591" || c == "LATIN1") return TextEncoding(Kind::Latin1, std::string(codeset));
  if (c == "UTF8") return TextEncoding(Kind::Utf8, std::string(codeset));
  // An unrecognised name yields the plain UTF-8 encoding, and the given codeset name is not kept.
  return utf8();
}

const TextEncoding& TextEncoding::locale() {
  // Computed once, on the first call; later changes to the environment are not seen.
  static const TextEncoding encoding = [] {
    // Asks the environment's locale without disturbing the process's own setting.
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    // If the environment's locale cannot be created, the result is ASCII.
    if (loc == static_cast<locale_t>(0)) return fromCodeset("ANSI_X3.4-1968");
    TextEncoding found = fromCodeset(nl_langinfo_l(CODESET, loc));
    freelocale(loc);
    return found;
  }();
  return encoding;
}

// `len` stays 1 except for a complete UTF-8 sequence. `atEnd` decides whether a truncated UTF-8
// sequence means "wait for more bytes" or a replacement character.
TextEncoding::Step TextEncoding::decodeChar(const unsigned char* p, const unsigned char* end, bool atEnd,
                                            char32_t& c, std::size_t& len) const {
  len = 1;
  switch (kind_) {
    case Kind::Latin1:
      c = *p;
      return Step::Char;
    case Kind::Ascii:
      c = *p < 0x80 ? *p : kReplacementChar;
      return Step::Char;
    case Kind::Utf8:
      switch (detail::decodeOne(p, end, c, len)) {
        case detail::Utf8Step::Char:
          return Step::Char;
        case detail::Utf8Step::Incomplete:
          // For example, a lone C3 at the end of a buffer with `atEnd` false returns `NeedMore`,
          // so the caller can supply the next byte.
          if (!atEnd) return Step::NeedMore;
          [[fallthrough]];
        case detail::Utf8Step::Invalid:
          c = kReplacementChar;
          len = 1;
          return Step::Char;
      }
  }
  // Reached only if `kind_` holds none of the three kinds.
  return Step::Char;
}

void TextEncoding::appendEncoded(std::string& out, char32_t c) const {
  switch (kind_) {
    case Kind::Utf8:
      appendUtf8(out, c);
      break;
    case Kind::Latin1:
      // Characters the target cannot hold are written as '?' rather than truncated.
      out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
      break;
    case Kind::Ascii:
      out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
      break;
  }
}

std::u32string TextEncoding::decode(std::string_view bytes) const {
  // The loop below can step one byte at a time because the ASCII and Latin-1 kinds always report a
  // length of 1.
  if (kind_ == Kind::Utf8) return decodeUtf8(bytes);
  std::u32string out;
  out.reserve(bytes.size());
  auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  auto* end = p + bytes.size();
  for (; p != end; ++p) {
    char32_t c;
    std::size_t len;
    decodeChar(p, end, true, c, len);
    out.push_back(c);
  }
  return out;
}

std::string TextEncoding::encode(std::u32string_view text) const {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) appendEncoded(out, c);
  return out;
}

namespace {

// The locale that governs character coding, as the C library would choose it.
std::string ctypeLocaleName() {
  // The first non-empty variable wins, in the order LC_ALL, LC_CTYPE, LANG; set but empty
  // variables are skipped.
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    if (const char* value = std::getenv(var); value && *value) return value;
  }
  return "C";
}

// The coding named in a locale such as "de_DE.ISO-8859-1@euro"; otherwise the one the
// installed locale uses. Looked up without touching the program's own locale.
std::string codesetOf(const std::string& locale) {
  // "de_DE.ISO-8859-1@euro" yields "ISO-8859-1": the length `at - dot - 1` stops just before the
  // '@'.
  if (std::size_t dot = locale.find('.'); dot != std::string::npos) {
    std::size_t at = locale.find('@', dot);
    return locale.substr(dot + 1, at == std::string::npos ? std::string::npos : at - dot - 1);
  }
  // A locale name with no dot is resolved through `newlocale`; if that fails, the ASCII name is
  // kept.
  std::string codeset = "ANSI_X3.4-1968";
  if (locale_t loc = ::newlocale(LC_CTYPE_MASK, locale.c_str(), locale_t{}); loc) {
    codeset = ::nl_langinfo_l(CODESET, loc);
    ::freelocale(loc);
  }
  return codeset;
}

// "utf-8", "UTF8" and "utf_8" name the same coding.
std::string normalizedCodeset(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    // Only ASCII lowercase letters are folded and other punctuation survives, so "ANSI_X3.4-1968"
    // becomes "ANSIX3.41968" with its dot; the comparisons below are written to match that.
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return out;
}

// Decodes through iconv; a byte that does not convert becomes one U+FFFD.
std::optional<std::u32string> decodeWithIconv(std::string_view bytes, const std::string& codeset) {
  iconv_t cd = ::iconv_open("UTF-8", codeset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  std::array<char, 4096> buffer;
  // The cast only satisfies iconv's `char**` parameter; the input is read, never written.
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* dst = buffer.data();
    std::size_t dstLeft = buffer.size();
    // E2BIG means only that the 4096-byte buffer filled up. The loop flushes what was converted
    // and calls again.
    std::size_t rc = ::iconv(cd, &in, &inLeft, &dst, &dstLeft);
    int err = errno;
    out.append(buffer.data(), static_cast<std::size_t>(dst - buffer.data()));
    // Any other failure, an unconvertible or truncated input, costs exactly one input byte and one
    // U+FFFD. The conversion state is then reset so the next byte starts afresh.
    if (rc == static_cast<std::size_t>(-1) && err != E2BIG) {
      appendUtf8(out, kReplacementChar);
      ++in;
      --inLeft;
      ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  ::iconv_close(cd);
  // Converting to UTF-8 first lets one strict decoder handle every codeset.
  return decodeUtf8(out);
}

}  // namespace

std::u32string decodeLocaleText(std::string_view bytes) {
  std::string codeset = codesetOf(ctypeLocaleName());
  std::string norm = normalizedCodeset(codeset);
  // In an ASCII locale, each byte from 0x80 up becomes U+FFFD without going through iconv.
  if (norm == "ANSIX3.41968" || norm == "ASCII" || norm == "USASCII" || norm == "646") {
    std::u32string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes) out.push_back(b < 0x80 ? b : kReplacementChar);
    return out;
  }
  if (norm != "UTF8") {
    // A codeset iconv cannot open falls through to UTF-8 decoding.
    if (auto text = decodeWithIconv(bytes, codeset)) return *text;
  }
  return decodeUtf8(bytes);
}

}  // namespace platform
