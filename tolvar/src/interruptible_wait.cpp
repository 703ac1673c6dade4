// The interruptible wait: a thread blocked in sem_wait, woken by a signal aimed at
// that thread alone. The handler does nothing; its only effect is that sem_wait
// returns EINTR (it is installed without SA_RESTART), after which the thread sees
// the interrupt flag. A signal that lands just before the thread enters sem_wait
// is lost, so the interrupter sends it again until the wait has ended.
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "semaphore_call.hpp"
#include "tolvar/semaphore.hpp"

namespace tolvar {

namespace detail {

struct WaitState {
  std::mutex mutex;
  std::condition_variable ended_cv;
  pthread_t thread{};
  std::thread::id threadId;
  bool interrupted = false;  // guarded by mutex
  bool ended = false;        // guarded by mutex; no signal is sent once set
};

namespace {

// How long the interrupter waits for the wait to end before sending the signal
// again; only a signal that arrived before sem_wait was entered needs a second.
constexpr std::chrono::microseconds resendPeriod{200};

int interruptSignal() { return SIGRTMAX - 2; }

void ignoreInterrupt(int) {}

void installInterruptHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = &ignoreInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: sem_wait must return EINTR
    if (::sigaction(interruptSignal(), &action, nullptr) == -1)
      throw platform::IOError::fromErrno(errno, "sigaction");
  });
}

void setInterruptSignalBlocked(bool blocked) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, interruptSignal());
  ::pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

WaitOutcome waitUnlessInterrupted(const Semaphore& sem, WaitState& state) {
  for (;;) {
    {
      std::lock_guard lock(state.mutex);
      if (state.interrupted) return std::make_exception_ptr(WaitInterrupted());
    }
    if (::sem_wait(sem.semaphore().get()) == 0) return true;
    if (errno != EINTR) return std::make_exception_ptr(handleCallError(errno, "sem_wait", sem));
  }
}

void reportEscaped(const char* what) {
  std::fprintf(stderr, "tolvar: semaphore wait callback: %s\n", what);
}

void runWait(const Semaphore& sem, WaitState& state, const WaitCallback& callback) {
  setInterruptSignalBlocked(false);
  WaitOutcome outcome = waitUnlessInterrupted(sem, state);
  // A signal still on its way must not cut short a system call of the callback.
  setInterruptSignalBlocked(true);
  {
    std::lock_guard lock(state.mutex);
    state.ended = true;
  }
  state.ended_cv.notify_all();
  try {
    callback(std::move(outcome));
  } catch (const std::exception& e) {
    reportEscaped(e.what());
  } catch (...) {
    reportEscaped("unknown exception");
  }
}

}  // namespace

}  // namespace detail

WaitId::WaitId(std::shared_ptr<detail::WaitState> state) : state_(std::move(state)) {}

std::thread::id WaitId::waitingThreadId() const {
  std::lock_guard lock(state_->mutex);
  return state_->threadId;
}

WaitId forkWaitOnSemaphoreInterruptible(const Semaphore& sem, WaitCallback callback) {
  detail::installInterruptHandler();
  auto state = std::make_shared<detail::WaitState>();
  std::lock_guard lock(state->mutex);
  std::thread waiter([sem, state, callback = std::move(callback)] { detail::runWait(sem, *state, callback); });
  state->thread = waiter.native_handle();
  state->threadId = waiter.get_id();
  waiter.detach();
  return WaitId(std::move(state));
}

void interruptWaitOnSemaphore(const WaitId& id) {
  detail::WaitState& state = *id.state_;
  std::unique_lock lock(state.mutex);
  state.interrupted = true;
  while (!state.ended) {
    // The thread cannot end while the lock is held, so its handle is still valid.
    ::pthread_kill(state.thread, detail::interruptSignal());
    state.ended_cv.wait_for(lock, detail::resendPeriod, [&] { return state.ended; });
  }
}

}  // namespace tolvar
