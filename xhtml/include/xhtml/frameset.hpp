#pragma once
// Frameset XHTML 1.0 documents: the Transitional vocabulary (Strict included) with
// Frameset's additions, and the document renderers.
//
// The element `frameset` has the name of this namespace: a host that opens both `xhtml`
// and `xhtml::frameset` makes an unqualified `frameset` ambiguous between the two. A
// using-declaration `using xhtml::frameset::frameset;` in the host's namespace or function
// picks the element (the front end's renderers are then reached as xhtml::frameset::...).
#include "xhtml/frameset/attributes.hpp"
#include "xhtml/frameset/elements.hpp"
#include "xhtml/internals.hpp"
#include "xhtml/strict.hpp"
#include "xhtml/transitional.hpp"
#include "xhtml/vocabulary.hpp"

#pragma GCC visibility push(default)
namespace xhtml::frameset {

XHTML_STRICT_ELEMENTS(XHTML_USING_STRICT, XHTML_USING_STRICT)
XHTML_STRICT_ATTRIBUTES(XHTML_USING_STRICT, XHTML_USING_STRICT, XHTML_USING_STRICT)
XHTML_TRANSITIONAL_ELEMENTS(XHTML_USING_TRANSITIONAL, XHTML_USING_TRANSITIONAL)
XHTML_TRANSITIONAL_ATTRIBUTES(XHTML_USING_TRANSITIONAL, XHTML_USING_TRANSITIONAL, XHTML_USING_TRANSITIONAL)
XHTML_TRANSITIONAL_COLOURS(XHTML_USING_TRANSITIONAL)

XHTML_DOCUMENT_RENDERERS(
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Frameset//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-frameset.dtd\">")

}  // namespace xhtml::frameset
#pragma GCC visibility pop
