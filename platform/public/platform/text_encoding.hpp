#pragma once
// Text codings of handles. Decoding never fails (one U+FFFD per byte that cannot
// be decoded) and encoding never fails (a character the coding cannot write
// becomes '?').
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#pragma GCC visibility push(default)
namespace platform {

class TextEncoding {
 public:
  enum class Kind { Utf8, Latin1, Ascii };

  static TextEncoding utf8() { return TextEncoding(Kind::Utf8, "UTF-8"); }
  static TextEncoding latin1() { return TextEncoding(Kind::Latin1, "ISO-8859-1"); }
  static TextEncoding ascii() { return TextEncoding(Kind::Ascii, "ASCII"); }
  // The coding of the process's locale (LC_CTYPE from the environment), fixed at
  // first use. A codeset other than ASCII or ISO-8859-1 is read as UTF-8.
  static const TextEncoding& locale();
  // The coding a codeset name stands for (as nl_langinfo(CODESET) spells it).
  static TextEncoding fromCodeset(std::string_view codeset);

  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  friend bool operator==(const TextEncoding&, const TextEncoding&) = default;

  enum class Step { Char, NeedMore };
  // Decodes the character at p. With atEnd false, a sequence cut short by end asks
  // for more bytes; with atEnd true it yields U+FFFD for its first byte.
  Step decodeChar(const unsigned char* p, const unsigned char* end, bool atEnd, char32_t& c,
                  std::size_t& len) const;
  void appendEncoded(std::string& out, char32_t c) const;
  std::u32string decode(std::string_view bytes) const;
  std::string encode(std::u32string_view text) const;

 private:
  TextEncoding(Kind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
  Kind kind_;
  std::string name_;
};

// Decodes bytes in the coding of the locale the environment names at the time of the
// call (LC_ALL, LC_CTYPE, then LANG), without touching the program's own locale:
// ASCII, UTF-8, or any other codeset the C library converts from (UTF-8 when it
// converts none). Each byte that does not convert becomes one U+FFFD.
std::u32string decodeLocaleText(std::string_view bytes);

}  // namespace platform
#pragma GCC visibility pop
