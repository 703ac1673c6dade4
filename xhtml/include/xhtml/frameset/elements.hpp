/*
 * Names Frameset's extra elements once, as an X-macro list, and expands it in xhtml::frameset.
 */
#pragma once
// The elements Frameset adds to Transitional.
#include "xhtml/vocabulary.hpp"

// All three entries go through ELEMENT; none uses EMPTY.
#define XHTML_FRAMESET_ELEMENTS(ELEMENT, EMPTY) \
  ELEMENT(frame, "frame")                       \
  ELEMENT(frameset, "frameset")                 \
  ELEMENT(noframes, "noframes")

#pragma GCC visibility push(default)
namespace xhtml::frameset {
XHTML_FRAMESET_ELEMENTS(XHTML_DECLARE_ELEMENT, XHTML_DECLARE_EMPTY)
}  // namespace xhtml::frameset
#pragma GCC visibility pop
