#pragma once
// Counts typed in command mode: digit keys that start, extend or replace the count
// carried by an ArgMode line.
#include <cstdint>
#include <string_view>

#include "command.hpp"
#include "edit_primitives.hpp"
#include "line_state.hpp"

namespace quenlo::vi {

inline constexpr std::u32string_view firstDigits = U"123456789";
inline constexpr std::u32string_view anyDigits = U"0123456789";

// One binding per digit character, consumed, showing f(digit value, state).
template <class S, class F>
auto foreachDigit(F f, std::u32string_view digits) {
  using T = std::decay_t<std::invoke_result_t<F&, std::int64_t, const S&>>;
  std::vector<KeyCommand<S, T>> maps;
  for (char32_t d : digits) {
    const std::int64_t value = static_cast<std::int64_t>(d - U'0');
    maps.push_back(useKey(simpleChar(d), change<S>([f, value](const S& s) { return f(value, s); })));
  }
  return choiceCmd(std::move(maps));
}

// The count 1 around the line; nothing is shown.
inline CmdM<ArgMode<CommandMode>> noArg(const CommandMode& s) { return pureCmd(startArg(1, s)); }

// A first digit after an operator replaces the count it already had.
template <class S>
ArgMode<S> restartArg(std::int64_t n, const ArgMode<S>& am) {
  return ArgMode<S>{n, am.argState};
}

template <class S>
ArgMode<S> addDigit(std::int64_t d, const ArgMode<S>& am) {
  return addNum(d, am);
}

namespace detail {
// Further digits of a count; the first other key ends it and is read again.
template <class S>
CmdM<ArgMode<S>> moreDigits(const ArgMode<S>& am) {
  const Command<ArgMode<S>, ArgMode<S>> again = moreDigits<S>;
  const Command<ArgMode<S>, ArgMode<S>> done = [](const ArgMode<S>& s) { return pureCmd(s); };
  return keyCommand(choiceCmd<Command<ArgMode<S>, ArgMode<S>>>({
      followedBy(foreachDigit<ArgMode<S>>(addDigit<S>, anyDigits), again),
      withoutConsuming(done),
  }))(am);
}
}  // namespace detail

// A count typed after an operator key; binds only the digits 1 to 9, so without one
// the operator's map reads the key with the count unchanged.
template <class S>
KeyCommand<ArgMode<S>, ArgMode<S>> reinputArg() {
  return followedBy(foreachDigit<ArgMode<S>>(restartArg<S>, firstDigits), detail::moreDigits<S>);
}

}  // namespace quenlo::vi
