// Complete evaluation derived from a type's fields.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "fulvane/fulvane.hpp"
#include "test_support.hpp"

using fulvane_test::failing;
using fulvane_test::failureOf;
using fulvane_test::ForceLog;
using platform::Lazy;

namespace {

struct Inner {
  Lazy<int> a;
  std::optional<Lazy<int>> b;
};

struct Empty {};

struct Record {
  Lazy<int> first;
  std::vector<Lazy<int>> many;
  Inner inner;
  Empty nothing;
  std::variant<std::string, Inner> choice;
  std::list<Inner> inners;
  fulvane::Unit unit;  // has its own hand-written instance
  Lazy<Inner> later;
};

// A class with private fields, named once.
class Account {
 public:
  Account(Lazy<int> id, Lazy<std::string> owner, int cached) : id_(std::move(id)), owner_(std::move(owner)), cached_(cached) {}

 private:
  Lazy<int> id_;
  Lazy<std::string> owner_;
  int cached_;
  FULVANE_FIELDS(id_, owner_, cached_);
};

// A class that cannot be changed, its fields named from outside.
class Point {
 public:
  Point(Lazy<int> px, Lazy<int> py) : x(std::move(px)), y(std::move(py)) {}
  Lazy<int> x;
  Lazy<int> y;
};

// Alternatives as a class of its own: only the held one is walked.
struct Shape : std::variant<Inner, Point> {
  using variant::variant;
};

template <class A>
struct Tagged {
  A value;
  int tag;
};

template <class A>
struct Bag {
  std::vector<A> items;
  Lazy<int> size;
  std::optional<A> extra;
  std::vector<std::optional<A>> maybes;
};

// Fields before, inside and after nested containers, deeper than the direct walk.
struct Node {
  Lazy<int> before;
  std::vector<Node> kids;
  std::list<Node> listed;
  std::deque<Node> queued;
  Lazy<int> after;
};

// Builds a path of `depth` nodes; at each level the next node sits in one of the three
// containers, between leaves. Appends the ids in the order a complete walk forces them.
Node buildNode(ForceLog& log, int depth, int& next, std::vector<int>& expected) {
  auto id = [&] {
    expected.push_back(next);
    return log.make(next++);
  };
  auto leaf = [&] {
    Lazy<int> before = id();
    return Node{before, {}, {}, {}, id()};
  };
  Lazy<int> before = id();
  std::vector<Node> kids;
  std::list<Node> listed;
  std::deque<Node> queued;
  if (depth > 0) {
    switch (depth % 3) {
      case 0:
        kids.push_back(leaf());
        kids.push_back(buildNode(log, depth - 1, next, expected));
        kids.push_back(leaf());
        break;
      case 1:
        listed.push_back(buildNode(log, depth - 1, next, expected));
        listed.push_back(leaf());
        break;
      default:
        queued.push_back(leaf());
        queued.push_back(buildNode(log, depth - 1, next, expected));
        break;
    }
  }
  return Node{before, std::move(kids), std::move(listed), std::move(queued), id()};
}

}  // namespace

template <>
struct fulvane::Fields<Point> {
  static constexpr auto members = std::tuple{&Point::x, &Point::y};
};

TEST(Derived, PlainStructIsWalkedInFieldOrder) {
  ForceLog log;
  Record r{log.make(1),
           {log.make(2), log.make(3)},
           {log.make(4), log.make(5)},
           {},
           Inner{log.make(6), std::nullopt},
           {{log.make(7), log.make(8)}, {log.make(9), {}}},
           fulvane::Unit{Lazy<std::monostate>::delay([&log] {
             log.order.push_back(10);
             return std::monostate{};
           })},
           Lazy<Inner>::delay([&log] {
             log.order.push_back(11);
             return Inner{log.make(12), log.make(13)};
           })};
  fulvane::rnf(r);
  EXPECT_EQ(log.order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  fulvane::rnf(Empty{});
}

TEST(Derived, TheFirstFailingFieldEndsTheWalk) {
  ForceLog log;
  Lazy<int> third = log.make(3);
  EXPECT_EQ(failureOf([&] { fulvane::rnf(Inner{failing("second"), third}); }), "second");
  EXPECT_FALSE(third.isEvaluated());

  std::tuple<Lazy<int>, Lazy<int>, Lazy<int>> triple{log.make(1), failing("middle"), third};
  EXPECT_EQ(failureOf([&] { fulvane::rnf(triple); }), "middle");
  EXPECT_EQ(log.order, (std::vector<int>{1}));
  EXPECT_FALSE(third.isEvaluated());
}

TEST(Derived, DeclaredFieldsAndAlternativeClasses) {
  ForceLog log;
  fulvane::rnf(Account(log.make(1), Lazy<std::string>::delay([&log] {
                         log.order.push_back(2);
                         return std::string("owner");
                       }),
                       0));
  fulvane::rnf(Point(log.make(3), log.make(4)));
  Lazy<int> unheld = failing("not held");
  fulvane::rnf(Shape(Inner{log.make(5), unheld}) = Shape(Point(log.make(6), log.make(7))));
  EXPECT_EQ(log.order, (std::vector<int>{1, 2, 3, 4, 6, 7}));
  EXPECT_EQ(failureOf([&] { fulvane::rnf(Shape(Inner{unheld, {}})); }), "not held");
}

TEST(Derived, DeepValuesResumeWhereTheyLeftOff) {
  for (int depth : {0, 1, 63, 64, 65, 200}) {
    ForceLog log;
    std::vector<int> expected;
    int next = 0;
    Node root = buildNode(log, depth, next, expected);
    fulvane::rnf(root);
    EXPECT_EQ(log.order, expected) << "depth " << depth;
  }

  // A failure deep down leaves the rest alone, and the next walk starts clean.
  ForceLog log;
  std::vector<int> expected;
  int next = 0;
  Node root = buildNode(log, 150, next, expected);
  Node* n = &root;
  for (int i = 0; i < 100; ++i) n = n->kids.empty() ? (n->listed.empty() ? &n->queued.back() : &n->listed.front()) : &n->kids[1];
  n->after = failing("deep");
  EXPECT_EQ(failureOf([&] { fulvane::rnf(root); }), "deep");
  EXPECT_LT(log.order.size(), expected.size());
  EXPECT_FALSE(root.after.isEvaluated());
  std::vector<Lazy<int>> fresh{log.make(-1)};
  fulvane::rnf(fresh);
  EXPECT_EQ(log.order.back(), -1);
}

TEST(Derived, LiftedWalkUsesTheEvaluatorForTheParameterOnly) {
  std::vector<int> seen;
  auto record = [&](int x) { seen.push_back(x); };
  fulvane::liftRnf(record, Tagged<int>{1, 2});  // tag is an int too, but not the parameter
  EXPECT_EQ(seen, (std::vector<int>{1}));

  seen.clear();
  ForceLog log;
  fulvane::liftRnf(record, Bag<int>{{2, 3}, log.make(0), 4, {5, std::nullopt, 6}});
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_EQ(log.order, (std::vector<int>{0}));

  // rnf1: every element with its own rnf.
  fulvane::rnf1(Tagged<Lazy<int>>{log.make(7), 0});
  EXPECT_EQ(log.order.back(), 7);
}
