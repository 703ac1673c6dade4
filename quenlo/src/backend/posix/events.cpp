#include "backend/posix/events.hpp"

#include <unistd.h>

namespace quenlo {

std::vector<Event> readKeyBlock(platform::Handle& in, const KeyTrie& trie, int stopFd) {
  if (in.waitForInputOrWake(stopFd) == platform::InputWait::Woken) return {};
  std::vector<Event> events;
  events.emplace_back(KeyInput{lexKeys(trie, getBlockOfChars(in))});
  return events;
}

Event getEvent(platform::Handle& in, const KeyTrie& trie, EventQueue& queue) {
  return keyEventLoop([&](int stopFd) { return readKeyBlock(in, trie, stopFd); }, queue);
}

void throwIfInterrupted() {
  InterruptScope* scope = InterruptScope::current();
  if (scope && scope->take()) throw Interrupt();
}

int interruptFd() {
  InterruptScope* scope = InterruptScope::current();
  return scope ? scope->fd() : -1;
}

namespace detail {

namespace {
// Queued when the interrupt key is pressed during a read; never raised.
struct InterruptWake {};

bool isInterruptWake(const Event& e) {
  const auto* err = std::get_if<ErrorEvent>(&e);
  if (!err) return false;
  try {
    std::rethrow_exception(err->error);
  } catch (const InterruptWake&) {
    return true;
  } catch (...) {
    return false;
  }
}
// The interrupt key wakes the waiting command loop; nextEvent turns the wake into
// Interrupt while the interrupt is still pending. After a stop the terminal was set up
// again by the signal handler; an external print of nothing makes the command loop draw
// the line afresh where the cursor now is.
FdWatcher::Watches relayedWatches(EventQueue& queue) {
  FdWatcher::Watches watches;
  watches.emplace_back(RestoreTerminalOnSignals::continuedFd(), [&queue] {
    if (RestoreTerminalOnSignals::takeContinued()) queue.post(ExternalPrint{""});
  });
  InterruptScope* scope = InterruptScope::current();
  if (!scope) return watches;
  watches.emplace_back(scope->fd(), [scope, &queue] {
    if (scope->collect()) queue.post(ErrorEvent{std::make_exception_ptr(InterruptWake())});
  });
  return watches;
}
}  // namespace

std::optional<RestoreTerminalOnSignals> guardTerminal(const Handles& hs) {
  int fd = unsafeHandleToFD(ehIn(hs));
  termios t{};
  if (::tcgetattr(fd, &t) == -1) return std::nullopt;
  return std::optional<RestoreTerminalOnSignals>(std::in_place, fd, unsafeHandleToFD(ehOut(hs)), t);
}

RawModeNote::RawModeNote(std::optional<RestoreTerminalOnSignals>& guard, const Handles& hs) {
  termios t{};
  if (!guard || ::tcgetattr(unsafeHandleToFD(ehIn(hs)), &t) == -1) return;
  guard_ = &*guard;
  guard_->setRaw(t);
}

RawModeNote::~RawModeNote() {
  if (guard_) guard_->forgetRaw();
}

ReadSession::ReadSession(EventQueue& queue, const Handles& hs, const std::vector<KeySequence>& rendererKeys,
                         const Prefs& prefs)
    : queue_(queue),
      in_(ehIn(hs)),
      trie_(getKeySequences(in_, rendererKeys, prefs)),
      window_([&queue] { queue.post(WindowResize{}); }, relayedWatches(queue)) {}

NextEvent ReadSession::nextEvent() {
  return [this] {
    for (;;) {
      Event e = getEvent(in_, trie_, queue_);
      if (!isInterruptWake(e)) return e;
      // A wake whose interrupt was taken already (by the end of an earlier wrapper) is stale.
      InterruptScope* scope = InterruptScope::current();
      if (scope && scope->take()) return Event(ErrorEvent{std::make_exception_ptr(Interrupt())});
    }
  };
}

}  // namespace detail

}  // namespace quenlo
