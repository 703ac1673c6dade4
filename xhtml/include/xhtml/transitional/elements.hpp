/*
 * Lists the ten elements Transitional adds to Strict as one list macro and declares them in
 * xhtml::transitional, in the same way as Strict's elements.
 */
#pragma once
// The elements Transitional adds to Strict.
#include "xhtml/vocabulary.hpp"

#define XHTML_TRANSITIONAL_ELEMENTS(ELEMENT, EMPTY) \
  ELEMENT(applet, "applet")                         \
  EMPTY(basefont, "basefont")                       \
  ELEMENT(center, "center")                         \
  ELEMENT(dir, "dir")                               \
  ELEMENT(font, "font")                             \
  ELEMENT(iframe, "iframe")                         \
  EMPTY(isindex, "isindex")                         \
  ELEMENT(strike, "strike")                         \
  ELEMENT(themenu, "menu")                          \
  ELEMENT(underline, "u")

#pragma GCC visibility push(default)
namespace xhtml::transitional {
// basefont and isindex become extern const Html constants defined in the library; the others
// become inline constexpr Element combinators that take content.
XHTML_TRANSITIONAL_ELEMENTS(XHTML_DECLARE_ELEMENT, XHTML_DECLARE_EMPTY)
}  // namespace xhtml::transitional
#pragma GCC visibility pop
