#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "semaphore_names.hpp"
#include "tolvar/semaphore.hpp"

using namespace tolvar;
using namespace std::chrono_literals;
using tolvar_test::NameGuard;

namespace {

// Starts a wait whose outcome arrives through the returned future.
std::pair<WaitId, std::future<WaitOutcome>> startWait(const Semaphore& s) {
  auto promise = std::make_shared<std::promise<WaitOutcome>>();
  auto future = promise->get_future();
  WaitId id = forkWaitOnSemaphoreInterruptible(s, [promise](WaitOutcome o) { promise->set_value(std::move(o)); });
  return {id, std::move(future)};
}

WaitOutcome outcomeOf(std::future<WaitOutcome>& f) {
  if (f.wait_for(10s) != std::future_status::ready) {
    ADD_FAILURE() << "the wait did not end";
    std::abort();  // the waiting thread still refers to this test's state
  }
  return f.get();
}

bool tookUnit(const WaitOutcome& o) { return std::holds_alternative<bool>(o) && std::get<bool>(o); }

bool wasInterrupted(const WaitOutcome& o) {
  if (!std::holds_alternative<std::exception_ptr>(o)) return false;
  try {
    std::rethrow_exception(std::get<std::exception_ptr>(o));
  } catch (const WaitInterrupted&) {
    return true;
  } catch (...) {
    return false;
  }
}

TEST(InterruptibleWait, EndsByARelease) {
  NameGuard names;
  Semaphore s = createSemaphore(SemaphoreName(names.make()), 0);
  auto [id, outcome] = startWait(s);
  std::this_thread::sleep_for(20ms);
  EXPECT_NE(id.waitingThreadId(), std::this_thread::get_id());
  releaseSemaphore(s, 1);
  EXPECT_TRUE(tookUnit(outcomeOf(outcome)));
  EXPECT_EQ(getSemaphoreValue(s), 0);
  interruptWaitOnSemaphore(id);  // an ended wait: nothing happens
  EXPECT_EQ(getSemaphoreValue(s), 0);
}

TEST(InterruptibleWait, EndsByAnInterruptWithoutTakingAUnit) {
  // Interrupted at once (perhaps before the wait began), once blocked, and from a
  // caller whose threads block the interrupting signal.
  const struct {
    std::chrono::milliseconds before;
    bool callerBlocksSignals;
  } cases[] = {{0ms, false}, {20ms, false}, {20ms, true}};
  NameGuard names;
  Semaphore s = createSemaphore(SemaphoreName(names.make()), 0);
  for (const auto& c : cases) {
    sigset_t all, old;
    sigfillset(&all);
    if (c.callerBlocksSignals) pthread_sigmask(SIG_BLOCK, &all, &old);
    auto [id, outcome] = startWait(s);
    std::this_thread::sleep_for(c.before);
    interruptWaitOnSemaphore(id);
    EXPECT_TRUE(wasInterrupted(outcomeOf(outcome))) << c.before.count();
    if (c.callerBlocksSignals) pthread_sigmask(SIG_SETMASK, &old, nullptr);

    // The interrupted wait has ended and takes nothing given later.
    releaseSemaphore(s, 1);
    EXPECT_TRUE(tryWaitOnSemaphore(s));
  }
}

TEST(InterruptibleWait, RacingInterruptsAndReleasesLoseNoUnit) {
  // Every unit released is either taken by a wait (whose outcome says so) or still
  // counted afterwards; every wait ends one way or the other.
  constexpr int waits = 32;
  NameGuard names;
  Semaphore s = createSemaphore(SemaphoreName(names.make()), 0);
  std::vector<WaitId> ids;
  std::vector<std::future<WaitOutcome>> outcomes;
  for (int i = 0; i < waits; ++i) {
    auto [id, outcome] = startWait(s);
    ids.push_back(id);
    outcomes.push_back(std::move(outcome));
  }
  std::thread releaser([&] {
    for (int i = 0; i < waits / 2; ++i) releaseSemaphore(s, 1);
  });
  for (const WaitId& id : ids) interruptWaitOnSemaphore(id);
  releaser.join();

  int taken = 0;
  for (auto& f : outcomes) {
    WaitOutcome o = outcomeOf(f);
    EXPECT_TRUE(tookUnit(o) || wasInterrupted(o));
    taken += tookUnit(o);
  }
  EXPECT_EQ(taken + getSemaphoreValue(s), waits / 2);
}

}  // namespace
