/*
 * Implements the line-state operations declared with these types: converting text to grapheme
 * lists and back, and, for each editing state, drawing it around the cursor, the line it yields,
 * saving it to and restoring it from an insert-mode snapshot, and moving the cursor. Each
 * operation builds a new state by moving graphemes between the nearest-first part before the
 * cursor and the part after it, and leaves its argument as it was. stringToGraphemes also folds a
 * run that starts with ESC and ends with STX into a single grapheme. The show functions print
 * states in a constructor-application syntax.
 */
#include "line_state.hpp"

#include "platform/show.hpp"
#include "platform/unicode.hpp"

namespace quenlo {

namespace {

constexpr char32_t kSOH = 0x01;
constexpr char32_t kSTX = 0x02;
constexpr char32_t kESC = 0x1B;

// Returns the first index at or after i that holds no combining character, or s.size() if there is
// none.
std::size_t skipMarks(std::u32string_view s, std::size_t i) {
  while (i < s.size() && isCombiningChar(s[i])) ++i;
  return i;
}

// xs put onto the part before the cursor one by one (xs reversed, followed by onto).
// Unlike joining the two, this leaves that part one run of one buffer, which a redraw
// passes over without copying; onto the end of its buffer they go in place.
Graphemes pushEach(const Graphemes& xs, Graphemes onto) {
  if (onto.empty()) return detail::reverse(xs);  // shared as it is
  for (const Grapheme g : xs) onto = onto.cons(g);
  return onto;
}

// The cursor grapheme is the head of the list; the list is never empty here.
CommandMode cmodeFromHead(Graphemes before, const Graphemes& rest) {
  return CMode{std::move(before), rest.front(), rest.tail()};
}

}  // namespace

namespace detail {

Graphemes listFromVector(std::vector<Grapheme>&& items) { return Graphemes::fromVector(std::move(items)); }

// Each character of the decimal text becomes its own grapheme, so n = 3 gives the nine graphemes
// of "(arg: 3) ", and a negative count keeps its minus sign.
Graphemes argPrefix(std::int64_t n) {
  std::vector<Grapheme> out;
  for (char c : "(arg: " + std::to_string(n) + ") ") out.push_back(baseGrapheme(static_cast<char32_t>(c)));
  return listFromVector(std::move(out));
}

}  // namespace detail

bool isCombiningChar(char32_t c) { return platform::isNonSpacingMark(c); }

Grapheme baseGrapheme(char32_t c) { return Grapheme{c, {}}; }

// Each base character takes the combining marks after it. For U"\x1B[1m\x02x", the ESC at 0 finds
// the STX at 4 and becomes one grapheme carrying "[1m", the STX is dropped, and scanning resumes
// with 'x'. The count of graphemes never exceeds s.size().
Graphemes stringToGraphemes(std::u32string_view s) {
  Graphemes::Builder out(s.size());
  // Where the next STX stands; remembered so that many ESCs do not rescan the text.
  std::size_t stx = 0;
  bool stxKnown = false;
  // Marks at the very start have no base character, so they are dropped.
  std::size_t i = skipMarks(s, 0);
  while (i < s.size()) {
    const char32_t c = s[i];
    if (c == kSOH) {
      // SOH is dropped along with any marks that follow it.
      i = skipMarks(s, i + 1);
      continue;
    }
    if (c == kESC) {
      // The search runs again only if none has run yet or the remembered STX is already behind i.
      // A failed search stays npos, so text without any STX is scanned once, however many ESCs it
      // holds.
      if (!stxKnown || (stx != std::u32string_view::npos && stx <= i)) {
        stx = s.find(kSTX, i + 1);
        stxKnown = true;
      }
      if (stx != std::u32string_view::npos) {
        out.pushChar(kESC);
        out.markLast(s.substr(i + 1, stx - i - 1));
        i = skipMarks(s, stx + 1);
        continue;
      }
    }
    // An ESC with no STX after it reaches this point and is kept as an ordinary character.
    const std::size_t end = skipMarks(s, i + 1);
    out.pushChar(c);
    out.markLast(s.substr(i + 1, end - i - 1));
    i = end;
  }
  return std::move(out).done();
}

// SOH, STX and leading marks were dropped when the graphemes were made, so they do not come back;
// an escape grapheme returns as ESC followed by its text, without the STX.
std::u32string graphemesToString(const Graphemes& gs) {
  std::u32string out;
  // This is only a lower bound: one code point for each grapheme.
  out.reserve(gs.size());
  for (const Grapheme g : gs) {
    out += g.gBaseChar;
    out += g.combiningChars;
  }
  return out;
}

// ---- InsertMode ----

Graphemes beforeCursor(const Graphemes& prompt, const InsertMode& s) {
  // The nearest-first part is reversed into text order and placed after the prompt.
  return detail::append(prompt, detail::reverse(s.before));
}

Graphemes afterCursor(const InsertMode& s) { return s.after; }

std::u32string toResult(const InsertMode& s) { return graphemesToString(listSave(s)); }

InsertMode goLeft(const InsertMode& s) {
  if (s.before.empty()) return s;
  return {s.before.tail(), s.after.cons(s.before.front())};
}

InsertMode goRight(const InsertMode& s) {
  if (s.after.empty()) return s;
  return {s.before.cons(s.after.front()), s.after.tail()};
}

// Reversing the before part onto the after part gives the whole line in text order, all of it
// after the cursor.
InsertMode moveToStart(const InsertMode& s) { return {Graphemes{}, detail::reverseOnto(s.before, s.after)}; }

// Pushing the after part onto the before part gives the whole line nearest first, which leaves the
// cursor at the end.
InsertMode moveToEnd(const InsertMode& s) { return {pushEach(s.after, s.before), Graphemes{}}; }

std::size_t lengthToEnd(const InsertMode& s) { return s.after.size(); }

// ---- CommandMode ----

Graphemes beforeCursor(const Graphemes& prompt, const CommandMode& s) {
  if (const CMode* c = s.cmode()) return detail::append(prompt, detail::reverse(c->before));
  return prompt;
}

Graphemes afterCursor(const CommandMode& s) {
  // The grapheme under the cursor is drawn as the first thing after it.
  if (const CMode* c = s.cmode()) return c->after.cons(c->cursor);
  return {};
}

std::u32string toResult(const CommandMode& s) { return graphemesToString(listSave(s)); }

InsertMode save(const CommandMode& s) {
  // The cursor grapheme goes to the front of the after part, so the insert cursor lands just
  // before it.
  if (const CMode* c = s.cmode()) return {c->before, c->after.cons(c->cursor)};
  return emptyIM;
}

CommandMode restoreAs(std::type_identity<CommandMode>, const InsertMode& s) {
  if (!s.after.empty()) return cmodeFromHead(s.before, s.after);
  // When the snapshot's cursor is at the end of the line, the command cursor rests on the last
  // grapheme: "ab|" restores as before [a], cursor b.
  if (!s.before.empty()) return CMode{s.before.tail(), s.before.front(), Graphemes{}};
  return CEmpty{};
}

CommandMode goLeft(const CommandMode& s) {
  const CMode* c = s.cmode();
  if (!c || c->before.empty()) return s;
  return CMode{c->before.tail(), c->before.front(), c->after.cons(c->cursor)};
}

CommandMode goRight(const CommandMode& s) {
  const CMode* c = s.cmode();
  if (!c || c->after.empty()) return s;
  return CMode{c->before.cons(c->cursor), c->after.front(), c->after.tail()};
}

CommandMode moveToStart(const CommandMode& s) {
  const CMode* c = s.cmode();
  if (!c) return s;
  return cmodeFromHead(Graphemes{}, detail::reverseOnto(c->before, c->after.cons(c->cursor)));
}

CommandMode moveToEnd(const CommandMode& s) {
  const CMode* c = s.cmode();
  if (!c) return s;
  // For "abc" with the cursor on a, this gives [c,b,a]; c becomes the cursor and [b,a] the part
  // before it.
  const Graphemes fromEnd = pushEach(c->after, c->before.cons(c->cursor));
  return CMode{fromEnd.tail(), fromEnd.front(), Graphemes{}};
}

// ---- Message and Password ----

Graphemes beforeCursor(const Graphemes&, const Message& s) { return stringToGraphemes(s.messageText); }
Graphemes afterCursor(const Message&) { return {}; }

Graphemes beforeCursor(const Graphemes& prompt, const Password& s) {
  // Without a mask character nothing of the password is shown, and the prompt stands alone.
  if (!s.passwordChar || s.passwordState.empty()) return prompt;
  const std::u32string masks(s.passwordState.size(), *s.passwordChar);
  return detail::append(prompt, stringToGraphemes(masks));
}

Graphemes afterCursor(const Password&) { return {}; }

std::u32string toResult(const Password& s) {
  std::u32string out;
  for (char32_t c : s.passwordState) out += c;
  // The state is newest first, so typing a, b, c stores [c,b,a]; reversing yields "abc".
  return std::u32string(out.rbegin(), out.rend());
}

// ---- printed forms ----

namespace {

void appendGrapheme(std::string& out, const Grapheme& g) {
  std::u32string text(1, g.gBaseChar);
  text += g.combiningChars.view();
  // The base character and its marks print together as a single literal.
  platform::appendStringLiteral(out, text);
}

void appendGraphemes(std::string& out, const Graphemes& gs) {
  out += '[';
  bool first = true;
  for (const Grapheme& g : gs) {
    if (!first) out += ',';
    first = false;
    appendGrapheme(out, g);
  }
  out += ']';
}

}  // namespace

std::string show(const Grapheme& g) {
  std::string out;
  appendGrapheme(out, g);
  return out;
}

std::string show(const Graphemes& gs) {
  std::string out;
  appendGraphemes(out, gs);
  return out;
}

std::string showsPrec(int prec, const InsertMode& s) {
  std::string out = "IMode ";
  appendGraphemes(out, s.before);
  out += ' ';
  appendGraphemes(out, s.after);
  // Parentheses are added at argument precedence (11), as for a constructor application.
  return platform::showParen(prec >= 11, std::move(out));
}

std::string showsPrec(int prec, const CommandMode& s) {
  const CMode* c = s.cmode();
  // CEmpty has no arguments, so it is never parenthesised.
  if (!c) return "CEmpty";
  std::string out = "CMode ";
  appendGraphemes(out, c->before);
  out += ' ';
  appendGrapheme(out, c->cursor);
  out += ' ';
  appendGraphemes(out, c->after);
  return platform::showParen(prec >= 11, std::move(out));
}

std::string show(const InsertMode& s) { return showsPrec(0, s); }
std::string show(const CommandMode& s) { return showsPrec(0, s); }

std::ostream& operator<<(std::ostream& os, const Grapheme& g) { return os << show(g); }
std::ostream& operator<<(std::ostream& os, const Graphemes& gs) { return os << show(gs); }
std::ostream& operator<<(std::ostream& os, const InsertMode& s) { return os << show(s); }
std::ostream& operator<<(std::ostream& os, const CommandMode& s) { return os << show(s); }

}  // namespace quenlo
