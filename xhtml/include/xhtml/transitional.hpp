#pragma once
// Transitional XHTML 1.0 documents: the Strict vocabulary with Transitional's additions,
// and the document renderers.
#include "xhtml/internals.hpp"
#include "xhtml/strict.hpp"
#include "xhtml/transitional/attributes.hpp"
#include "xhtml/transitional/elements.hpp"
#include "xhtml/vocabulary.hpp"

#pragma GCC visibility push(default)
namespace xhtml::transitional {

XHTML_STRICT_ELEMENTS(XHTML_USING_STRICT, XHTML_USING_STRICT)
XHTML_STRICT_ATTRIBUTES(XHTML_USING_STRICT, XHTML_USING_STRICT, XHTML_USING_STRICT)

XHTML_DOCUMENT_RENDERERS(
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">")

}  // namespace xhtml::transitional
#pragma GCC visibility pop
