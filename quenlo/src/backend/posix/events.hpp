#pragma once
// One read of keys on a terminal: the raw modes, the key table, the window-change
// relay and the interrupt relay around the command loop, and the next-event action
// it is given.
#include <termios.h>

#include <functional>
#include <type_traits>
#include <vector>

#include "backend/posix/handles.hpp"
#include "backend/posix/key_decoding.hpp"
#include "backend/posix/signals.hpp"
#include "prefs.hpp"
#include "term.hpp"

namespace quenlo {

using NextEvent = std::function<Event()>;

// One burst of input as one KeyInput event; no events when stopFd turns readable
// before any input arrives. Once a burst has begun it is read whole.
std::vector<Event> readKeyBlock(platform::Handle& in, const KeyTrie& trie, int stopFd);

// The next event: one already queued, else whatever arrives first, keys included.
Event getEvent(platform::Handle& in, const KeyTrie& trie, EventQueue& queue);

namespace detail {
// Everything of one read inside the raw modes: the key table and the relays of the
// window-change signal, the interrupt key and a continuation after a stop to the queue.
class ReadSession {
 public:
  ReadSession(EventQueue& queue, const Handles& hs, const std::vector<KeySequence>& rendererKeys,
              const Prefs& prefs);
  NextEvent nextEvent();

 private:
  EventQueue& queue_;
  platform::Handle in_;
  KeyTrie trie_;
  WindowHandler window_;
};
// Puts the input's terminal attributes of now back should a signal end or stop the
// process while the guard lives; nothing when the input is no terminal.
std::optional<RestoreTerminalOnSignals> guardTerminal(const Handles& hs);
// Tells the guard the attributes of the read, for the time the raw modes are on.
class RawModeNote {
 public:
  RawModeNote(std::optional<RestoreTerminalOnSignals>& guard, const Handles& hs);
  ~RawModeNote();
  RawModeNote(const RawModeNote&) = delete;
  RawModeNote& operator=(const RawModeNote&) = delete;

 private:
  RestoreTerminalOnSignals* guard_ = nullptr;
};
}  // namespace detail

// Runs body with the terminal set up for reading keys, giving it the next-event
// action; everything is undone on every exit, window handler first, modes last.
template <class Body>
auto withPosixGetEvent(EventQueue& queue, const Handles& hs, const std::vector<KeySequence>& rendererKeys,
                       const Prefs& prefs, Body&& body) -> std::invoke_result_t<Body&, NextEvent> {
  std::optional<RestoreTerminalOnSignals> rescue = detail::guardTerminal(hs);
  return wrapTerminalOps(hs, [&]() -> std::invoke_result_t<Body&, NextEvent> {
    detail::RawModeNote raw(rescue, hs);
    detail::ReadSession session(queue, hs, rendererKeys, prefs);
    return body(session.nextEvent());
  });
}

// Runs action with the interrupt key raising Interrupt in the calling thread: at its
// next wait for input, or when the action ends. The previous handler is back after.
template <class F>
auto withSigIntHandler(F&& action) -> std::invoke_result_t<F&> {
  InterruptScope scope;
  if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
    action();
    if (scope.take()) throw Interrupt();
  } else {
    auto result = action();
    if (scope.take()) throw Interrupt();
    return result;
  }
}

// Throws Interrupt when the calling thread's interrupt scope has one waiting.
void throwIfInterrupted();
// The descriptor a wait of the calling thread should watch for the interrupt key, or -1.
int interruptFd();

}  // namespace quenlo
