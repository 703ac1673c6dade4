#pragma once
// Cooperative cancellation of the reads of one thread: a latch that another thread
// sets, seen by the reading thread as a flag and as a readable descriptor, which every
// wait for input polls.
#include <atomic>
#include <exception>

namespace quenlo::detail {

// Raised in the reading thread by a read made after the cancel (or waiting when it came).
struct ReadCancelled : std::exception {
  const char* what() const noexcept override { return "the read was cancelled"; }
};

class CancelToken {
 public:
  CancelToken();
  ~CancelToken();
  CancelToken(const CancelToken&) = delete;
  CancelToken& operator=(const CancelToken&) = delete;

  // Any thread; stays set.
  void cancel();
  bool cancelled() const { return cancelled_.load(); }
  // Readable once cancelled.
  int fd() const { return fd_; }

  // The token of the calling thread's innermost scope, or null.
  static CancelToken* current();

 private:
  int fd_;
  std::atomic<bool> cancelled_{false};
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
// The descriptor of the calling thread's token; -1 without one.
int cancelFd();

}  // namespace quenlo::detail
