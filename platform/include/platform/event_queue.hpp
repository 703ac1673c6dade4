#pragma once
// A thread-safe first-in first-out queue that its reading thread can wait for in a poll,
// beside other descriptors. Its wakeFd() is readable while the queue holds something,
// and also once wake() has been called, from any thread or from a signal handler,
// until the waiting thread takes the wake-ups: so one descriptor can carry every reason
// a wait has to end, the queue's items and the notes left elsewhere. Waiting never spins.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {

// An event descriptor that one thread polls and anyone may make readable.
class WakeFd {
 public:
  WakeFd() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ == -1) throw std::system_error(errno, std::generic_category(), "eventfd");
  }
  ~WakeFd() { ::close(fd_); }
  WakeFd(const WakeFd&) = delete;
  WakeFd& operator=(const WakeFd&) = delete;

  int fd() const { return fd_; }
  void wake() const noexcept { wake(fd_); }
  // Makes the descriptor fd of a WakeFd readable; -1 does nothing. Async-signal-safe,
  // and errno is kept, so a signal handler may call it.
  static void wake(int fd) noexcept {
    if (fd < 0) return;
    const int saved = errno;
    const std::uint64_t one = 1;
    while (::write(fd, &one, sizeof one) == -1 && errno == EINTR) {
    }
    errno = saved;
  }
  // Makes it unreadable again.
  void drain() const {
    std::uint64_t count;
    while (::read(fd_, &count, sizeof count) == -1 && errno == EINTR) {
    }
  }

 private:
  int fd_;
};

template <class T>
class EventQueue {
 public:
  EventQueue() = default;
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  void post(T item) {
    std::scoped_lock lock(mutex_);
    items_.push_back(std::move(item));
    itemsArrived();
  }

  // Appends all items at once: a taker sees none of them or all, in their order.
  void postAll(std::vector<T> items) {
    if (items.empty()) return;
    std::scoped_lock lock(mutex_);
    for (T& item : items) items_.push_back(std::move(item));
    itemsArrived();
  }

  bool empty() const {
    std::scoped_lock lock(mutex_);
    return items_.empty();
  }

  // Waits for the first item and takes it.
  T take() {
    std::unique_lock lock(mutex_);
    nonEmpty_.wait(lock, [this] { return !items_.empty(); });
    return popLocked();
  }

  // A take that empties the queue also takes the wake-ups: whoever called wake() must
  // have left a note that the waiting thread looks at after each take.
  std::optional<T> tryTake() {
    std::scoped_lock lock(mutex_);
    if (items_.empty()) return std::nullopt;
    return popLocked();
  }

  // Waits for an item, or until wakeFd is readable (wakeFd is only watched, never
  // read), or until wake() is called, or until timeout passes (negative: no limit).
  // An item wins over a wake.
  std::optional<T> takeOrWake(int wakeFd, std::chrono::milliseconds timeout = std::chrono::milliseconds(-1)) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + timeout;
    for (;;) {
      if (auto item = tryTake()) return item;
      int wait = -1;
      if (timeout.count() >= 0) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        wait = left < 0 ? 0 : static_cast<int>(left);
      }
      pollfd fds[2] = {{wakeFd_.fd(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
      int n = ::poll(fds, wakeFd >= 0 ? 2 : 1, wait);
      if (n == -1) {
        if (errno == EINTR) continue;
        throw std::system_error(errno, std::generic_category(), "poll");
      }
      if (auto item = tryTake()) return item;
      if (n == 0 || fds[0].revents == 0) return std::nullopt;  // woken from outside, or timed out
      takeWakes();
      return std::nullopt;  // woken through wake()
    }
  }

  // Readable while the queue is not empty, and from wake() until takeWakes().
  int wakeFd() const { return wakeFd_.fd(); }

  // Makes wakeFd readable without an item. Async-signal-safe.
  void wake() const noexcept { wakeFd_.wake(); }

  // For the waiting thread, woken: makes wakeFd unreadable again unless items wait.
  // Call it before looking at the notes of those who woke it, so that a note left
  // afterwards wakes the next wait.
  void takeWakes() {
    std::scoped_lock lock(mutex_);
    if (!items_.empty()) return;
    wakeFd_.drain();
    signalled_ = false;
  }

 private:
  // Called with the lock held after appending: the descriptor turns readable when
  // the queue turns non-empty.
  void itemsArrived() {
    if (items_.size() > 0 && !signalled_) {
      wakeFd_.wake();
      signalled_ = true;
    }
    nonEmpty_.notify_all();
  }

  T popLocked() {
    T item = std::move(items_.front());
    items_.pop_front();
    if (items_.empty() && signalled_) {
      wakeFd_.drain();
      signalled_ = false;
    }
    return item;
  }

  WakeFd wakeFd_;
  mutable std::mutex mutex_;
  std::condition_variable nonEmpty_;
  std::deque<T> items_;
  bool signalled_ = false;  // the queue's own wake is in the descriptor
};

}  // namespace platform
