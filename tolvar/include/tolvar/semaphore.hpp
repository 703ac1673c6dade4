#pragma once
// Named counting semaphores that live in the operating system, so that several
// processes can share them by name; an interruptible wait on a thread of its own;
// and a bracket over any pair of acquire and release actions.
//
// Failures are platform::IOError values carrying the system call, the semaphore
// name (as the error's path, exactly as given) and errno. The message (what())
// shows the name with control bytes escaped, and only its start and its length
// when it is longer than any file name.
#include <semaphore.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/io_error.hpp"

#pragma GCC visibility push(default)
namespace tolvar {

// The name of a semaphore, as UTF-8 text. It is handed to the system as these
// very bytes by every call (open, create and unlink alike).
class SemaphoreName {
 public:
  explicit SemaphoreName(std::string name) : name_(std::move(name)) {}
  const std::string& getSemaphoreName() const { return name_; }
  friend bool operator==(const SemaphoreName&, const SemaphoreName&) = default;

 private:
  std::string name_;
};

// An open named semaphore. Copies share one system handle, which is closed when
// the last copy goes; closing never removes the name (see destroySemaphore).
class Semaphore {
 public:
  // Takes over an open handle; a null handle is refused with std::invalid_argument.
  Semaphore(SemaphoreName semaphoreName, std::shared_ptr<sem_t> semaphore);

  const SemaphoreName& semaphoreName() const { return name_; }
  const std::shared_ptr<sem_t>& semaphore() const { return handle_; }

 private:
  SemaphoreName name_;
  std::shared_ptr<sem_t> handle_;
};

// Creates a semaphore under a name that must not exist yet, readable and writable
// by its owner only (the file-creation mask still applies). The initial count must
// lie between 0 and SEM_VALUE_MAX.
Semaphore createSemaphore(const SemaphoreName& name, std::int64_t initialCount);

// Creates a semaphore named prefix + "_" + iToBase62(t + k), where t is the
// process's system time in clock ticks and k = 0, 1, ... 32 is tried in turn; the
// first name that can be created wins, otherwise the 33rd failure is thrown.
Semaphore freshSemaphore(const std::string& prefix, std::int64_t initialCount);

// The magnitude of n in base 62 (digits 0-9, a-z, A-Z), most significant first;
// the most negative value is written as the largest positive one.
std::string iToBase62(std::int64_t n);

// Opens an existing semaphore; never creates one.
Semaphore openSemaphore(const SemaphoreName& name);

namespace detail {
// Out of line: the error paths of the inline operations below. Returns when err is
// EINTR (the call is to be repeated), otherwise throws the call's IOError.
void throwUnlessInterrupted(int err, const char* call, const Semaphore& sem);
}  // namespace detail

// Takes one unit, blocking the calling thread until one is available.
inline void waitOnSemaphore(const Semaphore& sem) {
  while (::sem_wait(sem.semaphore().get()) != 0) detail::throwUnlessInterrupted(errno, "sem_wait", sem);
}

// Takes one unit if one is available at once; false otherwise.
bool tryWaitOnSemaphore(const Semaphore& sem);

// Gives back n units, one post at a time; n <= 0 does nothing. The first failed
// post is thrown and the remaining ones are not made.
inline void releaseSemaphore(const Semaphore& sem, std::int64_t n) {
  sem_t* handle = sem.semaphore().get();
  for (std::int64_t posted = 0; posted < n;) {
    if (::sem_post(handle) == 0)
      ++posted;
    else
      detail::throwUnlessInterrupted(errno, "sem_post", sem);
  }
}

// Removes the name from the system. Open handles, here and in other processes,
// stay usable; the name is free for a new createSemaphore.
void destroySemaphore(const Semaphore& sem);

// The current count, as the system reports it.
std::int64_t getSemaphoreValue(const Semaphore& sem);

// How an interruptible wait ended: the exception that ended it (WaitInterrupted
// after interruptWaitOnSemaphore, or the IOError of a failed wait), or the wait's
// own result (true: a unit was taken).
using WaitOutcome = std::variant<std::exception_ptr, bool>;
using WaitCallback = std::function<void(WaitOutcome)>;

// The outcome of a wait ended by interruptWaitOnSemaphore.
class WaitInterrupted : public std::exception {
 public:
  const char* what() const noexcept override { return "semaphore wait interrupted"; }
};

namespace detail {
struct WaitState;
}

// Names one interruptible wait; copies name the same wait.
class WaitId {
 public:
  explicit WaitId(std::shared_ptr<detail::WaitState> state);
  std::thread::id waitingThreadId() const;

 private:
  friend void interruptWaitOnSemaphore(const WaitId& id);
  std::shared_ptr<detail::WaitState> state_;
};

// Waits for a unit on a new thread and returns at once. When the wait ends the
// callback is called on that thread with the outcome; nothing is thrown in the
// caller. An exception that escapes the callback is reported on standard error.
//
// Interruption is cooperative: interruptWaitOnSemaphore sends the waiting thread
// a real-time signal (SIGRTMAX - 2) whose handler, installed by this library for
// that purpose only, does nothing but end the blocked wait; the host must leave
// that signal alone.
WaitId forkWaitOnSemaphoreInterruptible(const Semaphore& sem, WaitCallback callback);

// Interrupts the wait if it is still waiting and returns once it has ended (the
// callback may still be running). A unit the wait took before the interrupt
// arrived is kept, and the outcome is then true. Callable from any thread,
// including the callback itself; interrupting an ended wait does nothing.
void interruptWaitOnSemaphore(const WaitId& id);

// A pair of actions that take and give back a resource.
struct AbstractSem {
  std::function<void()> acquireSem;
  std::function<void()> releaseSem;
};

// Runs acquireSem, then the action, then releaseSem on every exit; an exception of
// the action is thrown again after the release (an exception of the release itself
// wins over it). The result is the action's.
template <class Action>
std::invoke_result_t<Action&> withAbstractSem(const AbstractSem& sem, Action&& action) {
  using Result = std::invoke_result_t<Action&>;
  sem.acquireSem();
  if constexpr (std::is_void_v<Result>) {
    try {
      action();
    } catch (...) {
      sem.releaseSem();
      throw;
    }
    sem.releaseSem();
  } else {
    auto run = [&]() -> Result {
      try {
        return action();
      } catch (...) {
        sem.releaseSem();
        throw;
      }
    };
    Result result = run();
    sem.releaseSem();
    return result;
  }
}

}  // namespace tolvar
#pragma GCC visibility pop
