/*
 * Tests an EventQueue that passes items from posting threads to a taker and keeps a pollable
 * descriptor readable while items or item-less wake-ups wait. The cases check that concurrent
 * writers lose nothing and keep their order, and when the descriptor turns readable and
 * unreadable. They also check that takeOrWake ends on an item, an outside wake descriptor or a
 * timeout, and that idle waits block rather than spin.
 */
#include "platform/event_queue.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <time.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using platform::EventQueue;
using namespace std::chrono_literals;

namespace {

// A zero timeout makes poll report the present state without blocking.
bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

// CPU time used by the calling thread only, in seconds, which separates a blocked wait from a
// spinning one.
double threadCpuSeconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

}  // namespace

TEST(EventQueue, ManyWritersLoseNothingAndKeepTheirOrder) {
  constexpr int kThreads = 8, kPosts = 10000;
  EventQueue<std::pair<int, int>> q;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([&q, t] {
      for (int i = 0; i < kPosts; ++i) {
        // Each hundredth index i posts i and i+1 in one batch, and the index after it is skipped,
        // so every writer still sends each index once: at i=100 it posts 100 and 101 and skips
        // i=101.
        if (i % 100 == 0)
          q.postAll({{t, i}, {t, i + 1}});
        else if (i % 100 != 1)
          q.post({t, i});
      }
    });
  std::vector<int> next(kThreads, 0);
  for (int n = 0; n < kThreads * kPosts; ++n) {
    auto [t, i] = n % 2 ? q.take() : *q.takeOrWake(-1);
    // next[t] is the index expected from writer t, so a loss, duplicate or reorder within one
    // writer fails, while different writers may interleave freely.
    ASSERT_EQ(i, next[t]) << "thread " << t;
    next[t] = i + 1;
  }
  for (auto& w : writers) w.join();
  EXPECT_TRUE(q.empty());
  EXPECT_FALSE(q.tryTake());
  EXPECT_FALSE(readable(q.wakeFd()));
}

TEST(EventQueue, WakeFdIsReadableExactlyWhileItemsWait) {
  EventQueue<std::string> q;
  EXPECT_FALSE(readable(q.wakeFd()));
  q.postAll({"a", "b"});
  // An empty batch posts nothing and must leave readability unchanged.
  q.postAll({});
  EXPECT_TRUE(readable(q.wakeFd()));
  EXPECT_EQ(q.tryTake(), "a");
  EXPECT_TRUE(readable(q.wakeFd()));
  EXPECT_EQ(q.take(), "b");
  EXPECT_FALSE(readable(q.wakeFd()));
}

int wokenFromHandler = -1;
// A signal handler cannot capture state, so the descriptor to wake is kept in a global.
void wakeFromHandler(int) { platform::WakeFd::wake(wokenFromHandler); }

// A wake-up without an item, as a signal handler leaves one, lasts until the waiting
// thread takes it, or until a take empties the queue; items keep it readable.
TEST(EventQueue, WakeUpsLastUntilTakenAndItemsOutlastThem) {
  EventQueue<int> q;
  wokenFromHandler = q.wakeFd();
  ::signal(SIGUSR1, wakeFromHandler);
  ::raise(SIGUSR1);
  ::signal(SIGUSR1, SIG_DFL);
  EXPECT_TRUE(readable(q.wakeFd()));
  q.takeWakes();
  EXPECT_FALSE(readable(q.wakeFd()));

  // With an item waiting, takeWakes clears the wake-up, but the descriptor stays readable for the
  // item.
  q.wake();
  q.post(1);
  q.takeWakes();
  EXPECT_TRUE(readable(q.wakeFd()));
  EXPECT_EQ(q.tryTake(), 1);
  EXPECT_FALSE(readable(q.wakeFd()));

  q.wake();
  EXPECT_EQ(q.takeOrWake(-1), std::nullopt);
  EXPECT_FALSE(readable(q.wakeFd()));
}

TEST(EventQueue, PostWakesAThreadBlockedInPoll) {
  EventQueue<int> q;
  std::atomic<bool> woke{false};
  std::thread waiter([&] {
    pollfd p{q.wakeFd(), POLLIN, 0};
    ::poll(&p, 1, 5000);
    woke = true;
  });
  // Gives the waiter time to block in poll; woke still being false shows poll did not return
  // early, and the 5 s limit keeps a lost wake-up from hanging the test.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(woke);
  q.post(7);
  waiter.join();
  EXPECT_TRUE(woke);
  EXPECT_EQ(q.tryTake(), 7);
}

TEST(EventQueue, TakeOrWakeEndsOnWakeTimeoutOrItem) {
  EventQueue<int> q;
  int wake = ::eventfd(0, EFD_CLOEXEC);
  // Nothing arrives on either descriptor, so the 20 ms timeout ends the wait with no item.
  EXPECT_EQ(q.takeOrWake(wake, 20ms), std::nullopt);
  std::uint64_t one = 1;
  ASSERT_EQ(::write(wake, &one, sizeof one), 8);
  EXPECT_EQ(q.takeOrWake(wake), std::nullopt);
  q.post(3);  // an item wins over a pending wake-up
  EXPECT_EQ(q.takeOrWake(wake), 3);
  ::close(wake);

  std::thread poster([&] {
    std::this_thread::sleep_for(30ms);
    q.post(4);
  });
  EXPECT_EQ(q.takeOrWake(-1, 5000ms), 4);
  poster.join();
}

TEST(EventQueue, IdleWaitsUseNoProcessor) {
  EventQueue<int> q, r;
  double blockingCpu = 0, pollingCpu = 0;
  std::thread blocking([&] {
    double start = threadCpuSeconds();
    EXPECT_EQ(q.take(), 1);
    blockingCpu = threadCpuSeconds() - start;
  });
  std::thread polling([&] {
    double start = threadCpuSeconds();
    EXPECT_EQ(r.takeOrWake(-1), 2);
    pollingCpu = threadCpuSeconds() - start;
  });
  // Both threads sit idle for 200 ms; the 0.02 s limit is a tenth of that, far below what a busy
  // loop would use.
  std::this_thread::sleep_for(200ms);
  q.post(1);
  r.post(2);
  blocking.join();
  polling.join();
  EXPECT_LT(blockingCpu, 0.02);
  EXPECT_LT(pollingCpu, 0.02);
}
