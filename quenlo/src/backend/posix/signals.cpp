#include "backend/posix/signals.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <system_error>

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

// Writes one byte without blocking; a full pipe already says "noted". Keeps errno.
void noteOn(int fd) {
  if (fd < 0) return;
  int saved = errno;
  char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
  errno = saved;
}

SignalPipe& windowPipe() {
  static SignalPipe pipe;
  return pipe;
}
std::atomic<int> windowTarget{-1};
void onWindowChange(int) { noteOn(windowTarget.load(std::memory_order_relaxed)); }

std::atomic<int> interruptTarget{-1};
void onInterrupt(int) { noteOn(interruptTarget.load(std::memory_order_relaxed)); }
thread_local InterruptScope* innermostScope = nullptr;

// The terminal to put back when SIGINT ends the process during a read.
struct TerminalRescue {
  std::atomic<bool> armed{false};
  int fd = -1;
  termios saved{};
};
TerminalRescue rescue;

// Resets written before the process ends; a slot is read only while `ready`.
struct ResetSlot {
  std::atomic<bool> used{false};
  std::atomic<bool> ready{false};
  int fd = -1;
  char bytes[64] = {};
  std::size_t size = 0;
};
ResetSlot resets[4];

void restoreTerminalAndDie(int sig) {
  for (ResetSlot& r : resets) {
    if (r.ready.load()) {
      [[maybe_unused]] ssize_t n = ::write(r.fd, r.bytes, r.size);
    }
  }
  if (rescue.armed.load()) ::tcsetattr(rescue.fd, TCSANOW, &rescue.saved);
  ::signal(sig, SIG_DFL);
  ::raise(sig);  // delivered once this handler returns
}

}  // namespace

SignalPipe::SignalPipe() {
  if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) == -1) throw std::system_error(errno, std::generic_category(), "pipe2");
}

SignalPipe::~SignalPipe() {
  ::close(fds_[0]);
  ::close(fds_[1]);
}

bool SignalPipe::drain() const {
  bool any = false;
  char buf[64];
  for (;;) {
    ssize_t n = ::read(fds_[0], buf, sizeof buf);
    if (n > 0) {
      any = true;
      continue;
    }
    if (n == -1 && errno == EINTR) continue;
    return any;
  }
}

FdWatcher::FdWatcher(Watches watches)
    : watches_(std::move(watches)), stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (stopFd_ == -1) throw std::system_error(errno, std::generic_category(), "eventfd");
  try {
    thread_ = std::thread([this] { run(); });
  } catch (...) {
    ::close(stopFd_);
    throw;
  }
}

FdWatcher::~FdWatcher() {
  std::uint64_t one = 1;
  while (::write(stopFd_, &one, sizeof one) == -1 && errno == EINTR) {
  }
  thread_.join();
  ::close(stopFd_);
}

void FdWatcher::run() {
  std::vector<pollfd> fds;
  fds.push_back({stopFd_, POLLIN, 0});
  for (const auto& w : watches_) fds.push_back({w.first, POLLIN, 0});
  for (;;) {
    if (::poll(fds.data(), fds.size(), -1) == -1) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) return;
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents != 0) watches_[i - 1].second();
    }
  }
}

namespace {
FdWatcher::Watches withWindowPipe(std::function<void()> onResize, FdWatcher::Watches watches) {
  watches.emplace_back(windowPipe().readFd(), [onResize = std::move(onResize)] {
    if (windowPipe().drain()) onResize();
  });
  return watches;
}
}  // namespace

WindowHandler::WindowHandler(std::function<void()> onResize, FdWatcher::Watches alsoWatch)
    : previous_(), watcher_(withWindowPipe(std::move(onResize), std::move(alsoWatch))) {
  windowPipe().drain();  // changes noted while no read was watching are stale
  windowTarget.store(windowPipe().writeFd());
  previous_ = detail::installHandler(SIGWINCH, onWindowChange);
}

WindowHandler::~WindowHandler() { detail::restoreHandler(SIGWINCH, previous_); }

InterruptScope::InterruptScope() : outerOfThread_(innermostScope), previousTarget_(interruptTarget.load()) {
  previous_ = detail::installHandler(SIGINT, onInterrupt);
  interruptTarget.store(pipe_.writeFd());
  innermostScope = this;
}

InterruptScope::~InterruptScope() {
  detail::restoreHandler(SIGINT, previous_);
  interruptTarget.store(previousTarget_);
  innermostScope = outerOfThread_;
}

InterruptScope* InterruptScope::current() { return innermostScope; }

RestoreTerminalOnInterrupt::RestoreTerminalOnInterrupt(int fd, const termios& saved) {
  struct sigaction now{};
  if (::sigaction(SIGINT, nullptr, &now) == -1 || now.sa_handler != SIG_DFL) return;
  bool expected = false;
  if (!rescue.armed.compare_exchange_strong(expected, true)) return;  // another read holds it
  rescue.fd = fd;
  rescue.saved = saved;
  try {
    previous_ = detail::installHandler(SIGINT, restoreTerminalAndDie);
  } catch (...) {
    rescue.armed.store(false);
    throw;
  }
  armed_ = true;
}

RestoreTerminalOnInterrupt::~RestoreTerminalOnInterrupt() {
  if (!armed_) return;
  detail::restoreHandler(SIGINT, previous_);
  rescue.armed.store(false);
}

ResetOnInterrupt::ResetOnInterrupt(int fd, std::string_view bytes) {
  for (int i = 0; i < static_cast<int>(std::size(resets)); ++i) {
    bool expected = false;
    if (!resets[i].used.compare_exchange_strong(expected, true)) continue;
    ResetSlot& r = resets[i];
    r.fd = fd;
    r.size = std::min(bytes.size(), sizeof r.bytes);
    std::memcpy(r.bytes, bytes.data(), r.size);
    r.ready.store(true);
    slot_ = i;
    return;
  }
}

ResetOnInterrupt::~ResetOnInterrupt() {
  if (slot_ < 0) return;
  resets[slot_].ready.store(false);
  resets[slot_].used.store(false);
}

}  // namespace quenlo
