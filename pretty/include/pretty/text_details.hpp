#pragma once
// The text pieces of documents, shared by plain and annotated documents: a character,
// a string, or a string the caller's text printer receives as its own alternative.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>

#pragma GCC visibility push(default)
namespace pretty::annotated {

struct Chr {
  char32_t c;
  bool operator==(const Chr&) const = default;
};
struct Str {
  std::string s;  // UTF-8
  bool operator==(const Str&) const = default;
};
struct PStr {
  std::string s;  // UTF-8
  bool operator==(const PStr&) const = default;
};
using TextDetails = std::variant<Chr, Str, PStr>;

std::string showsPrec(int prec, const TextDetails& t);
inline std::string show(const TextDetails& t) { return showsPrec(0, t); }
std::ostream& operator<<(std::ostream& os, const TextDetails& t);

namespace detail {
void appendWideText(std::string& out, const TextDetails& t);
}
// Appends the text of a piece as it is printed. Rendering to a string does it for
// every piece, so a string and a one-byte character are appended here.
inline void appendText(std::string& out, const TextDetails& t) {
  if (const Str* s = std::get_if<Str>(&t))
    out += s->s;
  else if (const Chr* c = std::get_if<Chr>(&t); c && c->c < 0x80)
    out.push_back(static_cast<char>(c->c));
  else
    detail::appendWideText(out, t);
}

// Number of code points of UTF-8 text (an undecodable byte counts as one).
std::int64_t codePointCount(std::string_view utf8);

}  // namespace pretty::annotated
#pragma GCC visibility pop
