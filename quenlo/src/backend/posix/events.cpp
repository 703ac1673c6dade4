#include "backend/posix/events.hpp"

#include <unistd.h>

#include <cerrno>

#include "platform/io_error.hpp"

namespace quenlo {

bool TerminalKeys::waitForInput(std::span<pollfd> wakes) {
  return in_.waitForInputOrWake(wakes) == platform::InputWait::Ready;
}

std::vector<Event> TerminalKeys::readBlock() {
  std::vector<Event> events;
  events.emplace_back(KeyInput{lexKeys(trie_, getBlockOfChars(in_))});
  return events;
}

Event getEvent(platform::Handle& in, const KeyTrie& trie, EventQueue& queue) {
  TerminalKeys keys(in, trie);
  return keyEventLoop(keys, queue);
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

// What the wait watches beside the input. A window change queues a resize. The
// interrupt key wakes the waiting command loop; next() turns the wake into Interrupt
// while the interrupt is still pending. After a stop the terminal was set up again by
// the signal handler; an external print of nothing makes the command loop draw the
// line afresh where the cursor now is.
std::vector<Watch> watchesOf(EventQueue& queue) {
  std::vector<Watch> watches;
  watches.push_back({WindowHandler::fd(), [&queue] {
                       if (WindowHandler::take()) queue.post(WindowResize{});
                     }});
  watches.push_back({RestoreTerminalOnSignals::continuedFd(), [&queue] {
                       if (RestoreTerminalOnSignals::takeContinued()) queue.post(ExternalPrint{""});
                     }});
  InterruptScope* scope = InterruptScope::current();
  if (!scope) return watches;
  watches.push_back({scope->fd(), [scope, &queue] {
                       if (scope->collect()) queue.post(ErrorEvent{std::make_exception_ptr(InterruptWake())});
                     }});
  return watches;
}
}  // namespace

termios readAttributes(const Handles& hs) {
  termios t{};
  if (::tcgetattr(unsafeHandleToFD(ehIn(hs)), &t) == -1) {
    throw platform::IOError::fromErrno(errno, "getTerminalAttributes");
  }
  return t;
}

termios rawAttributes(termios t) {
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

void writeAttributes(const Handles& hs, const termios& t) {
  const int fd = unsafeHandleToFD(ehIn(hs));
  int rc;
  while ((rc = ::tcsetattr(fd, TCSANOW, &t)) == -1 && errno == EINTR) {
  }
  if (rc == -1) throw platform::IOError::fromErrno(errno, "setTerminalAttributes", std::nullopt, ehIn(hs).name());
}

ReadSession::ReadSession(EventQueue& queue, const Handles& hs, KeyTrie trie)
    : queue_(queue), trie_(std::move(trie)), keys_(ehIn(hs), trie_), watches_(watchesOf(queue)) {}

Event ReadSession::next() {
  for (;;) {
    Event e = keyEventLoop(keys_, queue_, watches_);
    if (!isInterruptWake(e)) return e;
    // A wake whose interrupt was taken already (by the end of an earlier wrapper) is stale.
    InterruptScope* scope = InterruptScope::current();
    if (scope && scope->take()) return Event(ErrorEvent{std::make_exception_ptr(Interrupt())});
  }
}

}  // namespace detail

}  // namespace quenlo
