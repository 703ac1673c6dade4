// Widths of graphemes and cutting a line at a column budget.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "backend/wcwidth.hpp"

namespace quenlo {
namespace {

Grapheme g(char32_t base, std::u32string marks = {}) { return Grapheme{base, std::move(marks)}; }

// A line of graphemes whose widths are as given: 0 -> a mark-only control, 1 -> 'a', 2 -> wide.
Graphemes ofWidths(std::initializer_list<int> widths) {
  std::vector<Grapheme> v;
  for (int w : widths) v.push_back(w == 0 ? g(0x07) : w == 1 ? g('a') : g(0x4E00));
  return Graphemes::fromRange(v.begin(), v.end());
}

TEST(GraphemeWidth, BaseCharacterDecides) {
  EXPECT_EQ(gWidth(g(0x07)), 0);
  EXPECT_EQ(gWidth(g(0x1B, U"[1m")), 0);
  EXPECT_EQ(gWidth(g('e', U"\u0301\u0302\u0303")), 1);
  EXPECT_EQ(gWidth(g(0x4E00, U"\u0301")), 2);
  EXPECT_EQ(gsWidth(ofWidths({})), 0);
  EXPECT_EQ(gsWidth(ofWidths({1, 2, 0, 1})), 4);
}

TEST(GraphemeWidth, SplitAtWidthPrime) {
  struct Case {
    std::int64_t budget;
    Graphemes line;
    std::size_t taken;
    std::int64_t left;
  };
  const Case cases[] = {
      {3, ofWidths({1, 2, 0, 1}), 3, 0},  // a full budget still takes the zero-width grapheme after it
      {1, ofWidths({2, 1}), 0, 1},        // stops at the first that does not fit
      {2, ofWidths({1, 2, 1}), 1, 1},     // even though a later one would fit
      {-3, ofWidths({1}), 0, -3},
      {5, ofWidths({}), 0, 5},
      {10, ofWidths({2, 2}), 2, 6},
  };
  for (const Case& c : cases) {
    auto [taken, rest, left] = splitAtWidthPrime(c.budget, c.line);
    EXPECT_EQ(taken.size(), c.taken) << c.budget;
    EXPECT_EQ(left, c.left) << c.budget;
    std::vector<Grapheme> joined(taken.begin(), taken.end());
    joined.insert(joined.end(), rest.begin(), rest.end());
    EXPECT_EQ(Graphemes::fromRange(joined.begin(), joined.end()), c.line) << c.budget;
  }
}

TEST(GraphemeWidth, SplitAtWidthAndTakeWidthReportWidthTaken) {
  auto [taken, rest, width] = splitAtWidth(3, ofWidths({1, 1}));
  EXPECT_EQ(taken.size(), 2u);
  EXPECT_TRUE(rest.empty());
  EXPECT_EQ(width, 2);
  auto [none, w0] = takeWidth(-1, ofWidths({1}));
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(w0, 0);
  auto [some, w3] = takeWidth(3, ofWidths({2, 2}));
  EXPECT_EQ(some.size(), 1u);
  EXPECT_EQ(w3, 2);
}

// Cutting a short prefix off a very long line looks only at the prefix and shares the rest.
TEST(GraphemeWidth, LongLineIsCutWithoutCopyingTheRest) {
  std::vector<Grapheme> v(1'000'000, g('x'));
  Graphemes line = Graphemes::fromRange(v.begin(), v.end());
  auto [taken, rest, left] = splitAtWidthPrime(2, line);
  EXPECT_EQ(taken.size(), 2u);
  EXPECT_TRUE(rest.sharesWith(line.tail().tail()));
  EXPECT_EQ(left, 0);
  EXPECT_EQ(gsWidth(line), 1'000'000);
}

}  // namespace
}  // namespace quenlo
