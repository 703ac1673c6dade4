/*
 * Edits of the line around a cursor; each takes a state and returns a new one. In InsertMode,
 * before holds the graphemes left of the cursor, nearest first, and after holds those right of it,
 * so the cursor's neighbours are the two heads. CommandMode either rests on one grapheme (CMode)
 * or is empty (CEmpty). Edits at an end of the line where nothing can be acted on return the state
 * unchanged.
 */
#include "edit_primitives.hpp"

namespace quenlo {

namespace {

Grapheme addCombiner(Grapheme g, char32_t mark) {
  g.combiningChars += mark;
  return g;
}

// The list with its head replaced by f(head); the list is not empty.
template <class F>
Graphemes changeHead(const Graphemes& gs, F&& f) {
  return gs.tail().cons(f(gs.front()));
}

}  // namespace

InsertMode insertChar(char32_t c, const InsertMode& s) {
  if (isCombiningChar(c)) {
    // A combining mark attaches to the grapheme left of the cursor and is dropped when there is
    // none.
    if (s.before.empty()) return s;
    return {changeHead(s.before, [c](const Grapheme& g) { return addCombiner(g, c); }), s.after};
  }
  return {s.before.cons(baseGrapheme(c)), s.after};
}

InsertMode insertString(std::u32string_view text, const InsertMode& s) {
  return insertGraphemes(stringToGraphemes(text), s);
}

InsertMode insertGraphemes(const Graphemes& gs, const InsertMode& s) {
  return {detail::reverseOnto(gs, s.before), s.after};
}

InsertMode deleteNext(const InsertMode& s) {
  if (s.after.empty()) return s;
  return {s.before, s.after.tail()};
}

InsertMode deletePrev(const InsertMode& s) {
  if (s.before.empty()) return s;
  return {s.before.tail(), s.after};
}

InsertMode transposeChars(const InsertMode& s) {
  if (s.before.empty()) return s;
  const Grapheme& x = s.before.front();
  if (!s.after.empty()) {
    const Grapheme& y = s.after.front();
    // Example: "ab|cd" becomes "acb|d"; the graphemes around the cursor swap and the cursor passes
    // both.
    return {s.before.tail().cons(y).cons(x), s.after.tail()};
  }
  const Graphemes rest = s.before.tail();
  if (rest.empty()) return s;
  // At the end of the line the two graphemes before the cursor swap, so "abc|" becomes "acb|";
  // with fewer than two, nothing changes.
  return {rest.tail().cons(x).cons(rest.front()), s.after};
}

InsertMode replaceCharIM(char32_t c, const InsertMode& s) {
  const auto mark = [c](const Grapheme& g) { return addCombiner(g, c); };
  if (isCombiningChar(c)) {
    if (!s.before.empty()) return {changeHead(s.before, mark), s.after};
    if (!s.after.empty()) return {s.before, changeHead(s.after, mark)};
    return s;
  }
  // The grapheme after the cursor is overwritten and the cursor passes it; at the end of the line
  // c is added.
  const Graphemes rest = s.after.empty() ? s.after : s.after.tail();
  return {s.before.cons(baseGrapheme(c)), rest};
}

InsertMode skipLeft(const CharPredicate& p, const InsertMode& s) {
  InsertMode out = s;
  while (!out.before.empty() && p(baseChar(out.before.front()))) out = goLeft(out);
  return out;
}

InsertMode skipRight(const CharPredicate& p, const InsertMode& s) {
  InsertMode out = s;
  while (!out.after.empty() && p(baseChar(out.after.front()))) out = goRight(out);
  return out;
}

InsertMode goLeftUntil(const InsertModePredicate& q, const InsertMode& s) {
  if (s.before.empty()) return s;
  InsertMode out = goLeft(s);
  while (!out.before.empty() && !q(out)) out = goLeft(out);
  return out;
}

InsertMode goRightUntil(const InsertModePredicate& q, const InsertMode& s) {
  if (s.after.empty()) return s;
  InsertMode out = goRight(s);
  while (!out.after.empty() && !q(out)) out = goRight(out);
  return out;
}

bool atStart(const CharPredicate& p, const InsertMode& s) {
  // The cursor must lie between a grapheme that fails p and one that passes it; at either end of
  // the line the result is false.
  if (s.before.empty() || s.after.empty()) return false;
  return !p(baseChar(s.before.front())) && p(baseChar(s.after.front()));
}

bool atEnd(const CharPredicate& p, const InsertMode& s) {
  if (s.after.empty()) return false;
  const Graphemes rest = s.after.tail();
  if (rest.empty()) return false;
  return p(baseChar(s.after.front())) && !p(baseChar(rest.front()));
}

bool overChar(const CharPredicate& p, const InsertMode& s) {
  return !s.after.empty() && p(baseChar(s.after.front()));
}

bool beforeChar(const CharPredicate& p, const InsertMode& s) {
  if (s.after.empty()) return false;
  const Graphemes rest = s.after.tail();
  return !rest.empty() && p(baseChar(rest.front()));
}

bool afterChar(const CharPredicate& p, const InsertMode& s) {
  return !s.before.empty() && p(baseChar(s.before.front()));
}

// ---- modes ----

CommandMode enterCommandMode(const InsertMode& s) {
  // The cursor lands on the grapheme left of the insert cursor, or on the first grapheme when the
  // insert cursor was at the start.
  if (!s.before.empty()) return CMode{s.before.tail(), s.before.front(), s.after};
  if (!s.after.empty()) return CMode{Graphemes{}, s.after.front(), s.after.tail()};
  return CEmpty{};
}

CommandMode enterCommandModeRight(const InsertMode& s) { return restore<CommandMode>(s); }

InsertMode insertFromCommandMode(const CommandMode& s) { return save(s); }

InsertMode appendFromCommandMode(const CommandMode& s) {
  if (const CMode* c = s.cmode()) return {c->before.cons(c->cursor), c->after};
  return emptyIM;
}

CommandMode deleteChar(const CommandMode& s) {
  const CMode* c = s.cmode();
  if (!c) return s;
  // The cursor moves onto the next grapheme, or onto the previous one when the last grapheme was
  // deleted.
  if (!c->after.empty()) return CMode{c->before, c->after.front(), c->after.tail()};
  if (!c->before.empty()) return CMode{c->before.tail(), c->before.front(), Graphemes{}};
  return CEmpty{};
}

CommandMode replaceChar(char32_t ch, const CommandMode& s) {
  const CMode* c = s.cmode();
  if (!c) return s;
  Grapheme g = isCombiningChar(ch) ? addCombiner(c->cursor, ch) : baseGrapheme(ch);
  return CMode{c->before, std::move(g), c->after};
}

CommandMode pasteGraphemesBefore(const Graphemes& gs, const CommandMode& s) {
  if (gs.empty()) return s;
  return enterCommandMode(insertGraphemes(gs, insertFromCommandMode(s)));
}

CommandMode pasteGraphemesAfter(const Graphemes& gs, const CommandMode& s) {
  if (gs.empty()) return s;
  // Example: with the cursor on b in "abc", pasting "xy" after it gives "abxyc" with the cursor on
  // y.
  return enterCommandMode(insertGraphemes(gs, appendFromCommandMode(s)));
}

// ---- counts ----

std::int64_t detail::appendDigit(std::int64_t n, std::int64_t d) {
  // Once a count reaches kArgDigitLimit in either direction, it takes no more digits.
  if (n <= -kArgDigitLimit || n >= kArgDigitLimit) return n;
  std::int64_t out = n * 10;
  // A negative count takes the digit with its sign, so -1 then 2 gives -12; on overflow the count
  // is kept.
  const bool overflow = n < 0 ? __builtin_sub_overflow(out, d, &out) : __builtin_add_overflow(out, d, &out);
  return overflow ? n : out;
}

// ---- passwords ----

Password addPasswordChar(char32_t c, const Password& p) { return {p.passwordState.cons(c), p.passwordChar}; }

Password deletePasswordChar(const Password& p) {
  // The newest character is at the head of passwordState; deleting when none are left changes
  // nothing.
  if (p.passwordState.empty()) return p;
  return {p.passwordState.tail(), p.passwordChar};
}

}  // namespace quenlo
