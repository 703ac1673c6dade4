/*
 * Defines vi's three character classes and builds the word motions from them. Each motion is
 * goRightUntil or goLeftUntil with a position test made from atStart or atEnd over a class, joined
 * with orPred where both words and runs of other characters count. movements() fills a static
 * table once and returns the same vector on every call. wordErase reuses bigWordBackward as a
 * SimpleMove kill.
 */
#include "vi/motions.hpp"

#include "edit_primitives.hpp"
#include "platform/unicode.hpp"
#include "vi/brace_match.hpp"

namespace quenlo::vi {

bool isWordChar(char32_t c) { return c == U'_' || platform::isAlphaNum(c); }
bool isOtherChar(char32_t c) { return !platform::isSpace(c) && !isWordChar(c); }
bool isBigWordChar(char32_t c) { return !platform::isSpace(c); }

namespace {

bool notWordChar(char32_t c) { return !isWordChar(c); }
bool notOtherChar(char32_t c) { return !isOtherChar(c); }
bool notBigWordChar(char32_t c) { return !isBigWordChar(c); }

// The start of a run of the class: of a word, or of a run of other graphemes.
bool atWordStart(const InsertMode& s) {
  // A start of either class counts, so punctuation runs act as words of their own: in "foo(bar"
  // 'w' from the f stops at "(" and then again at "b".
  return orPred([](const InsertMode& x) { return atStart(isWordChar, x); },
                [](const InsertMode& x) { return atStart(isOtherChar, x); })(s);
}
bool atBigWordStart(const InsertMode& s) { return atStart(isBigWordChar, s); }

}  // namespace

InsertMode wordForward(const InsertMode& s) { return goRightUntil(atWordStart, s); }
InsertMode bigWordForward(const InsertMode& s) { return goRightUntil(atBigWordStart, s); }
InsertMode wordBackward(const InsertMode& s) { return goLeftUntil(atWordStart, s); }
InsertMode bigWordBackward(const InsertMode& s) { return goLeftUntil(atBigWordStart, s); }

InsertMode wordEnd(const InsertMode& s) {
  return goRightUntil(orPred([](const InsertMode& x) { return atEnd(isWordChar, x); },
                             [](const InsertMode& x) { return atEnd(isOtherChar, x); }),
                      s);
}
InsertMode bigWordEnd(const InsertMode& s) {
  return goRightUntil([](const InsertMode& x) { return atEnd(isBigWordChar, x); }, s);
}

// The operator forms stop where a run of the other kind starts, just past the last grapheme of the
// word, so a kill up to here takes that grapheme too.
InsertMode goToWordDelEnd(const InsertMode& s) {
  return goRightUntil(orPred([](const InsertMode& x) { return atStart(notWordChar, x); },
                             [](const InsertMode& x) { return atStart(notOtherChar, x); }),
                      s);
}
InsertMode goToBigWordDelEnd(const InsertMode& s) {
  return goRightUntil([](const InsertMode& x) { return atStart(notBigWordChar, x); }, s);
}

// '^' first goes to the line start, so the result does not depend on where the cursor was, then
// skips white space to the right.
InsertMode firstNonSpace(const InsertMode& s) { return skipRight(platform::isSpace, moveToStart(s)); }

const std::vector<MovementKey>& movements() {
  static const std::vector<MovementKey> table{
      {simpleChar(U'h'), [](const InsertMode& s) { return goLeft(s); }, "goLeft"},
      {simpleChar(U'l'), [](const InsertMode& s) { return goRight(s); }, "goRight"},
      {simpleChar(U' '), [](const InsertMode& s) { return goRight(s); }, "goRight"},
      {simpleKey(LeftKey{}), [](const InsertMode& s) { return goLeft(s); }, "goLeft"},
      {simpleKey(RightKey{}), [](const InsertMode& s) { return goRight(s); }, "goRight"},
      {simpleChar(U'0'), [](const InsertMode& s) { return moveToStart(s); }, "moveToStart"},
      {simpleChar(U'$'), [](const InsertMode& s) { return moveToEnd(s); }, "moveToEnd"},
      {simpleChar(U'^'), firstNonSpace, "firstNonSpace"},
      {simpleChar(U'%'), findMatchingBrace, "findMatchingBrace"},
      {simpleChar(U'w'), wordForward, "wordForward"},
      {simpleChar(U'W'), bigWordForward, "bigWordForward"},
      {simpleChar(U'b'), wordBackward, "wordBackward"},
      {simpleChar(U'B'), bigWordBackward, "bigWordBackward"},
      {simpleChar(U'e'), wordEnd, "wordEnd"},
      {simpleChar(U'E'), bigWordEnd, "bigWordEnd"},
  };
  return table;
}

// ctrl-W kills back to where 'B' leads, so it spans a whole non-blank run, punctuation included.
const KillHelper wordErase = SimpleMove{bigWordBackward};

}  // namespace quenlo::vi
