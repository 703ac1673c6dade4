#pragma once
// Strict XHTML 1.0 documents: the Strict vocabulary and the document renderers.
#include <string>
#include <string_view>

#include "xhtml/internals.hpp"
#include "xhtml/strict/attributes.hpp"
#include "xhtml/strict/elements.hpp"
#include "xhtml/vocabulary.hpp"

#pragma GCC visibility push(default)
namespace xhtml::strict {

XHTML_DOCUMENT_RENDERERS(
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">")

namespace detail {
std::string renderWithLanguage(std::string_view language, const Html& h);
}  // namespace detail

// Like renderHtml, with "lang" and "xml:lang" attributes on the root.
template <HTML T>
std::string renderHtmlWithLanguage(std::string_view language, const T& x) {
  return detail::renderWithLanguage(language, toHtml(x));
}

}  // namespace xhtml::strict
#pragma GCC visibility pop
