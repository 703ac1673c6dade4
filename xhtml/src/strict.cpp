// The Strict front end's language-tagged document.
#include "xhtml/strict.hpp"

namespace xhtml::strict::detail {

std::string renderWithLanguage(std::string_view language, const Html& h) {
  // Both language attributes get the same value, and strAttr escapes it, so a quote in the
  // language becomes &quot;.
  Html root = addAttrs(xhtml::detail::mkHtmlRoot(h), {strAttr("lang", language), strAttr("xml:lang", language)});
  // The layout is the doctype, a newline, the indented root, and a final newline.
  std::string out(docType);
  out += '\n';
  out += xhtml::detail::renderFragment(root);
  out += '\n';
  return out;
}

}  // namespace xhtml::strict::detail
