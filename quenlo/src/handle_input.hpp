#pragma once
// Small operations on handles from which back ends build their terminal modes and
// plain reading: a setting changed for one action, binary mode for one action, and
// reads that give nothing at the end of the input.
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/handle.hpp"
#include "platform/io_error.hpp"

namespace quenlo {

// Sets a value for the duration of action and restores the old one on every exit,
// also when setting the new value fails. Should the restore itself fail while an
// exception is passing, the restore's failure is the one raised.
template <class Get, class Set, class V, class Action>
auto bracketSet(Get&& get, Set&& set, V value, Action&& action) {
  const auto old = get();
  using R = std::invoke_result_t<Action&>;
  if constexpr (std::is_void_v<R>) {
    try {
      set(std::move(value));
      action();
    } catch (...) {
      set(old);
      throw;
    }
    set(old);
  } else {
    std::optional<R> result;
    try {
      set(std::move(value));
      result.emplace(action());
    } catch (...) {
      set(old);
      throw;
    }
    set(old);
    return std::move(*result);
  }
}

// Runs action with h in binary mode; a text coding it had is set back afterwards.
template <class Action>
auto hWithBinaryMode(platform::Handle& h, Action&& action) {
  using Coding = std::optional<platform::TextEncoding>;
  const auto setCoding = [&h](const Coding& coding) {
    if (coding) {
      h.setEncoding(coding);
    } else {
      h.setBinaryMode(true);
    }
  };
  return bracketSet([&h] { return h.encoding(); }, setCoding, Coding(), std::forward<Action>(action));
}

// The action's result, or x when it fails at the end of the input.
template <class T, class Action>
T returnOnEOF(T x, Action&& action) {
  try {
    return action();
  } catch (const platform::IOError& e) {
    if (!e.isEOF()) throw;
    return x;
  }
}

// Nothing at the end of the input (f is not called then); otherwise what f(h) gives.
template <class F>
auto guardedEOF(F&& f, platform::Handle& h) -> std::optional<std::decay_t<std::invoke_result_t<F&, platform::Handle&>>> {
  if (h.isEOF()) return std::nullopt;
  return f(h);
}

// One line without its line feed: raw bytes, or, on an unbuffered handle, the line
// read through the handle's text layer with every character kept whole (UTF-8).
std::optional<std::string> hGetLocaleLine(platform::Handle& h);

// One character as a byte; a character above U+00FF is an out-of-range error.
std::optional<std::uint8_t> hGetByte(platform::Handle& h);

// Consumes one line feed when it is already waiting; nothing else.
void hMaybeReadNewline(platform::Handle& h);

}  // namespace quenlo
