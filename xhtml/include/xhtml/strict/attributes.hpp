/*
 * Lists every attribute of the Strict vocabulary once, as the list macro XHTML_STRICT_ATTRIBUTES,
 * and expands it into declarations in xhtml::strict. Each entry pairs the C++ identifier with the
 * attribute name written into markup. The macro an entry calls picks the kind of value: text that
 * is escaped, an integer written in decimal, or a Boolean attribute that takes no value. The
 * transitional front end expands the same list with XHTML_USING_STRICT, so both namespaces name
 * one entity per attribute.
 */
#pragma once
// Every attribute of the Strict vocabulary.
#include "xhtml/vocabulary.hpp"

// STRING, INT and BOOL(combinator, attribute name) by the kind of value.
#define XHTML_STRICT_ATTRIBUTES(STRING, INT, BOOL) \
  STRING(action, "action")                         \
  STRING(align, "align")                           \
  STRING(alt, "alt")                               \
  STRING(altcode, "altcode") /* declared by no XHTML 1.0 DTD */ \
  STRING(archive, "archive")                       \
  STRING(base, "base") /* declared by no XHTML 1.0 DTD */ \
  INT(border, "border")                            \
  STRING(bordercolor, "bordercolor") /* declared by no XHTML 1.0 DTD */ \
  INT(cellpadding, "cellpadding")                  \
  INT(cellspacing, "cellspacing")                  \
  BOOL(checked, "checked")                         \
  STRING(codebase, "codebase")                     \
  STRING(cols, "cols")                             \
  INT(colspan, "colspan")                          \
  STRING(content, "content")                       \
  STRING(coords, "coords")                         \
  BOOL(disabled, "disabled")                       \
  STRING(enctype, "enctype")                       \
  STRING(height, "height")                         \
  STRING(href, "href")                             \
  STRING(hreflang, "hreflang")                     \
  STRING(httpequiv, "http-equiv")                  \
  STRING(identifier, "id")                         \
  BOOL(ismap, "ismap")                             \
  STRING(lang, "lang")                             \
  INT(maxlength, "maxlength")                      \
  STRING(method, "method")                         \
  BOOL(multiple, "multiple")                       \
  STRING(name, "name")                             \
  BOOL(nohref, "nohref")                           \
  STRING(rel, "rel")                               \
  STRING(rev, "rev")                               \
  STRING(rows, "rows")                             \
  INT(rowspan, "rowspan")                          \
  STRING(rules, "rules")                           \
  BOOL(selected, "selected")                       \
  STRING(shape, "shape")                           \
  STRING(size, "size")                             \
  STRING(src, "src")                               \
  STRING(theclass, "class")                        \
  STRING(thefor, "for")                            \
  STRING(thestyle, "style")                        \
  STRING(thetype, "type")                          \
  STRING(title, "title")                           \
  STRING(usemap, "usemap")                         \
  STRING(valign, "valign")                         \
  STRING(value, "value")                           \
  STRING(width, "width")

#pragma GCC visibility push(default)
namespace xhtml::strict {
// STRING and INT entries become inline constexpr Attribute constants that are called with a value,
// so border(0) makes a border attribute with value 0. BOOL entries become extern const HtmlAttr
// objects, defined once in the library and used as they stand. Where the attribute name is a C++
// keyword (class, for) or a Strict element's identifier (style), the identifier differs from the
// name.
XHTML_STRICT_ATTRIBUTES(XHTML_DECLARE_STRING_ATTR, XHTML_DECLARE_INT_ATTR, XHTML_DECLARE_BOOL_ATTR)
}  // namespace xhtml::strict
#pragma GCC visibility pop
