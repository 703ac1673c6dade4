/*
 * Implements ParkedThread: the worker waits on a condition variable until a job is set or quitting
 * is asked for, runs the job without holding the lock, then clears it and notifies. stop raises
 * the flag and the eventfd, waits for the job to clear, then resets both so that the next job
 * starts clean.
 */
#include "parked_thread.hpp"

#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace quenlo {

ParkedThread::ParkedThread() : stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  // The constructor has not finished, so the destructor will not run and will not close the
  // descriptor.
  if (stopFd_ == -1) throw std::system_error(errno, std::generic_category(), "eventfd");
  try {
    thread_ = std::thread([this] { serve(); });
  } catch (...) {
    ::close(stopFd_);
    throw;
  }
}

ParkedThread::~ParkedThread() {
  {
    std::scoped_lock lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  // A job still going (the owning thread is ending inside one, say through exit from
  // a callback) would keep the join waiting.
  requestStop();
  // quit_ is checked before job_, so a job that was set but had not yet started is dropped and
  // never runs.
  thread_.join();
  ::close(stopFd_);
}

void ParkedThread::start(std::function<void()> job) {
  busy_ = true;
  {
    std::scoped_lock lock(mutex_);
    job_ = std::move(job);
  }
  changed_.notify_all();
}

void ParkedThread::stop() {
  requestStop();
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !job_; });
  }
  std::uint64_t value;
  // Draining the eventfd counter keeps the next job's poll from waking on this stop.
  while (::read(stopFd_, &value, sizeof value) == -1 && errno == EINTR) {
  }
  stopRequested_.store(false);
  busy_ = false;
}

void ParkedThread::requestStop() {
  stopRequested_.store(true);
  const std::uint64_t one = 1;
  while (::write(stopFd_, &one, sizeof one) == -1 && errno == EINTR) {
  }
}

void ParkedThread::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || job_; });
    if (quit_) return;
    lock.unlock();
    // The job runs unlocked, so start, stop and the destructor can take the mutex while it runs.
    job_();
    lock.lock();
    job_ = nullptr;
    changed_.notify_all();
  }
}

}  // namespace quenlo
