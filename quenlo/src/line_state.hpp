#pragma once
// Graphemes (a base character with the non-spacing marks that follow it) and the
// immutable states of the line being edited. Each state splits the line at the
// cursor into two stacks of graphemes, the part before the cursor nearest first, so
// that work at the cursor touches only their tops and successive states share buffers.
#include <concepts>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "grapheme.hpp"
#include "grapheme_stack.hpp"
#include "platform/persistent_list.hpp"

namespace quenlo {
// The graphemes before the cursor (prompt included) and from the cursor on, in display order.
using LineChars = std::pair<Graphemes, Graphemes>;

// The insert-mode line; constructor IMode.
struct InsertMode {
  Graphemes before;  // nearest first
  Graphemes after;   // text order
  friend bool operator==(const InsertMode&, const InsertMode&) = default;
};
using IMode = InsertMode;
inline const InsertMode emptyIM{};

// The vi command-mode line: the cursor rests on a grapheme, or the line is empty.
struct CMode {
  Graphemes before;  // nearest first
  Grapheme cursor;
  Graphemes after;  // text order
};
struct CEmpty {};
using CommandModeVariant = std::variant<CMode, CEmpty>;
struct CommandMode : CommandModeVariant {
  using CommandModeVariant::CommandModeVariant;
  const CommandModeVariant& variant() const { return *this; }
  const CMode* cmode() const { return std::get_if<CMode>(this); }
};

// A count being typed in front of another state.
template <class S>
struct ArgMode {
  std::int64_t arg = 0;
  S argState;
};

struct Message {
  std::u32string messageText;
};

struct Password {
  platform::PList<char32_t> passwordState;  // newest first
  std::optional<char32_t> passwordChar;     // the mask shown per character, if any
};

// ---- graphemes ----

// Only non-spacing marks (Mn) combine; spacing and enclosing marks do not.
bool isCombiningChar(char32_t c);
Graphemes stringToGraphemes(std::u32string_view s);
std::u32string graphemesToString(const Graphemes& gs);
Grapheme baseGrapheme(char32_t c);

template <class F>
Grapheme modifyBaseChar(F&& f, Grapheme g) {
  g.gBaseChar = f(g.gBaseChar);
  return g;
}

namespace detail {
// Builds a list of the items in order.
Graphemes listFromVector(std::vector<Grapheme>&& items);
// reverse(xs) followed by tail, sharing tail.
template <class T>
platform::PList<T> reverseOnto(const platform::PList<T>& xs, platform::PList<T> tail) {
  for (const T& x : xs) tail = tail.cons(x);
  return tail;
}
template <class T>
platform::PList<T> reverse(const platform::PList<T>& xs) {
  return reverseOnto(xs, platform::PList<T>{});
}
inline Graphemes reverseOnto(const Graphemes& xs, const Graphemes& tail) { return Graphemes::reverseOnto(xs, tail); }
inline Graphemes reverse(const Graphemes& xs) { return xs.reversed(); }
// xs followed by ys, sharing both.
inline Graphemes append(const Graphemes& xs, const Graphemes& ys) { return Graphemes::concat(xs, ys); }
}  // namespace detail

template <class F>
Graphemes mapBaseChars(F&& f, const Graphemes& gs) {
  std::vector<Grapheme> out;
  for (const Grapheme& g : gs) out.push_back(modifyBaseChar(f, g));
  return detail::listFromVector(std::move(out));
}

// ---- the four classes, as overloads found by argument-dependent lookup ----
//
// LineState: beforeCursor(prompt, s), afterCursor(s)
// Result:    toResult(s)
// Save:      save(s), restoreAs(std::type_identity<S>, snapshot)  (call it as restore<S>(snapshot))
// Move:      goLeft(s), goRight(s), moveToStart(s), moveToEnd(s)

Graphemes beforeCursor(const Graphemes& prompt, const InsertMode& s);
Graphemes afterCursor(const InsertMode& s);
std::u32string toResult(const InsertMode& s);
inline InsertMode save(const InsertMode& s) { return s; }
inline InsertMode restoreAs(std::type_identity<InsertMode>, const InsertMode& s) { return s; }
InsertMode goLeft(const InsertMode& s);
InsertMode goRight(const InsertMode& s);
InsertMode moveToStart(const InsertMode& s);
InsertMode moveToEnd(const InsertMode& s);

Graphemes beforeCursor(const Graphemes& prompt, const CommandMode& s);
Graphemes afterCursor(const CommandMode& s);
std::u32string toResult(const CommandMode& s);
InsertMode save(const CommandMode& s);
CommandMode restoreAs(std::type_identity<CommandMode>, const InsertMode& s);
CommandMode goLeft(const CommandMode& s);
CommandMode goRight(const CommandMode& s);
CommandMode moveToStart(const CommandMode& s);
CommandMode moveToEnd(const CommandMode& s);

Graphemes beforeCursor(const Graphemes& prompt, const Message& s);
Graphemes afterCursor(const Message& s);

Graphemes beforeCursor(const Graphemes& prompt, const Password& s);
Graphemes afterCursor(const Password& s);
std::u32string toResult(const Password& s);

template <class S>
concept LineState = requires(const S& s, const Graphemes& prompt) {
  { beforeCursor(prompt, s) } -> std::convertible_to<Graphemes>;
  { afterCursor(s) } -> std::convertible_to<Graphemes>;
};

template <class S>
concept Result = LineState<S> && requires(const S& s) {
  { toResult(s) } -> std::convertible_to<std::u32string>;
};

template <class S>
concept Save = LineState<S> && requires(const S& s, const InsertMode& snapshot) {
  { save(s) } -> std::convertible_to<InsertMode>;
  { restoreAs(std::type_identity<S>{}, snapshot) } -> std::convertible_to<S>;
};

template <class S>
concept Move = requires(const S& s) {
  { goLeft(s) } -> std::convertible_to<S>;
  { goRight(s) } -> std::convertible_to<S>;
  { moveToStart(s) } -> std::convertible_to<S>;
  { moveToEnd(s) } -> std::convertible_to<S>;
};

template <Save S>
S restore(const InsertMode& snapshot) {
  return restoreAs(std::type_identity<S>{}, snapshot);
}

// ---- ArgMode ----

namespace detail {
Graphemes argPrefix(std::int64_t n);
}

template <LineState S>
Graphemes beforeCursor(const Graphemes&, const ArgMode<S>& s) {
  return beforeCursor(detail::argPrefix(s.arg), s.argState);
}
template <LineState S>
Graphemes afterCursor(const ArgMode<S>& s) {
  return afterCursor(s.argState);
}
template <Result S>
std::u32string toResult(const ArgMode<S>& s) {
  return toResult(s.argState);
}
template <Save S>
InsertMode save(const ArgMode<S>& s) {
  return save(s.argState);
}
template <Save S>
ArgMode<S> restoreAs(std::type_identity<ArgMode<S>>, const InsertMode& snapshot) {
  return ArgMode<S>{0, restore<S>(snapshot)};
}

// The count kept, the function applied to the inner state.
template <class S, class F>
auto mapArgState(F&& f, const ArgMode<S>& s) -> ArgMode<std::decay_t<std::invoke_result_t<F, const S&>>> {
  return {s.arg, f(s.argState)};
}
// The count kept, the inner state replaced.
template <class S, class T>
ArgMode<T> withArgState(T t, const ArgMode<S>& s) {
  return {s.arg, std::move(t)};
}

// ---- functions on any state ----

template <LineState S>
LineChars lineChars(const Graphemes& prompt, const S& s) {
  return {beforeCursor(prompt, s), afterCursor(s)};
}

// The whole line of the snapshot, in text order.
template <Save S>
Graphemes listSave(const S& s) {
  const InsertMode im = save(s);
  return detail::reverseOnto(im.before, im.after);
}

// The line holding gs, with the cursor at its end.
template <Save S>
S listRestore(const Graphemes& gs) {
  return restore<S>(InsertMode{detail::reverse(gs), Graphemes{}});
}

std::size_t lengthToEnd(const InsertMode& s);

// ---- printed forms ----

std::string show(const Grapheme& g);
std::string show(const Graphemes& gs);
std::string show(const InsertMode& s);
std::string show(const CommandMode& s);
std::string showsPrec(int prec, const InsertMode& s);
std::string showsPrec(int prec, const CommandMode& s);
std::ostream& operator<<(std::ostream& os, const Grapheme& g);
std::ostream& operator<<(std::ostream& os, const Graphemes& gs);
std::ostream& operator<<(std::ostream& os, const InsertMode& s);
std::ostream& operator<<(std::ostream& os, const CommandMode& s);

}  // namespace quenlo
