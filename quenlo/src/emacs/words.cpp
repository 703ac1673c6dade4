/*
 * Word motions and case changes that look only at base characters; modifyWord moves past the
 * separators after the cursor, applies f to the word that follows and splices the result back in.
 */
#include "emacs/words.hpp"

#include "edit_primitives.hpp"
#include "platform/unicode.hpp"

namespace quenlo {

bool isWordChar(char32_t c) { return platform::isAlphaNum(c); }

namespace {
bool isNotWordChar(char32_t c) { return !isWordChar(c); }
bool isNotSpace(char32_t c) { return !platform::isSpace(c); }
}  // namespace

InsertMode wordRight(const InsertMode& s) {
  return goRightUntil([](const InsertMode& t) { return atStart(isNotWordChar, t); }, s);
}

InsertMode wordLeft(const InsertMode& s) {
  return goLeftUntil([](const InsertMode& t) { return atStart(isWordChar, t); }, s);
}

InsertMode bigWordLeft(const InsertMode& s) {
  return goLeftUntil([](const InsertMode& t) { return atStart(isNotSpace, t); }, s);
}

InsertMode modifyWord(const WordFunction& f, const InsertMode& s) {
  const InsertMode skipped = skipRight(isNotWordChar, s);
  std::vector<Grapheme> word;
  Graphemes rest = skipped.after;
  // Takes the longest run of word characters; e.g. after "foo-bar", word is "foo" and rest is
  // "-bar", which f never sees.
  while (!rest.empty() && isWordChar(rest.front().gBaseChar)) {
    word.push_back(rest.front());
    rest = rest.tail();
  }
  const Graphemes changed = f(detail::listFromVector(std::move(word)));
  // before lists the left text nearest the cursor first, so changed goes on reversed: before "b a"
  // with changed "XY" gives "Y X b a", leaving the cursor after Y.
  return InsertMode{detail::reverseOnto(changed, skipped.before), rest};
}

Graphemes capitalize(const Graphemes& word) {
  if (word.empty()) return word;
  return word.tail().cons(modifyBaseChar(platform::toUpper, word.front()));
}

Graphemes upperCaseWord(const Graphemes& word) { return mapBaseChars(platform::toUpper, word); }

Graphemes lowerCaseWord(const Graphemes& word) { return mapBaseChars(platform::toLower, word); }

}  // namespace quenlo
