#pragma once
// The attributes and colour names Transitional adds to Strict.
//
// `link` has the name of the POSIX function in <unistd.h>: after `using namespace
// xhtml::transitional;` (or frameset) at namespace scope an unqualified `link` is ambiguous
// when <unistd.h> is seen. Cure it as for `select` (see strict/elements.hpp): a
// using-declaration `using xhtml::transitional::link;` in the host's namespace or function,
// or the qualified name.
#include "xhtml/vocabulary.hpp"

#define XHTML_TRANSITIONAL_ATTRIBUTES(STRING, INT, BOOL) \
  STRING(alink, "alink")                                 \
  STRING(background, "background")                       \
  STRING(bgcolor, "bgcolor")                             \
  STRING(clear, "clear")                                 \
  STRING(code, "code")                                   \
  STRING(color, "color")                                 \
  BOOL(compact, "compact")                               \
  STRING(face, "face")                                   \
  INT(hspace, "hspace")                                  \
  STRING(link, "link")                                   \
  BOOL(noshade, "noshade")                               \
  BOOL(nowrap, "nowrap")                                 \
  INT(start, "start")                                    \
  STRING(target, "target")                               \
  STRING(text, "text")                                   \
  STRING(version, "version") /* declared by no XHTML 1.0 DTD */ \
  STRING(vlink, "vlink")                                 \
  INT(vspace, "vspace")

// COLOUR(name): a constant string equal to its own name.
#define XHTML_TRANSITIONAL_COLOURS(COLOUR) \
  COLOUR(aqua)                             \
  COLOUR(black)                            \
  COLOUR(blue)                             \
  COLOUR(fuchsia)                          \
  COLOUR(gray)                             \
  COLOUR(green)                            \
  COLOUR(lime)                             \
  COLOUR(maroon)                           \
  COLOUR(navy)                             \
  COLOUR(olive)                            \
  COLOUR(purple)                           \
  COLOUR(red)                              \
  COLOUR(silver)                           \
  COLOUR(teal)                             \
  COLOUR(white)                            \
  COLOUR(yellow)

#pragma GCC visibility push(default)
namespace xhtml::transitional {
XHTML_TRANSITIONAL_ATTRIBUTES(XHTML_DECLARE_STRING_ATTR, XHTML_DECLARE_INT_ATTR, XHTML_DECLARE_BOOL_ATTR)
XHTML_TRANSITIONAL_COLOURS(XHTML_DECLARE_COLOUR)
}  // namespace xhtml::transitional
#pragma GCC visibility pop
