#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "semaphore_names.hpp"
#include "system_time.hpp"
#include "tolvar/semaphore.hpp"

using namespace tolvar;
using platform::IOError;
using tolvar_test::NameGuard;

namespace {

constexpr std::int64_t minInt64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t maxInt64 = std::numeric_limits<std::int64_t>::max();

// Fixes the clock that seeds fresh names for one test.
struct FixedSystemTime {
  static inline std::int64_t value = 0;
  detail::SystemTimeFunction old;
  explicit FixedSystemTime(std::int64_t t) : old(detail::exchangeSystemTimeFunction([] { return value; })) {
    value = t;
  }
  ~FixedSystemTime() { detail::exchangeSystemTimeFunction(old); }
};

TEST(IToBase62, WritesTheMagnitudeMostSignificantDigitFirst) {
  const struct {
    std::int64_t n;
    const char* text;
  } cases[] = {{0, "0"},       {9, "9"},       {10, "a"},      {36, "A"},
               {61, "Z"},      {62, "10"},     {12345, "3d7"}, {-12345, "3d7"},
               {maxInt64, "aZl8N0y58M7"},      {minInt64, "aZl8N0y58M7"}, {minInt64 + 1, "aZl8N0y58M7"}};
  for (const auto& c : cases) EXPECT_EQ(iToBase62(c.n), c.text) << c.n;
}

TEST(FreshSemaphore, NamesFollowTheClockAndSkipTakenNames) {
  NameGuard names;
  const std::string prefix = names.make("job");
  const struct {
    std::int64_t t;
    const char* suffixes[2];  // of two fresh semaphores made in a row
  } cases[] = {
      {12345, {"3d7", "3d8"}},
      {0, {"0", "1"}},
      // t + 1 wraps to the most negative value, whose name repeats the first;
      // t + 2 names it once more, so the second lands on t + 3.
      {maxInt64, {"aZl8N0y58M7", "aZl8N0y58M6"}},
  };
  for (const auto& c : cases) {
    FixedSystemTime clock(c.t);
    for (const char* suffix : c.suffixes) {
      const std::string expected = names.add(prefix + "_" + suffix);
      Semaphore s = freshSemaphore(prefix, 4);
      EXPECT_EQ(s.semaphoreName().getSemaphoreName(), expected) << "t = " << c.t;
      EXPECT_EQ(getSemaphoreValue(s), 4);
    }
  }
}

TEST(FreshSemaphore, TriesExactlyThirtyThreeNamesThenThrowsTheLastError) {
  NameGuard names;
  const std::string prefix = names.make("many");
  const std::int64_t t = 1000;
  FixedSystemTime clock(t);
  auto candidate = [&](std::int64_t k) { return names.add(prefix + "_" + iToBase62(t + k)); };

  // With candidates 0..31 taken, the 33rd is still tried and wins.
  for (int k = 0; k < 32; ++k) createSemaphore(SemaphoreName(candidate(k)), 0);
  EXPECT_EQ(freshSemaphore(prefix, 0).semaphoreName().getSemaphoreName(), candidate(32));

  // With all 33 taken, the 34th is never tried and the 33rd failure comes out.
  const std::string beyond = candidate(33);
  try {
    freshSemaphore(prefix, 0);
    FAIL() << "freshSemaphore succeeded with every candidate taken";
  } catch (const IOError& e) {
    EXPECT_EQ(e.errnoValue(), EEXIST);
    EXPECT_EQ(e.filePath(), candidate(32));
  }
  EXPECT_THROW(openSemaphore(SemaphoreName(beyond)), IOError);
}

}  // namespace
