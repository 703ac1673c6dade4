#pragma once
// Cooperative cancellation of the reads of one thread: a latch that another thread
// sets, seen by the reading thread as a flag before every wait for input, and waking
// the wait in progress.
#include <atomic>
#include <exception>
#include <mutex>

namespace quenlo::detail {

// Raised in the reading thread by a read made after the cancel (or waiting when it came).
struct ReadCancelled : std::exception {
  const char* what() const noexcept override { return "the read was cancelled"; }
};

class CancelToken {
 public:
  CancelToken() = default;
  CancelToken(const CancelToken&) = delete;
  CancelToken& operator=(const CancelToken&) = delete;

  // Any thread; stays set.
  void cancel();
  bool cancelled() const { return cancelled_.load(); }
  // While the token's thread waits, a cancel also wakes fd, the descriptor the wait
  // watches (-1: no wait). Gives the descriptor set before.
  int wakeOn(int fd);

  // The token of the calling thread's innermost scope, or null.
  static CancelToken* current();

 private:
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;  // a cancel never wakes a descriptor its wait has given up
  int wakeFd_ = -1;
};

// Makes token the calling thread's token while it lives.
class CancelScope {
 public:
  explicit CancelScope(CancelToken& token);
  ~CancelScope();
  CancelScope(const CancelScope&) = delete;
  CancelScope& operator=(const CancelScope&) = delete;

 private:
  CancelToken* outer_;
};

// Throws ReadCancelled when the calling thread's token is set.
void throwIfCancelled();

}  // namespace quenlo::detail
