#pragma once
// One read of keys on a terminal: the raw modes, the key table, the window-change and
// interrupt relays around the command loop, and the next-event action it is given.
#include <termios.h>

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "backend/posix/handles.hpp"
#include "backend/posix/key_decoding.hpp"
#include "backend/posix/signals.hpp"
#include "handle_input.hpp"
#include "prefs.hpp"
#include "term.hpp"
#include "worker/cancel.hpp"

namespace quenlo {

using NextEvent = std::function<Event()>;

// The keys of a terminal handle: a wait that also watches the wake-ups, and one
// burst of input as one KeyInput event. Once a burst has begun it is read whole.
class TerminalKeys final : public KeySource {
 public:
  TerminalKeys(platform::Handle in, const KeyTrie& trie) : in_(std::move(in)), trie_(trie) {}
  bool waitForInput(std::span<pollfd> wakes) override;
  void readBlock(std::vector<Event>& block) override;

 private:
  platform::Handle in_;
  const KeyTrie& trie_;
};

// The next event: one already queued, else whatever arrives first, keys included.
Event getEvent(platform::Handle& in, const KeyTrie& trie, EventQueue& queue);

// While it lives, the interrupt key (inside the interrupt wrapper) and a cancel of the
// input worker also wake fd: the one descriptor that the calling thread's wait watches
// beside its input.
class WakeRoute {
 public:
  explicit WakeRoute(int fd);
  ~WakeRoute();
  WakeRoute(const WakeRoute&) = delete;
  WakeRoute& operator=(const WakeRoute&) = delete;

 private:
  InterruptScope* scope_;
  detail::CancelToken* token_;
  int scopeBefore_ = -1;
  int tokenBefore_ = -1;
};

namespace detail {
// Everything of one read inside the raw modes: the key table, and the window-change
// signal, the interrupt key and a continuation after a stop noted beside the input.
class ReadSession {
 public:
  ReadSession(EventQueue& queue, const Handles& hs, KeyTrie trie);
  Event next();

 private:
  // Queues a window change and a redraw after a stop; throws a waiting interrupt.
  bool takeNotes();

  EventQueue& queue_;
  KeyTrie trie_;
  TerminalKeys keys_;
  WindowHandler window_;
  WakeRoute wakes_;
  TakeNotes takeNotes_;
};

// The input's terminal attributes, read once for the whole read; an IOError when the
// input is no terminal.
termios readAttributes(const Handles& hs);
// What a read of keys sets: no line-by-line input, no echo, a read waits for one byte.
termios rawAttributes(termios attributes);
// Sets the input's attributes; an IOError when the terminal refuses.
void writeAttributes(const Handles& hs, const termios& attributes);
}  // namespace detail

// Runs body with the terminal set up for reading keys, giving it the next-event
// action; everything is undone on every exit, window handler first, modes last. The
// attributes are read once, set once and put back once; the key table comes from the
// attributes read, before anything changes (kept from the read before when nothing it
// is made of changed).
template <class Body>
auto withPosixGetEvent(EventQueue& queue, const Handles& hs, KeyTrieCache& keyTries, const Prefs& prefs, Body&& body)
    -> std::invoke_result_t<Body&, NextEvent> {
  const termios saved = detail::readAttributes(hs);
  KeyTrie trie = keyTries.trieFor(saved, prefs);
  // Puts the attributes of now back should a signal end or stop the process meanwhile.
  RestoreTerminalOnSignals rescue(unsafeHandleToFD(ehIn(hs)), unsafeHandleToFD(ehOut(hs)), saved, queue.wakeFd());
  platform::Handle out = ehOut(hs);
  const termios raw = detail::rawAttributes(saved);
  return bracketSet(
      [&] { return saved; }, [&](const termios& t) { detail::writeAttributes(hs, t); }, raw,
      [&]() -> std::invoke_result_t<Body&, NextEvent> {
        rescue.setRaw(raw);
        struct Forget {
          RestoreTerminalOnSignals& rescue;
          ~Forget() { rescue.forgetRaw(); }
        } forget{rescue};
        return bracketSet([&] { return out.buffering(); }, [&](platform::BufferMode m) { out.setBuffering(m); },
                          platform::BufferMode::LineBuffering, [&] {
                            return withCodingMode(hs.hIn, [&] {
                              return withCodingMode(hs.hOut, [&] {
                                detail::ReadSession session(queue, hs, std::move(trie));
                                return body([&session] { return session.next(); });
                              });
                            });
                          });
      });
}

// The same with a trie built for this read alone.
template <class Body>
auto withPosixGetEvent(EventQueue& queue, const Handles& hs, const std::vector<KeySequence>& rendererKeys,
                       const Prefs& prefs, Body&& body) -> std::invoke_result_t<Body&, NextEvent> {
  KeyTrieCache keyTries(rendererKeys);
  return withPosixGetEvent(queue, hs, keyTries, prefs, std::forward<Body>(body));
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

}  // namespace quenlo
