/*
 * Reads keys on a terminal. TerminalKeys waits on the input and the wake-ups, then lexes a burst
 * into one KeyInput. WakeRoute points the interrupt scope and the cancel token at a wake
 * descriptor for its lifetime. ReadSession joins these to keyEventLoop, and takeNotes turns signal
 * notes into queued events.
 */
#include "backend/posix/events.hpp"

#include <unistd.h>

#include <cerrno>

#include "platform/io_error.hpp"

namespace quenlo {

bool TerminalKeys::waitForInput(std::span<pollfd> wakes) {
  // Any other result of the wait, such as a wake, gives false.
  return in_.waitForInputOrWake(wakes) == platform::InputWait::Ready;
}

void TerminalKeys::readBlock(std::vector<Event>& block) {
  block.emplace_back(KeyInput{lexKeys(trie_, getBlockOfChars(in_))});
}

Event getEvent(platform::Handle& in, const KeyTrie& trie, EventQueue& queue) {
  TerminalKeys keys(in, trie);
  return keyEventLoop(keys, queue);
}

void throwIfInterrupted() {
  InterruptScope* scope = InterruptScope::current();
  if (scope && scope->take()) throw Interrupt();
}

WakeRoute::WakeRoute(int fd) : scope_(InterruptScope::current()), token_(detail::CancelToken::current()) {
  // wakeOn returns the descriptor it replaces; the destructor puts it back.
  if (scope_) scopeBefore_ = scope_->wakeOn(fd);
  if (token_) tokenBefore_ = token_->wakeOn(fd);
}

WakeRoute::~WakeRoute() {
  if (scope_) scope_->wakeOn(scopeBefore_);
  if (token_) token_->wakeOn(tokenBefore_);
}

namespace detail {

termios readAttributes(const Handles& hs) {
  termios t{};
  if (::tcgetattr(unsafeHandleToFD(ehIn(hs)), &t) == -1) {
    throw platform::IOError::fromErrno(errno, "getTerminalAttributes");
  }
  return t;
}

termios rawAttributes(termios t) {
  // Only ICANON and ECHO are cleared; ISIG stays, so the interrupt key still raises a signal.
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

void writeAttributes(const Handles& hs, const termios& t) {
  const int fd = unsafeHandleToFD(ehIn(hs));
  int rc;
  // tcsetattr is retried when a signal interrupts it; any other failure throws.
  while ((rc = ::tcsetattr(fd, TCSANOW, &t)) == -1 && errno == EINTR) {
  }
  if (rc == -1) throw platform::IOError::fromErrno(errno, "setTerminalAttributes", std::nullopt, ehIn(hs).name());
}

// trie_ is declared before keys_, which keeps a reference to it, so it is moved in first.
ReadSession::ReadSession(EventQueue& queue, const Handles& hs, KeyTrie trie)
    : queue_(queue),
      trie_(std::move(trie)),
      keys_(ehIn(hs), trie_),
      window_(queue.wakeFd()),
      wakes_(queue.wakeFd()),
      takeNotes_([this] { return takeNotes(); }) {}

Event ReadSession::next() { return keyEventLoop(keys_, queue_, takeNotes_); }

// After a stop the terminal was set up again by the signal handler; an external print
// of nothing makes the command loop draw the line afresh where the cursor now is.
bool ReadSession::takeNotes() {
  // A waiting interrupt throws before any note is queued.
  throwIfInterrupted();
  bool queued = false;
  if (WindowHandler::take()) {
    queue_.post(WindowResize{});
    queued = true;
  }
  if (RestoreTerminalOnSignals::takeContinued()) {
    queue_.post(ExternalPrint{""});
    queued = true;
  }
  // True tells the loop that events were posted.
  return queued;
}

}  // namespace detail

}  // namespace quenlo
