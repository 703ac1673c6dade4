// Escaping text for XHTML. The escaped text is exactly what the escaping rules give for
// each character (a byte that is not UTF-8, and a character XML cannot carry, counting as
// U+FFFD), holds no markup character, no control but TAB and LF and no byte outside ASCII,
// and reads back to the text put in, so replaced.
#include <string>

#include "fuzz_support.hpp"
#include "platform/utf8.hpp"
#include "xhtml/extras.hpp"
#include "xhtml/internals.hpp"

namespace {

// The text as XML can carry it: the controls below U+0020 but TAB, LF and CR, and U+FFFE
// and U+FFFF, replaced by U+FFFD.
std::u32string asXml(std::string_view text) {
  std::u32string chars = platform::decodeUtf8(text);
  for (char32_t& c : chars) {
    if ((c < 0x20 && c != U'\t' && c != U'\n' && c != U'\r') || c == 0xFFFE || c == 0xFFFF) c = 0xFFFD;
  }
  return chars;
}

// The escaping rules, one character at a time; attribute values also keep their tabs
// and line feeds from being folded away.
std::string modelEscape(std::string_view text, bool attribute) {
  std::string out;
  for (char32_t c : asXml(text)) {
    switch (c) {
      case U'<': out += "&lt;"; break;
      case U'>': out += "&gt;"; break;
      case U'&': out += "&amp;"; break;
      case U'"': out += "&quot;"; break;
      default:
        if (c >= 128 || c == U'\r' || (attribute && (c == U'\t' || c == U'\n'))) {
          out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out;
}

// Reads escaped text back as a parser would: the four named entities and decimal
// character references; anything else after '&' is a fault.
std::optional<std::string> unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] != '&') {
      out.push_back(s[i++]);
      continue;
    }
    std::size_t semi = s.find(';', i);
    if (semi == std::string_view::npos) return std::nullopt;
    std::string_view entity = s.substr(i + 1, semi - i - 1);
    if (entity == "lt") out += '<';
    else if (entity == "gt") out += '>';
    else if (entity == "amp") out += '&';
    else if (entity == "quot") out += '"';
    else if (entity.size() > 1 && entity[0] == '#' && entity.size() <= 8 &&
             entity.find_first_not_of("0123456789", 1) == std::string_view::npos) {
      platform::appendUtf8(out, static_cast<char32_t>(std::stoul(std::string(entity.substr(1)))));
    } else {
      return std::nullopt;
    }
    i = semi + 1;
  }
  return out;
}

void checkEscaped(std::string_view text, const std::string& escaped, bool attribute) {
  std::string detail = fuzz::quoted(text) + " -> " + fuzz::quoted(escaped);
  fuzz::check(escaped == modelEscape(text, attribute), "escaping follows the rules", detail);
  for (unsigned char c : escaped) {
    fuzz::check(c < 0x80 && c != '<' && c != '>' && c != '"' && (c >= 0x20 || c == '\t' || c == '\n'),
                "escaped text holds no markup and no control but TAB and LF", detail);
  }
  std::optional<std::string> back = unescape(escaped);
  fuzz::check(back == platform::toUtf8(asXml(text)), "escaped text reads back to the text", detail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string escaped = xhtml::stringToHtmlString(text);
  if constexpr (fuzz::mutant) {
    if (auto amp = escaped.find("&amp;"); amp != std::string::npos) escaped.erase(amp + 1, 4);
  }
  checkEscaped(text, escaped, false);
  checkEscaped(text, xhtml::strAttr("title", text).value, true);
  // Text as an element: one escaped text, or nothing for empty text.
  xhtml::Html html = xhtml::stringToHtml(text);
  fuzz::check(isNoHtml(html) == text.empty(), "only empty text gives no element");
  fuzz::check(xhtml::showHtmlFragment(html) == xhtml::stringToHtmlString(text), "a text element writes its escaped text");
  return 0;
}
