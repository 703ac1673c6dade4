#pragma once
// Every element of the Strict vocabulary.
//
// `select` has the name of the POSIX function in <sys/select.h>, which most C++ standard
// headers bring in. A host that writes `using namespace xhtml::strict;` (or of another
// vocabulary) at namespace scope makes an unqualified `select` ambiguous between the two.
// The cure is a using-declaration in the host's own namespace or function, which hides the
// C function there:
//     namespace page { using xhtml::strict::select; ... select << options ... }
// or the qualified name `xhtml::strict::select`. The C function stays reachable as ::select.
#include "xhtml/vocabulary.hpp"

// ELEMENT(combinator, element name) takes content; EMPTY(combinator, element name) is a constant.
#define XHTML_STRICT_ELEMENTS(ELEMENT, EMPTY) \
  ELEMENT(abbr, "abbr")                       \
  ELEMENT(acronym, "acronym")                 \
  ELEMENT(address, "address")                 \
  ELEMENT(anchor, "a")                        \
  EMPTY(area, "area")                         \
  ELEMENT(bdo, "bdo")                         \
  ELEMENT(big, "big")                         \
  ELEMENT(blockquote, "blockquote")           \
  ELEMENT(body, "body")                       \
  ELEMENT(bold, "b")                          \
  EMPTY(br, "br")                             \
  ELEMENT(button, "button")                   \
  ELEMENT(caption, "caption")                 \
  ELEMENT(cite, "cite")                       \
  ELEMENT(col, "col")                         \
  ELEMENT(colgroup, "colgroup")               \
  ELEMENT(ddef, "dd")                         \
  ELEMENT(define, "dfn")                      \
  ELEMENT(del, "del")                         \
  ELEMENT(dlist, "dl")                        \
  ELEMENT(dterm, "dt")                        \
  ELEMENT(emphasize, "em")                    \
  ELEMENT(fieldset, "fieldset")               \
  ELEMENT(form, "form")                       \
  ELEMENT(h1, "h1")                           \
  ELEMENT(h2, "h2")                           \
  ELEMENT(h3, "h3")                           \
  ELEMENT(h4, "h4")                           \
  ELEMENT(h5, "h5")                           \
  ELEMENT(h6, "h6")                           \
  ELEMENT(header, "head")                     \
  EMPTY(hr, "hr")                             \
  EMPTY(image, "img")                         \
  EMPTY(input, "input")                       \
  ELEMENT(ins, "ins")                         \
  ELEMENT(italics, "i")                       \
  ELEMENT(keyboard, "kbd")                    \
  ELEMENT(label, "label")                     \
  ELEMENT(legend, "legend")                   \
  ELEMENT(li, "li")                           \
  EMPTY(meta, "meta")                         \
  ELEMENT(noscript, "noscript")               \
  ELEMENT(object, "object")                   \
  ELEMENT(olist, "ol")                        \
  ELEMENT(optgroup, "optgroup")               \
  ELEMENT(option, "option")                   \
  ELEMENT(paragraph, "p")                     \
  EMPTY(param, "param")                       \
  ELEMENT(pre, "pre")                         \
  ELEMENT(quote, "q")                         \
  ELEMENT(sample, "samp")                     \
  ELEMENT(script, "script")                   \
  ELEMENT(select, "select")                   \
  ELEMENT(small, "small")                     \
  ELEMENT(strong, "strong")                   \
  ELEMENT(style, "style")                     \
  ELEMENT(sub, "sub")                         \
  ELEMENT(sup, "sup")                         \
  ELEMENT(table, "table")                     \
  ELEMENT(tbody, "tbody")                     \
  ELEMENT(td, "td")                           \
  ELEMENT(textarea, "textarea")               \
  ELEMENT(tfoot, "tfoot")                     \
  ELEMENT(th, "th")                           \
  ELEMENT(thead, "thead")                     \
  EMPTY(thebase, "base")                      \
  ELEMENT(thecode, "code")                    \
  ELEMENT(thediv, "div")                      \
  ELEMENT(thehtml, "html")                    \
  ELEMENT(thelink, "link")                    \
  ELEMENT(themap, "map")                      \
  ELEMENT(thespan, "span")                    \
  ELEMENT(thetitle, "title")                  \
  ELEMENT(tr, "tr")                           \
  ELEMENT(tt, "tt")                           \
  ELEMENT(ulist, "ul")                        \
  ELEMENT(variable, "var")

#pragma GCC visibility push(default)
namespace xhtml::strict {
XHTML_STRICT_ELEMENTS(XHTML_DECLARE_ELEMENT, XHTML_DECLARE_EMPTY)
}  // namespace xhtml::strict
#pragma GCC visibility pop
