// Text forms of trees and attributes.
#include <ostream>

#include "platform/show.hpp"
#include "platform/show_list.hpp"
#include "xhtml/internals.hpp"

namespace xhtml {

// Html's text form is the indenting render, so each tag carries a line break before its closing >,
// as in "<p\n>x</p\n>".
std::string show(const Html& h) { return renderHtmlFragment(h); }

// The precedence is ignored, so the result is never wrapped in parentheses.
std::string showsPrec(int, const Html& h) { return show(h); }

// The fragments are joined with no separator.
std::string show(const std::vector<Html>& hs) {
  std::string out;
  for (const Html& h : hs) out += show(h);
  return out;
}

// The value is quoted as a string literal, so a quote or newline it holds appears
// backslash-escaped; a value from strAttr is already HTML-escaped and keeps its entities.
std::string show(const HtmlAttr& a) { return a.name + "=" + platform::showStringLiteral(std::string_view(a.value)); }

std::string showsPrec(int, const HtmlAttr& a) { return show(a); }

std::string show(const std::vector<HtmlAttr>& as) {
  return platform::showList(as, [](const HtmlAttr& a) { return show(a); });
}

std::ostream& operator<<(std::ostream& os, const Html& h) { return os << show(h); }

std::ostream& operator<<(std::ostream& os, const HtmlAttr& a) { return os << show(a); }

}  // namespace xhtml
