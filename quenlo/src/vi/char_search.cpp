/*
 * Builds the character-search motions as closures over the target x. Each one hands goRightUntil
 * or goLeftUntil a test of the position it reaches. The choice of overChar, beforeChar or
 * afterChar decides whether the stop lands on the x, before it or after it.
 */
#include "vi/char_search.hpp"

#include "edit_primitives.hpp"

namespace quenlo::vi {

namespace {

CharPredicate is(char32_t x) {
  return [x](char32_t c) { return c == x; };
}

}  // namespace

Motion findRight(char32_t x) {
  return [x](const InsertMode& s) { return goRightUntil([x](const InsertMode& p) { return overChar(is(x), p); }, s); };
}

Motion findLeft(char32_t x) {
  return [x](const InsertMode& s) { return goLeftUntil([x](const InsertMode& p) { return overChar(is(x), p); }, s); };
}

Motion tillRight(char32_t x) {
  return
      [x](const InsertMode& s) { return goRightUntil([x](const InsertMode& p) { return beforeChar(is(x), p); }, s); };
}

Motion tillLeft(char32_t x) {
  return [x](const InsertMode& s) { return goLeftUntil([x](const InsertMode& p) { return afterChar(is(x), p); }, s); };
}

Motion findRightPast(char32_t x) {
  return [x](const InsertMode& s) { return goRightUntil([x](const InsertMode& p) { return afterChar(is(x), p); }, s); };
}

}  // namespace quenlo::vi
