/*
 * Tests withAbstractSem, which runs an action between an AbstractSem's acquire and release. An
 * adapter builds that pair from a named semaphore's wait and release. The tests check the action's
 * result, the count afterwards, and which exception comes out when the action, the acquire or the
 * release throws.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "semaphore_names.hpp"
#include "tolvar/semaphore.hpp"

using namespace tolvar;
using tolvar_test::NameGuard;

namespace {

AbstractSem overSemaphore(const Semaphore& s) {
  // Each lambda captures the handle by value, so the pair holds its own copies of s.
  return {[s] { waitOnSemaphore(s); }, [s] { releaseSemaphore(s, 1); }};
}

TEST(WithAbstractSem, HoldsTheUnitForTheActionAndGivesItBack) {
  NameGuard names;
  Semaphore s = createSemaphore(SemaphoreName(names.make()), 1);
  // While the action runs it holds the one unit, so the value it reads is 0 and the result is 0 +
  // 42.
  int result = withAbstractSem(overSemaphore(s), [&] { return int(getSemaphoreValue(s)) + 42; });
  EXPECT_EQ(result, 42);
  EXPECT_EQ(getSemaphoreValue(s), 1);
}

TEST(WithAbstractSem, ReleasesWhenTheActionThrowsAndThrowsTheSameAgain) {
  NameGuard names;
  Semaphore s = createSemaphore(SemaphoreName(names.make()), 1);
  try {
    withAbstractSem(overSemaphore(s), [] { throw std::out_of_range("from the action"); });
    FAIL() << "nothing thrown";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "from the action");
  }
  EXPECT_EQ(getSemaphoreValue(s), 1);
}

TEST(WithAbstractSem, FailuresOfAcquireAndReleaseComeOut) {
  std::string trace;
  AbstractSem failingAcquire{[&] { throw std::runtime_error("acquire"); }, [&] { trace += "release;"; }};
  EXPECT_THROW(withAbstractSem(failingAcquire, [&] { trace += "action;"; }), std::runtime_error);
  EXPECT_EQ(trace, "") << "neither action nor release runs without the acquire";

  // A failing release wins over the action's own exception.
  AbstractSem failingRelease{[] {}, [] { throw std::runtime_error("release"); }};
  try {
    withAbstractSem(failingRelease, []() -> int { throw std::logic_error("action"); });
    FAIL() << "nothing thrown";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "release");
  }
}

}  // namespace
