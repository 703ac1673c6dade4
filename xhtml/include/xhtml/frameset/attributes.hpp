/*
 * Names Frameset's extra attributes once, as an X-macro list, and expands it into declarations in
 * xhtml::frameset.
 */
#pragma once
// The attributes Frameset adds to Transitional.
#include "xhtml/vocabulary.hpp"

// Each entry gives its C++ name and written name to the macro of its value kind.
#define XHTML_FRAMESET_ATTRIBUTES(STRING, INT, BOOL) \
  INT(frameborder, "frameborder")                    \
  INT(marginheight, "marginheight")                  \
  INT(marginwidth, "marginwidth")                    \
  BOOL(noresize, "noresize")                         \
  STRING(scrolling, "scrolling")

#pragma GCC visibility push(default)
namespace xhtml::frameset {
XHTML_FRAMESET_ATTRIBUTES(XHTML_DECLARE_STRING_ATTR, XHTML_DECLARE_INT_ATTR, XHTML_DECLARE_BOOL_ATTR)
}  // namespace xhtml::frameset
#pragma GCC visibility pop
