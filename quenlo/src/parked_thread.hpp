#pragma once
// A thread kept for the thread that made it, running one job at a time and parked in
// between: jobs that live for one wait or one read are short, and starting and joining
// a fresh thread for each cost milliseconds on a busy machine. A job sees a request to
// stop as a flag and as a readable descriptor (to wake its poll).
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace quenlo {

class ParkedThread {
 public:
  ParkedThread();
  ~ParkedThread();  // a job still running is asked to stop first
  ParkedThread(const ParkedThread&) = delete;
  ParkedThread& operator=(const ParkedThread&) = delete;

  // Runs job on the thread; the previous job must have been stopped.
  void start(std::function<void()> job);
  // Asks the job to stop and waits until it has ended.
  void stop();
  // Between start and stop; for the thread that starts and stops jobs only.
  bool busy() const { return busy_; }

  bool stopRequested() const { return stopRequested_.load(); }
  int stopFd() const { return stopFd_; }

 private:
  void requestStop();
  void serve();

  int stopFd_;
  std::atomic<bool> stopRequested_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;  // the job to run or running, if any
  bool quit_ = false;
  bool busy_ = false;
  std::thread thread_;  // last: starts once the rest is ready
};

// The calling thread's parked thread for the use named by Tag. A forked child inherits
// the parent's object but not its thread: it makes its own and lets go of the copy
// (destroying it would join a thread that is not there).
template <class Tag>
ParkedThread& callingThreadParked() {
  thread_local std::unique_ptr<ParkedThread> owned;
  thread_local pid_t ownerPid = 0;
  if (ownerPid != ::getpid()) {
    static_cast<void>(owned.release());
    owned = std::make_unique<ParkedThread>();
    ownerPid = ::getpid();
  }
  return *owned;
}

}  // namespace quenlo
