#pragma once
// Pure edits of one line state: typing, deleting, motions over runs of graphemes,
// the switches between insert and command mode, counts, and password characters.
// Every operation returns a new state that shares the untouched parts of its argument.
#include <cstdint>
#include <functional>

#include "line_state.hpp"

namespace quenlo {

using CharPredicate = std::function<bool(char32_t)>;
using InsertModePredicate = std::function<bool(const InsertMode&)>;

// ---- insert mode ----

InsertMode insertChar(char32_t c, const InsertMode& s);
InsertMode insertString(std::u32string_view text, const InsertMode& s);
InsertMode insertGraphemes(const Graphemes& gs, const InsertMode& s);
InsertMode deleteNext(const InsertMode& s);
InsertMode deletePrev(const InsertMode& s);
InsertMode transposeChars(const InsertMode& s);
InsertMode replaceCharIM(char32_t c, const InsertMode& s);

InsertMode skipLeft(const CharPredicate& p, const InsertMode& s);
InsertMode skipRight(const CharPredicate& p, const InsertMode& s);
InsertMode goLeftUntil(const InsertModePredicate& q, const InsertMode& s);
InsertMode goRightUntil(const InsertModePredicate& q, const InsertMode& s);

bool atStart(const CharPredicate& p, const InsertMode& s);
bool atEnd(const CharPredicate& p, const InsertMode& s);
bool overChar(const CharPredicate& p, const InsertMode& s);
bool beforeChar(const CharPredicate& p, const InsertMode& s);
bool afterChar(const CharPredicate& p, const InsertMode& s);
inline char32_t baseChar(const Grapheme& g) { return g.gBaseChar; }

// ---- between the modes, and command-mode edits ----

CommandMode enterCommandMode(const InsertMode& s);
CommandMode enterCommandModeRight(const InsertMode& s);
InsertMode insertFromCommandMode(const CommandMode& s);
InsertMode appendFromCommandMode(const CommandMode& s);

template <class F>
CommandMode withCommandMode(F&& f, const CommandMode& s) {
  return enterCommandModeRight(f(insertFromCommandMode(s)));
}

CommandMode deleteChar(const CommandMode& s);
CommandMode replaceChar(char32_t c, const CommandMode& s);
CommandMode pasteGraphemesBefore(const Graphemes& gs, const CommandMode& s);
CommandMode pasteGraphemesAfter(const Graphemes& gs, const CommandMode& s);

// ---- counts ----

template <class S>
ArgMode<S> startArg(std::int64_t n, S s) {
  return ArgMode<S>{n, std::move(s)};
}

// Largest magnitude a count grows from; beyond it further digits are ignored.
inline constexpr std::int64_t kArgDigitLimit = 1000;

namespace detail {
std::int64_t appendDigit(std::int64_t n, std::int64_t d);
}

// Appends a digit to the count. A negative count grows in magnitude like a positive
// one (-1 then 2 gives -12) and stops at the same limit.
template <class S>
ArgMode<S> addNum(std::int64_t d, ArgMode<S> am) {
  am.arg = detail::appendDigit(am.arg, d);
  return am;
}

// f applied n times, and at least once.
template <class F, class T>
T repeatN(std::int64_t n, F&& f, T x) {
  if (n < 1) n = 1;
  for (std::int64_t i = 0; i < n; ++i) x = f(std::move(x));
  return x;
}

template <class S, class F>
S applyArg(F&& f, const ArgMode<S>& am) {
  return repeatN(am.arg, f, am.argState);
}

template <class F>
CommandMode applyCmdArg(F&& f, const ArgMode<CommandMode>& am) {
  return withCommandMode([&](InsertMode im) { return repeatN(am.arg, f, std::move(im)); }, am.argState);
}

// ---- passwords ----

Password addPasswordChar(char32_t c, const Password& p);
Password deletePasswordChar(const Password& p);

}  // namespace quenlo
