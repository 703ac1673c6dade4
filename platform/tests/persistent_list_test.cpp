#include "platform/persistent_list.hpp"

#include <gtest/gtest.h>

#include <vector>

using platform::PList;

// Two lists built by cons on the same base must share that base as their common tail, and building
// them must leave the base unchanged.
TEST(PersistentList, ConsSharesTheTail) {
  PList<int> base{2, 3};
  PList<int> a = base.cons(1);
  PList<int> b = base.cons(9);
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(std::vector<int>(b.begin(), b.end()), (std::vector<int>{9, 2, 3}));
  // Shared tail nodes are compared by identity, not by their values: both tails are the single
  // node list {2, 3} from base.
  EXPECT_TRUE(a.tail().sharesWith(b.tail()));
  EXPECT_EQ(base.size(), 2u);
}

// Equality compares the elements in order, so two separately built lists with the same elements
// are equal, and so are two empty lists.
TEST(PersistentList, EqualityByElements) {
  EXPECT_EQ(PList<int>({1, 2}), PList<int>({1, 2}));
  EXPECT_FALSE(PList<int>({1, 2}) == PList<int>({1}));
  EXPECT_EQ(PList<int>(), PList<int>());
  std::vector<int> v{4, 5, 6};
  EXPECT_EQ(PList<int>::fromRange(v.begin(), v.end()), PList<int>({4, 5, 6}));
}

// Dropping the last handle to a chain of a million nodes must not recurse once per node, or it
// would overflow the stack.
TEST(PersistentList, MillionElementsFreeWithoutDeepRecursion) {
  PList<int> list;
  for (int i = 0; i < 1000000; ++i) list = list.cons(i);
  PList<int> shared = list.tail().tail();
  list = PList<int>();  // frees two nodes, keeps the shared rest
  // The last value consed, 999999, is at the front, so two tails on it begins at 999997.
  EXPECT_EQ(shared.front(), 999997);
  shared = PList<int>();  // frees the remaining chain iteratively
  SUCCEED();
}
