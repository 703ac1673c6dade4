#include "platform/text_encoding.hpp"

#include <langinfo.h>

#include <cctype>
#include <locale.h>

#include "platform/utf8.hpp"

namespace platform {

namespace {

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
  return utf8();
}

const TextEncoding& TextEncoding::locale() {
  static const TextEncoding encoding = [] {
    // Asks the environment's locale without disturbing the process's own setting.
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return fromCodeset("ANSI_X3.4-1968");
    TextEncoding found = fromCodeset(nl_langinfo_l(CODESET, loc));
    freelocale(loc);
    return found;
  }();
  return encoding;
}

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
          if (!atEnd) return Step::NeedMore;
          [[fallthrough]];
        case detail::Utf8Step::Invalid:
          c = kReplacementChar;
          len = 1;
          return Step::Char;
      }
  }
  return Step::Char;
}

void TextEncoding::appendEncoded(std::string& out, char32_t c) const {
  switch (kind_) {
    case Kind::Utf8:
      appendUtf8(out, c);
      break;
    case Kind::Latin1:
      out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
      break;
    case Kind::Ascii:
      out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
      break;
  }
}

std::u32string TextEncoding::decode(std::string_view bytes) const {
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

}  // namespace platform
