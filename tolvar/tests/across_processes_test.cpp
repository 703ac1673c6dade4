// Two processes sharing one semaphore by name, the other one a forked child that
// reaches the semaphore only through its name.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "semaphore_names.hpp"
#include "tolvar/semaphore.hpp"

using namespace tolvar;
using namespace std::chrono_literals;
using tolvar_test::NameGuard;

namespace {

// A forked child running body; exit status 0 when body returns, 1 when it throws.
// A child still running when the test leaves is killed and reaped.
class Child {
 public:
  explicit Child(const std::function<void()>& body) : pid_(::fork()) {
    if (pid_ == 0) {
      ::alarm(30);  // a child that would wait for ever ends instead
      int status = 0;
      try {
        body();
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // True when the child ran its body to the end without an exception.
  bool succeeded() {
    int status = 0;
    pid_t reaped = ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return reaped > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_;
};

TEST(AcrossProcesses, WaitersInOtherProcessesTakeEveryReleasedUnit) {
  constexpr int perChild = 500;
  NameGuard names;
  const SemaphoreName name(names.make());
  Semaphore s = createSemaphore(name, 0);
  auto takeUnits = [&] {
    Semaphore mine = openSemaphore(name);
    for (int i = 0; i < perChild; ++i) waitOnSemaphore(mine);
  };
  Child first(takeUnits), second(takeUnits);
  for (int i = 0; i < 2 * perChild; ++i) releaseSemaphore(s, 1);
  EXPECT_TRUE(first.succeeded());
  EXPECT_TRUE(second.succeeded());
  EXPECT_EQ(getSemaphoreValue(s), 0);
}

TEST(AcrossProcesses, InterruptibleWaitEndsByAReleaseFromAnotherProcess) {
  NameGuard names;
  const SemaphoreName name(names.make());
  Semaphore s = createSemaphore(name, 0);
  auto promise = std::make_shared<std::promise<WaitOutcome>>();
  auto outcome = promise->get_future();
  WaitId id = forkWaitOnSemaphoreInterruptible(s, [promise](WaitOutcome o) { promise->set_value(std::move(o)); });

  Child releaser([&] { releaseSemaphore(openSemaphore(name), 1); });
  EXPECT_TRUE(releaser.succeeded());
  if (outcome.wait_for(10s) != std::future_status::ready) {
    interruptWaitOnSemaphore(id);
    FAIL() << "the release of the other process did not end the wait";
  }
  WaitOutcome o = outcome.get();
  ASSERT_TRUE(std::holds_alternative<bool>(o));
  EXPECT_TRUE(std::get<bool>(o));
  EXPECT_EQ(getSemaphoreValue(s), 0);
}

TEST(AcrossProcesses, DestroyInOneProcessLeavesTheOtherHandleWorking) {
  NameGuard names;
  const SemaphoreName name(names.make());
  Semaphore s = createSemaphore(name, 0);
  Child destroyer([&] {
    Semaphore mine = openSemaphore(name);
    destroySemaphore(mine);
    releaseSemaphore(mine, 2);
  });
  EXPECT_TRUE(destroyer.succeeded());
  EXPECT_THROW(openSemaphore(name), platform::IOError);
  EXPECT_EQ(getSemaphoreValue(s), 2);
}

}  // namespace
