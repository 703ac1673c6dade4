#include "platform/lazy.hpp"

#include "platform/cell_slab.hpp"
#include "platform/sanitizers.hpp"

#include <pthread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using platform::Lazy;
using platform::LazyCycle;

TEST(Lazy, ComputesOnceOnDemandAndSharesAcrossCopies) {
  int runs = 0;
  auto a = Lazy<std::string>::delay([&] {
    ++runs;
    return std::string("value");
  });
  Lazy<std::string> b = a;
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(b.isEvaluated());
  EXPECT_EQ(b.force(), "value");
  EXPECT_EQ(a.force(), "value");
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(a.isEvaluated());
  EXPECT_EQ(&a.force(), &b.force());
}

TEST(Lazy, StoredFailureIsRethrownOnEveryForce) {
  int runs = 0;
  auto bad = Lazy<int>::delay([&]() -> int {
    ++runs;
    throw std::runtime_error("boom");
  });
  for (int i = 0; i < 3; ++i) EXPECT_THROW(bad.force(), std::runtime_error);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(bad.isEvaluated());
}

TEST(Lazy, ForcedFromEightThreadsComputesOnce) {
  std::atomic<int> runs{0};
  std::atomic<bool> go{false};
  auto slow = Lazy<int>::delay([&] {
    runs.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 42;
  });
  std::vector<int> seen(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      Lazy<int> mine = slow;
      while (!go.load()) std::this_thread::yield();
      seen[t] = mine.force();
    });
  }
  go.store(true);
  for (auto& t : threads) t.join();
  EXPECT_EQ(runs.load(), 1);
  for (int v : seen) EXPECT_EQ(v, 42);
}

TEST(Lazy, ThunkThatForcesItselfIsReported) {
  auto holder = std::make_shared<std::unique_ptr<Lazy<int>>>();
  std::weak_ptr<std::unique_ptr<Lazy<int>>> weak = holder;
  *holder = std::make_unique<Lazy<int>>(Lazy<int>::delay([weak] { return (*weak.lock())->force() + 1; }));
  EXPECT_THROW((*holder)->force(), LazyCycle);
  EXPECT_THROW((*holder)->force(), LazyCycle);  // the failure is stored too

  // A cycle made only of forwarding thunks is found as well.
  auto other = std::make_shared<std::unique_ptr<Lazy<int>>>();
  std::weak_ptr<std::unique_ptr<Lazy<int>>> weakOther = other;
  auto first = Lazy<int>::delay([weakOther] { return **weakOther.lock(); });
  *other = std::make_unique<Lazy<int>>(Lazy<int>::delay([first] { return first; }));
  EXPECT_THROW(first.force(), LazyCycle);
  other->reset();
}

TEST(Lazy, ForwardingChainsShareTheFinalCellWithoutRecursion) {
  // Each thunk returns the next Lazy: a million cells forced in one loop.
  constexpr int kLength = 1000000;
  Lazy<int> chain(7);
  for (int i = 0; i < kLength; ++i) chain = Lazy<int>::delay([next = chain] { return next; });
  EXPECT_EQ(chain.force(), 7);
  EXPECT_TRUE(chain.isEvaluated());
}

// Runs f on a thread whose whole stack is 256 KB, as thread pools often give.
void onSmallStack(const std::function<void()>& f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 << 10);
  pthread_t thread;
  auto* work = new std::function<void()>(f);
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* arg) -> void* {
                  std::unique_ptr<std::function<void()>> own(static_cast<std::function<void()>*>(arg));
                  (*own)();
                  return nullptr;
                },
                work),
            0);
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
}

TEST(Lazy, DeepNestedPureForcingRunsInBoundedStackAndLongChainsAreFreed) {
  // Each pure thunk forces the one below inside its own computation, far deeper
  // than a 256 KB stack holds: no native recursion follows the depth.
  constexpr int kDepth = 100000;
  std::atomic<int> plainRuns{0};
  onSmallStack([&] {
    Lazy<long> nested(0L);
    for (int i = 0; i < kDepth; ++i) nested = Lazy<long>::delayPure([below = nested] { return below.force() + 1; });
    // A thunk that must run once forces the deep chain; it is never restarted.
    auto once = Lazy<long>::delay([&plainRuns, nested] {
      plainRuns.fetch_add(1);
      return nested.force();
    });
    EXPECT_EQ(once.force(), kDepth);
    EXPECT_TRUE(nested.isEvaluated());
  });
  EXPECT_EQ(plainRuns.load(), 1);

  // A million unforced thunks each holding the next are freed iteratively.
  Lazy<long> unforced(0L);
  for (int i = 0; i < 1000000; ++i) unforced = Lazy<long>::delay([below = unforced] { return below.force(); });
  unforced = Lazy<long>(1L);
  EXPECT_EQ(unforced.force(), 1);
}

// A cell freed while another is being freed waits in a queue linked through its count
// and status: each must still destroy what its status says it holds.
struct Link {
  std::vector<Lazy<Link>> next;  // none at the end
  std::shared_ptr<int> token;
};

TEST(Lazy, ALongChainOfCellsInEveryStateIsFreedWhole) {
  auto token = std::make_shared<int>(0);
  Lazy<Link> chain(Link{{}, token});
  for (int i = 0; i < 300000; ++i) {
    switch (i % 4) {
      case 0:  // a value holding the rest
        chain = Lazy<Link>(Link{{chain}, token});
        break;
      case 1: {  // forwarded to the rest's cell
        Lazy<Link> forwarding = Lazy<Link>::delay([rest = chain] { return rest; });
        forwarding.force();
        chain = forwarding;
        break;
      }
      case 2:  // a thunk never run, holding the rest
        chain = Lazy<Link>::delay([rest = chain, token] { return Link{{rest}, token}; });
        break;
      default: {  // a failure, beside a value holding the rest
        Lazy<Link> failed = Lazy<Link>::delay([token]() -> Link { throw std::runtime_error("failed"); });
        EXPECT_THROW(failed.force(), std::runtime_error);
        chain = Lazy<Link>(Link{{chain, failed}, token});
      }
    }
  }
  EXPECT_GT(token.use_count(), 150000);
  chain = Lazy<Link>(Link{{}, nullptr});
  EXPECT_EQ(token.use_count(), 1);
}

TEST(Lazy, DeepPureFailuresAndCyclesAreStoredNotLooped) {
  // A failure at the bottom of a deep pure chain reaches the top and is stored on the way.
  Lazy<long> failing = Lazy<long>::delayPure([]() -> long { throw std::runtime_error("bottom"); });
  Lazy<long> top = failing;
  for (int i = 0; i < 5000; ++i) top = Lazy<long>::delayPure([below = top] { return below.force() + 1; });
  EXPECT_THROW(top.force(), std::runtime_error);
  EXPECT_THROW(top.force(), std::runtime_error);

  // A cycle longer than the nesting kept on the stack is still found.
  auto holder = std::make_shared<std::unique_ptr<Lazy<long>>>();
  std::weak_ptr<std::unique_ptr<Lazy<long>>> weak = holder;
  Lazy<long> ring = Lazy<long>::delayPure([weak] { return (*weak.lock())->force(); });
  for (int i = 0; i < 5000; ++i) ring = Lazy<long>::delayPure([below = ring] { return below.force() + 1; });
  *holder = std::make_unique<Lazy<long>>(ring);
  EXPECT_THROW(ring.force(), LazyCycle);
  holder->reset();
}

TEST(Lazy, CellsFreedOnOtherThreadsAndOverAlignedValues) {
  // Cells made here, freed by a thread that then ends: its kept blocks go back to
  // the heap (the leak checker sees any that do not), and new cells still work.
  std::vector<Lazy<std::string>> made;
  for (int i = 0; i < 1000; ++i) made.push_back(Lazy<std::string>::delay([i] { return std::to_string(i); }));
  EXPECT_EQ(made[999].force(), "999");
  std::thread([moved = std::move(made)]() mutable { moved.clear(); }).join();
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(Lazy<std::string>(std::to_string(i)).force(), std::to_string(i));

  // Values aligned beyond what the cell pool gives keep their alignment.
  struct alignas(64) Wide {
    int v;
  };
  Lazy<Wide> wide = Lazy<Wide>::delay([] { return Wide{5}; });
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&wide.force()) % 64, 0u);
  EXPECT_EQ(wide.force().v, 5);
}

TEST(Lazy, PinnedConstantOutlivesEveryCopyOnEveryThread) {
  // Kept through a static handle, as process-wide constants are.
  static Lazy<std::string>* const constant = [] {
    auto* c = new Lazy<std::string>(Lazy<std::string>::delay([] { return std::string("shared"); }));
    c->pin();
    return c;
  }();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 10000; ++i) {
        Lazy<std::string> copy = *constant;
        Lazy<std::string> moved = std::move(copy);
        if (moved.force() != "shared") std::abort();
      }
    });
  for (auto& t : threads) t.join();
  {
    Lazy<std::string> last = *constant;  // dropping copies never frees the cell
  }
  EXPECT_EQ(constant->force(), "shared");
  EXPECT_TRUE(constant->isEvaluated());
}

TEST(Lazy, OnlyASoleHandleOfAKnownValueMayTakeItsParts) {
  Lazy<std::string> alone(std::string(40, 'x'));
  ASSERT_NE(alone.unsharedValue(), nullptr);
  std::string taken = std::move(*alone.unsharedValue());
  EXPECT_EQ(taken, std::string(40, 'x'));

  Lazy<std::string> held(std::string("kept"));
  Lazy<std::string> other = held;
  EXPECT_EQ(held.unsharedValue(), nullptr);  // another handle would see it change
  EXPECT_EQ(other.force(), "kept");

  auto pending = Lazy<std::string>::delay([] { return std::string("later"); });
  EXPECT_EQ(pending.unsharedValue(), nullptr);  // not known yet
  pending.force();
  EXPECT_NE(pending.unsharedValue(), nullptr);

  static Lazy<std::string>* const pinned = [] {  // kept, as process-wide constants are
    auto* c = new Lazy<std::string>(std::string("constant"));
    c->pin();
    return c;
  }();
  EXPECT_EQ(pinned->unsharedValue(), nullptr);  // a constant is every thread's
}

// What a walk does as it passes cells: a cell is freed when the handle let go of it was
// its last, whatever its state, and left alone when others still hold it.
TEST(Lazy, LettingGoOfACellFreesItOnlyWithItsLastHandle) {
  struct Tracked {
    std::shared_ptr<int> token;
  };
  auto token = std::make_shared<int>(0);
  auto holders = [&] { return token.use_count() - 1; };

  Lazy<Tracked> alone(Tracked{token});
  Lazy<Tracked> shared(Tracked{token});
  Lazy<Tracked> other = shared;
  auto forced = Lazy<Tracked>::delay([token] { return Tracked{token}; });  // a thunk cell, larger
  forced.force();
  auto pending = Lazy<Tracked>::delay([token] { return Tracked{token}; });
  ASSERT_EQ(holders(), 4);  // pending's thunk holds one, not yet run
  alone.drop();
  shared.drop();
  forced.drop();
  pending.drop();
  EXPECT_EQ(holders(), 1);  // other's
  EXPECT_EQ(other.force().token, token);

  Lazy<Tracked> replaced(Tracked{token});
  ASSERT_NE(replaced.unsharedValue(), nullptr);
  auto next = std::make_shared<int>(1);
  replaced.replaceUnshared(Lazy<Tracked>(Tracked{next}));
  EXPECT_EQ(holders(), 1);
  EXPECT_EQ(replaced.force().token, next);

  static Lazy<std::string>* const pinned = [] {
    auto* c = new Lazy<std::string>(std::string("constant"));
    c->pin();
    return c;
  }();
  Lazy<std::string> copy = *pinned;
  copy.drop();
  EXPECT_EQ(pinned->force(), "constant");
}

#if !defined(PLATFORM_ADDRESS_SANITIZER)
// Cells come from the shared slabs; a thread's stock goes back when the thread ends.
TEST(Lazy, CellsMadeOnOneThreadAndFreedOnAnotherGoBackToTheSlabs) {
  using platform::detail::CellSlabs;
  auto& slab = platform::detail::slabsOfCells()[CellSlabs::classOf(sizeof(platform::detail::LazyCell<int>))];
  const std::size_t before = slab.counts().blocksInUse;
  constexpr int kCells = 100000;
  std::vector<Lazy<int>> kept;
  std::thread([&] {
    for (int i = 0; i < kCells; ++i) {
      kept.emplace_back(i);
      Lazy<int> dropped(i);
    }
  }).join();
  EXPECT_EQ(slab.counts().blocksInUse, before + kCells);
  std::thread([&] { kept.clear(); }).join();
  EXPECT_EQ(slab.counts().blocksInUse, before);
}
#endif
