/*
 * Tests that rnf forces parts in field order and stops at the first failure, that lifted
 * evaluators reach the elements, that fulvane, force, deepApply and deepMap evaluate fully before
 * handing back a result, and that Unit runs its actions in order.
 */
#include "fulvane/fulvane.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "test_support.hpp"

using fulvane::Unit;
using fulvane_test::failing;
using fulvane_test::failureOf;
using platform::Lazy;

namespace {

// Counts the deferred values it hands out that were forced.
struct Counter : fulvane_test::ForceLog {
  // Each forced value appends its id to order once, so the size is the number of values forced so
  // far.
  int runs() const { return static_cast<int>(order.size()); }
};

// A container of one parameter that takes part through NFData1.
template <class A>
struct Box {
  std::vector<A> items;
};

}  // namespace

template <>
struct fulvane::NFData1<Box> {
  template <class R, class A>
  static void liftRnf(const R& elem, const Box<A>& box) {
    // Applies elem to each item front to back; an exception from elem leaves the remaining items
    // unvisited, which the box case below relies on.
    for (const A& a : box.items) elem(a);
  }
};

TEST(Fulvane, RnfForcesEveryPartInFieldOrderAndStopsAtTheFirstFailure) {
  Counter c;
  std::pair<Lazy<int>, Lazy<int>> ok{c.make(1), c.make(2)};
  fulvane::rnf(ok);
  EXPECT_EQ(c.runs(), 2);

  Lazy<int> after = c.make(3);
  // The failure in the first component must end the walk before the nested pair is reached, so
  // after stays unforced.
  std::pair<Lazy<int>, std::pair<Lazy<int>, Lazy<int>>> bad{failing("first"), {failing("second"), after}};
  fulvane::rwhnf(bad);  // the outermost form only: nothing inside is forced
  EXPECT_EQ(failureOf([&] { fulvane::rnf(bad); }), "first");
  EXPECT_FALSE(after.isEvaluated());

  Box<Lazy<int>> box{{c.make(4), failing("in box"), c.make(5)}};
  EXPECT_EQ(failureOf([&] { fulvane::rnf(box); }), "in box");
  // The item before the failure was forced; the one after it was not.
  EXPECT_TRUE(box.items[0].isEvaluated());
  EXPECT_FALSE(box.items[2].isEvaluated());
}

TEST(Fulvane, LiftedEvaluatorsAreUsedForTheElements) {
  std::vector<int> seen;
  fulvane::Evaluator<int> record = [&](const int& x) { seen.push_back(x); };
  fulvane::liftRnf(record, Box<int>{{1, 2, 3}});
  fulvane::liftRnf2(record, record, std::pair<int, int>{4, 5});
  // liftRnfWithFirst takes the first component's evaluator and returns a callable that takes the
  // second's.
  fulvane::liftRnfWithFirst<std::pair>(record)(record, std::pair<int, int>{6, 7});
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(Fulvane, EvaluationComesFirstAndHappensOnce) {
  Counter c;
  Lazy<int> second = c.make(9);
  // The first argument is evaluated completely before the second is returned, so its failure means
  // second is never touched.
  EXPECT_EQ(failureOf([&] { fulvane::fulvane(std::pair{failing("x"), 0}, second); }), "x");
  EXPECT_FALSE(second.isEvaluated());
  EXPECT_EQ(fulvane::fulvane(0, second).force(), 9);

  // force hands back its argument already fully evaluated, so walking it again forces no new
  // values.
  auto forced = fulvane::force(std::pair{c.make(1), c.make(2)});
  const int runs = c.runs();
  fulvane::rnf(forced);
  EXPECT_EQ(c.runs(), runs);  // nothing left to do

  EXPECT_EQ(fulvane::deepApply([](const Box<Lazy<int>>& b) { return b.items[0].force(); }, Box<Lazy<int>>{{c.make(7)}}),
            7);
  // The argument is evaluated before the function runs, even though this function ignores it.
  EXPECT_EQ(failureOf([&] { fulvane::deepApply([](const Lazy<int>&) { return 0; }, failing("arg")); }), "arg");
}

TEST(Fulvane, DeepMapFailsWhenTheActionRunsNotWhenTheResultIsUsed) {
  int ran = 0;
  auto action = fulvane::deepMap([](int) { return std::pair{failing("mapped"), 1}; },
                                 [&] {
                                   ++ran;
                                   return 5;
                                 });
  // Building the action runs neither the source nor the mapping.
  EXPECT_EQ(ran, 0);
  // Calling it evaluates the mapped result completely, so the failure inside the pair surfaces
  // here.
  EXPECT_EQ(failureOf([&] { action(); }), "mapped");
  EXPECT_EQ(ran, 1);
  auto fine = fulvane::deepMap([](int x) { return x * 2; }, [] { return 21; });
  EXPECT_EQ(fine(), 42);
}

TEST(Fulvane, UnitCombinesInOrderAndRejectsNonPositiveRepetition) {
  std::vector<int> order;
  auto step = [&](int i) {
    return Unit{Lazy<std::monostate>::delay([&order, i] {
      order.push_back(i);
      return std::monostate{};
    })};
  };
  fulvane::rnf(step(1) + step(2));
  fulvane::rnf(fulvane::sconcat(step(3), {step(4), step(5)}));
  fulvane::rnf(fulvane::mconcat({step(6), step(7)}));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(fulvane::mconcat({}).runUnit.isEvaluated());

  for (int n : {0, -1}) {
    Unit u = step(8);
    EXPECT_EQ(failureOf([&] { fulvane::stimes(n, u); }), "stimes: positive multiplier expected");
    EXPECT_TRUE(u.runUnit.isEvaluated());  // the argument was evaluated first
  }
  // A long count is accepted; only non-positive counts are rejected.
  EXPECT_NO_THROW(fulvane::rnf(fulvane::stimes(5L, step(9))));
  Unit failingUnit{Lazy<std::monostate>::delay([]() -> std::monostate { throw std::runtime_error("unit"); })};
  // The left step runs first, then the right operand's failure propagates out of +.
  EXPECT_EQ(failureOf([&] { fulvane::rnf(step(10) + failingUnit); }), "unit");
}
