#include "backend/posix/signals.hpp"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <system_error>
#include <thread>

#include "platform/event_queue.hpp"

namespace quenlo {

namespace detail {

struct sigaction installHandler(int sig, void (*handler)(int)) {
  struct sigaction act{};
  act.sa_handler = handler;
  sigemptyset(&act.sa_mask);
  act.sa_flags = SA_RESTART;
  struct sigaction previous{};
  if (::sigaction(sig, &act, &previous) == -1) throw std::system_error(errno, std::generic_category(), "sigaction");
  return previous;
}

void restoreHandler(int sig, const struct sigaction& previous) { ::sigaction(sig, &previous, nullptr); }

}  // namespace detail

namespace {

std::atomic<bool> windowChanged{false};
std::atomic<int> windowWake{-1};
void onWindowChange(int) {
  windowChanged.store(true);
  platform::WakeFd::wake(windowWake.load());
}

// The scope that gets the interrupt key, and how many of its handlers are running: a
// scope that ends, or stops waiting, waits for those, so that none notes on a scope
// that is gone or wakes a descriptor given up.
std::atomic<InterruptScope*> interruptTarget{nullptr};
std::atomic<int> interruptRelays{0};
thread_local InterruptScope* innermostScope = nullptr;

void awaitRelays() {
  while (interruptRelays.load() != 0) std::this_thread::yield();
}

// ---- the terminal given back on the signals that end or stop the process ----

// The signals handled while a read holds the terminal; SIGCONT last.
constexpr int kTerminalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT};
constexpr std::size_t kSignalCount = std::size(kTerminalSignals);

int signalIndex(int sig) {
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (kTerminalSignals[i] == sig) return static_cast<int>(i);
  }
  return -1;
}

// Everything the handlers read, prepared before they are installed.
struct TerminalRescue {
  std::atomic<bool> held{false};   // a guard owns the fields below
  std::atomic<bool> armed{false};  // the handlers may act on them
  int inFd = -1;
  int outFd = -1;
  termios saved{};
  std::atomic<bool> rawKnown{false};
  termios raw{};
  struct sigaction previous[kSignalCount] = {};
  bool installed[kSignalCount] = {};  // false: previous was put back at once
  // False while a guard takes the signal over and previous is not yet known.
  std::atomic<bool> previousKnown[kSignalCount] = {true, true, true, true, true, true};
  std::atomic<unsigned> continues{0};  // SIGCONTs handled
};
TerminalRescue rescue;

std::atomic<std::int64_t> cursorRowsAbove{0};
std::atomic<std::int64_t> cursorRowsBelow{0};

std::atomic<bool> continued{false};
std::atomic<int> continuedWake{-1};

// Resets (and set-ups) written by the handlers; a slot is read only while `ready`.
struct ResetSlot {
  std::atomic<bool> used{false};
  std::atomic<bool> ready{false};
  int fd = -1;
  char reset[64] = {};
  std::size_t resetSize = 0;
  char setUp[64] = {};
  std::size_t setUpSize = 0;
};
ResetSlot resets[4];

void writeAll(int fd, const char* bytes, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    bytes += w;
    n -= static_cast<std::size_t>(w);
  }
}

// n line feeds, after a carriage return when asked.
void writeLineFeeds(int fd, bool carriageReturn, std::int64_t n) {
  char buf[64];
  std::size_t used = 0;
  if (carriageReturn) buf[used++] = '\r';
  for (; n > 0; --n) {
    buf[used++] = '\n';
    if (used == sizeof buf) {
      writeAll(fd, buf, used);
      used = 0;
    }
  }
  writeAll(fd, buf, used);
}

// Resets, the attributes from before the read, and the cursor below the line.
void leaveTerminal() {
  for (ResetSlot& r : resets) {
    if (r.ready.load()) writeAll(r.fd, r.reset, r.resetSize);
  }
  ::tcsetattr(rescue.inFd, TCSANOW, &rescue.saved);
  writeLineFeeds(rescue.outFd, true, cursorRowsBelow.load() + 1);
}

// The read's attributes and set-ups again, and the rows above the cursor made anew
// below whatever was printed meanwhile, so that the line can be drawn there again.
void enterTerminalAgain() {
  if (!rescue.armed.load() || !rescue.rawKnown.load()) return;
  ::tcsetattr(rescue.inFd, TCSANOW, &rescue.raw);
  for (ResetSlot& r : resets) {
    if (r.ready.load()) writeAll(r.fd, r.setUp, r.setUpSize);
  }
  writeLineFeeds(rescue.outFd, false, cursorRowsAbove.load());
  continued.store(true);
  platform::WakeFd::wake(continuedWake.load());
}

void callPrevious(const struct sigaction& previous, int sig, siginfo_t* info, void* context) {
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction) previous.sa_sigaction(sig, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler) {
    previous.sa_handler(sig);
  }
}

bool isDefault(const struct sigaction& a) { return !(a.sa_flags & SA_SIGINFO) && a.sa_handler == SIG_DFL; }

void onTerminalSignal(int sig, siginfo_t* info, void* context);

struct sigaction terminalAction() {
  struct sigaction act{};
  act.sa_sigaction = onTerminalSignal;
  sigemptyset(&act.sa_mask);
  act.sa_flags = SA_SIGINFO | SA_RESTART;
  return act;
}

// Ends or stops the process by the signal's default action, from inside its handler.
void takeDefaultAction(int sig) {
  struct sigaction dfl{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  sigset_t only, old;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &only, &old);
  ::raise(sig);  // a stop happens here; an end never returns
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (rescue.armed.load()) {
    struct sigaction ours = terminalAction();
    ::sigaction(sig, &ours, nullptr);
  }
}

void onTerminalSignal(int sig, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  const int i = signalIndex(sig);
  if (i < 0) return;
  // Taken over just now on another thread, which learns the previous handler in a moment.
  while (!rescue.previousKnown[i].load()) {
  }
  const struct sigaction& previous = rescue.previous[i];
  if (!rescue.installed[i]) {
    // An ignored or relayed signal met our handler before it was put back.
    callPrevious(previous, sig, info, context);
  } else if (sig == SIGCONT) {
    rescue.continues.fetch_add(1);
    enterTerminalAgain();
    callPrevious(previous, sig, info, context);
  } else {
    const unsigned continuesBefore = rescue.continues.load();
    if (rescue.armed.load()) leaveTerminal();
    if (isDefault(previous)) {
      takeDefaultAction(sig);
    } else {
      callPrevious(previous, sig, info, context);
    }
    // Still here: the process goes on. A SIGCONT handled meanwhile set it up already.
    if (rescue.continues.load() == continuesBefore) enterTerminalAgain();
  }
  errno = savedErrno;
}

}  // namespace

WindowHandler::WindowHandler(int wakeFd) {
  windowChanged.store(false);  // changes noted while no read was watching are stale
  windowWake.store(wakeFd);
  previous_ = detail::installHandler(SIGWINCH, onWindowChange);
}

WindowHandler::~WindowHandler() {
  detail::restoreHandler(SIGWINCH, previous_);
  windowWake.store(-1);
}

bool WindowHandler::take() { return windowChanged.load() && windowChanged.exchange(false); }

void InterruptScope::relay(int) {
  interruptRelays.fetch_add(1);
  if (InterruptScope* scope = interruptTarget.load()) {
    scope->noted_.store(true);
    platform::WakeFd::wake(scope->wakeFd_.load());
  }
  interruptRelays.fetch_sub(1);
}

InterruptScope::InterruptScope() : outerOfThread_(innermostScope), previousTarget_(interruptTarget.load()) {
  interruptTarget.store(this);
  previous_ = detail::installHandler(SIGINT, relay);
  innermostScope = this;
}

InterruptScope::~InterruptScope() {
  detail::restoreHandler(SIGINT, previous_);
  interruptTarget.store(previousTarget_);
  innermostScope = outerOfThread_;
  awaitRelays();
}

int InterruptScope::wakeOn(int fd) {
  const int before = wakeFd_.exchange(fd);
  awaitRelays();
  return before;
}

InterruptScope* InterruptScope::current() { return innermostScope; }

RestoreTerminalOnSignals::RestoreTerminalOnSignals(int inFd, int outFd, const termios& saved, int wakeFd) {
  bool expected = false;
  if (!rescue.held.compare_exchange_strong(expected, true)) return;  // another read holds it
  rescue.inFd = inFd;
  rescue.outFd = outFd;
  rescue.saved = saved;
  rescue.rawKnown.store(false);
  cursorRowsAbove.store(0);
  cursorRowsBelow.store(0);
  continued.store(false);  // a continuation of an earlier read is stale
  continuedWake.store(wakeFd);
  // Each signal is taken over in one call that also gives its previous handler; an
  // ignored or relayed one is put back at once. Meanwhile the signals wait on this
  // thread, and a handler on another thread waits until the previous one is known.
  const struct sigaction ours = terminalAction();
  sigset_t taken, mask;
  sigemptyset(&taken);
  for (const int sig : kTerminalSignals) sigaddset(&taken, sig);
  ::pthread_sigmask(SIG_BLOCK, &taken, &mask);
  rescue.armed.store(true);
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    const int sig = kTerminalSignals[i];
    struct sigaction before{};
    rescue.previousKnown[i].store(false);
    rescue.installed[i] = ::sigaction(sig, &ours, &before) == 0;
    const bool ignored = !(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN;
    const bool relayed = !(before.sa_flags & SA_SIGINFO) && before.sa_handler == InterruptScope::relay;
    if (rescue.installed[i] && ((ignored && sig != SIGCONT) || relayed)) {
      ::sigaction(sig, &before, nullptr);
      rescue.installed[i] = false;
    }
    rescue.previous[i] = before;
    rescue.previousKnown[i].store(true);
  }
  ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  armed_ = true;
}

RestoreTerminalOnSignals::~RestoreTerminalOnSignals() {
  if (!armed_) return;
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (rescue.installed[i]) detail::restoreHandler(kTerminalSignals[i], rescue.previous[i]);
  }
  rescue.rawKnown.store(false);
  continuedWake.store(-1);
  rescue.armed.store(false);
  rescue.held.store(false);
}

void RestoreTerminalOnSignals::setRaw(const termios& raw) {
  if (!armed_) return;
  rescue.rawKnown.store(false);
  rescue.raw = raw;
  rescue.rawKnown.store(true);
}

void RestoreTerminalOnSignals::forgetRaw() {
  if (armed_) rescue.rawKnown.store(false);
}

bool RestoreTerminalOnSignals::takeContinued() { return continued.load() && continued.exchange(false); }

void noteCursorRows(std::int64_t rowsAbove, std::int64_t rowsBelow) {
  cursorRowsAbove.store(rowsAbove < 0 ? 0 : rowsAbove);
  cursorRowsBelow.store(rowsBelow < 0 ? 0 : rowsBelow);
}

ResetOnSignals::ResetOnSignals(int fd, std::string_view reset, std::string_view setUp) {
  for (int i = 0; i < static_cast<int>(std::size(resets)); ++i) {
    bool expected = false;
    if (!resets[i].used.compare_exchange_strong(expected, true)) continue;
    ResetSlot& r = resets[i];
    r.fd = fd;
    r.resetSize = std::min(reset.size(), sizeof r.reset);
    if (r.resetSize > 0) std::memcpy(r.reset, reset.data(), r.resetSize);
    r.setUpSize = std::min(setUp.size(), sizeof r.setUp);
    if (r.setUpSize > 0) std::memcpy(r.setUp, setUp.data(), r.setUpSize);
    r.ready.store(true);
    slot_ = i;
    return;
  }
}

ResetOnSignals::~ResetOnSignals() {
  if (slot_ < 0) return;
  resets[slot_].ready.store(false);
  resets[slot_].used.store(false);
}

}  // namespace quenlo
