// The vocabulary constants that are values rather than functions: empty elements and
// Boolean attributes, one shared instance each.
#include "xhtml/frameset.hpp"
#include "xhtml/strict.hpp"
#include "xhtml/transitional.hpp"

#define XHTML_DEFINE_EMPTY(id, name) const ::xhtml::Html id = ::xhtml::itag(name);
#define XHTML_DEFINE_BOOL_ATTR(id, name) const ::xhtml::HtmlAttr id = ::xhtml::emptyAttr(name);
#define XHTML_IGNORE(id, name)

namespace xhtml::strict {
XHTML_STRICT_ELEMENTS(XHTML_IGNORE, XHTML_DEFINE_EMPTY)
XHTML_STRICT_ATTRIBUTES(XHTML_IGNORE, XHTML_IGNORE, XHTML_DEFINE_BOOL_ATTR)
}  // namespace xhtml::strict

namespace xhtml::transitional {
XHTML_TRANSITIONAL_ELEMENTS(XHTML_IGNORE, XHTML_DEFINE_EMPTY)
XHTML_TRANSITIONAL_ATTRIBUTES(XHTML_IGNORE, XHTML_IGNORE, XHTML_DEFINE_BOOL_ATTR)
}  // namespace xhtml::transitional

namespace xhtml::frameset {
XHTML_FRAMESET_ELEMENTS(XHTML_IGNORE, XHTML_DEFINE_EMPTY)
XHTML_FRAMESET_ATTRIBUTES(XHTML_IGNORE, XHTML_IGNORE, XHTML_DEFINE_BOOL_ATTR)
}  // namespace xhtml::frameset
