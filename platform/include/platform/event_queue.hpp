#pragma once
// A thread-safe first-in first-out queue whose contents can wake a poll: its
// wakeFd() is readable exactly while the queue holds something, so a thread may
// wait for the queue together with other descriptors. Waiting never spins.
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

template <class T>
class EventQueue {
 public:
  EventQueue() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ == -1) throw std::system_error(errno, std::generic_category(), "eventfd");
  }
  ~EventQueue() { ::close(fd_); }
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

  std::optional<T> tryTake() {
    std::scoped_lock lock(mutex_);
    if (items_.empty()) return std::nullopt;
    return popLocked();
  }

  // Waits for an item, or until wakeFd is readable (wakeFd is only watched, never
  // read), or until timeout passes (negative: no limit). An item wins over a wake.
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
      pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
      int n = ::poll(fds, wakeFd >= 0 ? 2 : 1, wait);
      if (n == -1) {
        if (errno == EINTR) continue;
        throw std::system_error(errno, std::generic_category(), "poll");
      }
      if (fds[0].revents == 0) return tryTake();  // woken or timed out
    }
  }

  // Readable while the queue is not empty.
  int wakeFd() const { return fd_; }

 private:
  // Called with the lock held after appending: the descriptor turns readable when
  // the queue turns non-empty.
  void itemsArrived() {
    std::uint64_t one = 1;
    if (items_.size() > 0 && !signalled_) {
      while (::write(fd_, &one, sizeof one) == -1 && errno == EINTR) {
      }
      signalled_ = true;
    }
    nonEmpty_.notify_all();
  }

  T popLocked() {
    T item = std::move(items_.front());
    items_.pop_front();
    if (items_.empty() && signalled_) {
      std::uint64_t value;
      while (::read(fd_, &value, sizeof value) == -1 && errno == EINTR) {
      }
      signalled_ = false;
    }
    return item;
  }

  int fd_;
  mutable std::mutex mutex_;
  std::condition_variable nonEmpty_;
  std::deque<T> items_;
  bool signalled_ = false;
};

}  // namespace platform
