// Complete evaluation of the standard types.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <complex>
#include <deque>
#include <forward_list>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "fulvane/fulvane.hpp"
#include "karnix/integer.hpp"
#include "karnix/natural.hpp"
#include "karnix/rational.hpp"
#include "test_support.hpp"

using fulvane_test::failing;
using fulvane_test::failureOf;
using fulvane_test::ForceLog;
using platform::Lazy;

namespace {

// A value or an error, shaped as std::expected.
struct Outcome {
  using value_type = Lazy<int>;
  using error_type = Lazy<int>;
  // ok decides which of val and err counts as held; the walk forces only that one, as
  // OnlyTheHeldValueIsWalked checks.
  bool ok;
  Lazy<int> val;
  Lazy<int> err;
  bool has_value() const { return ok; }
  const Lazy<int>& value() const { return val; }
  const Lazy<int>& error() const { return err; }
};

// A list of Lazy cells: each cell's value holds the next.
struct Chain {
  int value;
  // Forcing a cell yields either an empty optional, which ends the chain, or a Chain whose next is
  // the following cell.
  Lazy<std::optional<Chain>> next;
};

// rnf of [1, 2, failure, 4] in container C raises the failure after forcing 1 and 2,
// and leaves 4 alone.
template <class C>
void expectStopsAtThirdElement() {
  ForceLog log;
  Lazy<int> fourth = log.make(4);
  // The failing value sits third, so a walk in container order forces ids 1 and 2 and then throws.
  C c{log.make(1), log.make(2), failing("third"), fourth};
  EXPECT_EQ(failureOf([&] { fulvane::rnf(c); }), "third");
  EXPECT_EQ(log.order, (std::vector<int>{1, 2}));
  EXPECT_FALSE(fourth.isEvaluated());
}

// A key that holds a deferred part: ordered and hashed by its id alone.
struct Key {
  int id;
  Lazy<int> cell;
  // Only id takes part in ordering, equality and hashing, so keys with the same id but different
  // cells count as duplicates in the unique containers.
  bool operator<(const Key& other) const { return id < other.id; }
  bool operator==(const Key& other) const { return id == other.id; }
};
struct KeyHash {
  std::size_t operator()(const Key& k) const { return std::hash<int>()(k.id); }
};

// A class whose fields are associative containers, as a user would hold them.
struct Index {
  std::map<Key, Lazy<int>> byKey;
  std::multimap<int, Lazy<int>> all;
  std::set<Key> keys;
  std::multiset<Key> repeated;
  std::unordered_map<Key, Lazy<int>, KeyHash> hashed;
  std::unordered_multimap<int, Lazy<int>> hashedAll;
  std::unordered_set<Key, KeyHash> hashedKeys;
  std::unordered_multiset<Key, KeyHash> hashedRepeated;
};

}  // namespace

// Raw, shared, weak and unique pointers, a function, a reference wrapper and an atomic pointer are
// treated as whole: rnf must not force what they refer to, so the failing targets stay
// unevaluated.
TEST(Instances, ReferencesPointersAndFunctionsAreNotReadThrough) {
  Lazy<int> target = failing("behind a reference");
  Lazy<int> other = failing("also behind one");
  auto shared = std::make_shared<Lazy<int>>(target);
  std::weak_ptr<Lazy<int>> weak = shared;
  std::atomic<Lazy<int>*> atomic{&other};
  std::function<int()> fn = [target] { return target.force(); };
  std::tuple refs{&target, shared, weak, std::make_unique<Lazy<int>>(other), fn, std::cref(other)};
  fulvane::rnf(refs);
  fulvane::rnf(atomic);
  EXPECT_FALSE(target.isEvaluated());
  EXPECT_FALSE(other.isEvaluated());

  // Values that are whole once they exist.
  auto whole = std::make_tuple(1, 'c', U'\u00e9', 2.5f, true, std::string("text"), std::u32string(U"x"),
                               std::complex<double>(1, 2), karnix::Integer(-5), karnix::Natural(7),
                               karnix::Rational(karnix::Integer(3)), std::monostate{});
  // None of these holds a deferred part, so rnf has nothing to force and must not throw, the
  // karnix numbers included.
  EXPECT_NO_THROW(fulvane::rnf(whole));
}

TEST(Instances, SequencesWalkInOrderAndStopAtTheFirstFailure) {
  expectStopsAtThirdElement<std::vector<Lazy<int>>>();
  expectStopsAtThirdElement<std::deque<Lazy<int>>>();
  expectStopsAtThirdElement<std::list<Lazy<int>>>();
  expectStopsAtThirdElement<std::forward_list<Lazy<int>>>();
  expectStopsAtThirdElement<std::array<Lazy<int>, 4>>();

  EXPECT_NO_THROW(fulvane::rnf(std::array<Lazy<int>, 0>{}));
  EXPECT_NO_THROW(fulvane::rnf(std::vector<Lazy<int>>{}));
  // Nested sequences: every inner one to its end before the next.
  ForceLog log;
  // The empty middle list adds nothing; ids come out 1, 2, 3 because each inner list is finished
  // before the next starts.
  std::vector<std::list<Lazy<int>>> nested{{log.make(1), log.make(2)}, {}, {log.make(3)}};
  fulvane::rnf(nested);
  EXPECT_EQ(log.order, (std::vector<int>{1, 2, 3}));
}

TEST(Instances, AssociativeContainersWalkKeysAndValues) {
  // Ordered containers: each key, then its value, in key order; the first failure ends the walk.
  ForceLog log;
  // Inserted with id 2 first, the map still walks in key order: key 1's cell (1), its value (2),
  // then key 2's cell (3) and its value (4).
  std::map<Key, Lazy<int>> map{{Key{2, log.make(3)}, log.make(4)}, {Key{1, log.make(1)}, log.make(2)}};
  fulvane::rnf(map);
  EXPECT_EQ(log.order, (std::vector<int>{1, 2, 3, 4}));
  Lazy<int> after = log.make(9);
  // The multimap keeps both entries under key 1 in insertion order, so 5 is forced, then the
  // failure, and the entry under key 2 is left alone.
  std::multimap<int, Lazy<int>> multi{{1, log.make(5)}, {1, failing("second of key 1")}, {2, after}};
  EXPECT_EQ(failureOf([&] { fulvane::rnf(multi); }), "second of key 1");
  EXPECT_FALSE(after.isEvaluated());
  // Keys are walked too: here the failure sits in a set element's cell.
  EXPECT_EQ(failureOf([] { fulvane::rnf(std::set<Key>{Key{1, failing("in a key")}}); }), "in a key");

  // Every part of every container a struct holds is forced.
  ForceLog all;
  // Each of the 17 ids appears once; the multi containers keep all their equal keys and the unique
  // ones get distinct ids, so no id is lost on insertion.
  Index index{{{Key{1, all.make(1)}, all.make(2)}},
              {{7, all.make(3)}, {7, all.make(4)}},
              {Key{1, all.make(5)}},
              {Key{1, all.make(6)}, Key{1, all.make(7)}},
              {{Key{1, all.make(8)}, all.make(9)}, {Key{2, all.make(10)}, all.make(11)}},
              {{1, all.make(12)}, {1, all.make(13)}},
              {Key{1, all.make(14)}, Key{2, all.make(15)}},
              {Key{1, all.make(16)}, Key{1, all.make(17)}}};
  fulvane::rnf(index);
  // Unordered containers visit in an unspecified order, so only the set of forced ids is compared,
  // not their sequence.
  std::sort(all.order.begin(), all.order.end());
  std::vector<int> every(17);
  std::iota(every.begin(), every.end(), 1);
  EXPECT_EQ(all.order, every);
  EXPECT_EQ(failureOf([] {
              // Whichever entry the walk meets first, the failing value is reached, since the
              // other entry holds a plain value.
              fulvane::rnf(std::unordered_map<int, Lazy<int>>{{1, Lazy<int>(1)}, {2, failing("hashed value")}});
            }),
            "hashed value");
  EXPECT_NO_THROW(fulvane::rnf(Index{}));
}

TEST(Instances, OnlyTheHeldValueIsWalked) {
  using Either = std::variant<Lazy<int>, Lazy<std::string>>;
  // The held alternative is walked, so its failure surfaces.
  EXPECT_EQ(failureOf([] { fulvane::rnf(Either(failing("left"))); }), "left");
  Lazy<std::string> right = std::string("right");
  EXPECT_NO_THROW(fulvane::rnf(Either(right)));

  ForceLog log;
  Lazy<int> error = failing("error side");
  // With ok true only val is forced; the failing err stays unevaluated.
  fulvane::rnf(Outcome{true, log.make(1), error});
  EXPECT_FALSE(error.isEvaluated());
  // With ok false the failing err is forced and val, id 2, is not, so the log still reads only 1.
  EXPECT_EQ(failureOf([&] { fulvane::rnf(Outcome{false, log.make(2), error}); }), "error side");
  EXPECT_EQ(log.order, (std::vector<int>{1}));

  EXPECT_NO_THROW(fulvane::rnf(std::optional<Lazy<int>>{}));
  EXPECT_EQ(failureOf([] { fulvane::rnf(std::optional<Lazy<int>>(failing("held"))); }), "held");
}

TEST(Instances, TuplesWalkEveryComponentFirstToLast) {
  ForceLog log;
  auto nine = std::make_tuple(log.make(1), log.make(2), log.make(3), log.make(4), log.make(5), log.make(6),
                              log.make(7), log.make(8), log.make(9));
  fulvane::rnf(nine);
  EXPECT_EQ(log.order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  fulvane::rnf(std::make_tuple(log.make(10)));
  // An empty tuple forces nothing, so the last forced id stays 10.
  fulvane::rnf(std::tuple<>{});
  EXPECT_EQ(log.order.back(), 10);
}

TEST(Instances, LongListsAndDeepLazyChainsDoNotGrowTheStack) {
  constexpr int n = 1'000'000;
  int forced = 0;
  std::list<Lazy<int>> list;
  // Each cell counts itself when forced, then yields its index through the comma operator.
  for (int i = 0; i < n; ++i) list.push_back(Lazy<int>::delay([&forced, i] { return ++forced, i; }));
  fulvane::rnf(list);
  EXPECT_EQ(forced, n);

  // A chain of n Lazy cells, each holding the next; forced one by one.
  forced = 0;
  // The innermost value is an empty optional, which ends the chain.
  Lazy<std::optional<Chain>> chain = std::optional<Chain>{};
  for (int i = 0; i < n; ++i)
    chain = Lazy<std::optional<Chain>>::delay([&forced, i, next = chain] {
      ++forced;
      return std::optional<Chain>(Chain{i, next});
    });
  // Forcing one cell only reveals the next, so the walk has to keep going through n nested Lazy
  // cells.
  fulvane::rnf(chain);
  EXPECT_EQ(forced, n);
}

TEST(Instances, LiftedFormsUseTheGivenEvaluators) {
  std::vector<int> seen;
  auto record = [&](int x) { seen.push_back(x); };
  auto recordLazy = [&](const Lazy<int>& x) { seen.push_back(x.force()); };
  // For containers and optional the evaluator gets each element; an empty optional gives it
  // nothing.
  fulvane::liftRnf(record, std::vector<int>{1, 2});
  fulvane::liftRnf(record, std::deque<int>{3});
  fulvane::liftRnf(record, std::list<int>{4});
  fulvane::liftRnf(record, std::forward_list<int>{5});
  fulvane::liftRnf(record, std::array<int, 2>{6, 7});
  fulvane::liftRnf(record, std::optional<int>(8));
  fulvane::liftRnf(record, std::optional<int>());
  // A Lazy's evaluator gets its forced value, 9.
  fulvane::liftRnf(record, Lazy<int>(9));
  // Only the pair's second component is the parameter; the first keeps its own rnf.
  fulvane::liftRnf(record, std::pair<Lazy<int>, int>(Lazy<int>(0), 10));
  // Of a tuple only the last component goes to the evaluator; the string and double are walked by
  // their own rnf.
  fulvane::liftRnf(record, std::make_tuple(std::string("a"), 1.5, 11));
  // The held alternative is the last one, so recordLazy receives it and records 12.
  fulvane::liftRnf(recordLazy, std::variant<std::string, Lazy<int>>(Lazy<int>(12)));
  fulvane::liftRnf(record, std::variant<Lazy<int>, int>(Lazy<int>(99)));  // not the last alternative: own rnf
  fulvane::liftRnf2(record, record, std::pair<int, int>(13, 14));
  // liftRnf2 hands a tuple's last two components, 15 and 16, to the two evaluators; the leading
  // string keeps its own rnf.
  fulvane::liftRnf2(record, record, std::make_tuple(std::string("lead"), 15, 16));
  // The held int is the first of the two lifted alternatives, so the first evaluator records 17.
  fulvane::liftRnf2(record, recordLazy, std::variant<int, Lazy<int>>(17));
  fulvane::liftRnfWithFirst<std::pair>(record)(record, std::pair<int, int>(18, 19));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));

  std::string chars;
  // A string is walked as a sequence of chars, in order.
  fulvane::liftRnf([&](char c) { chars += c; }, std::string("abc"));
  EXPECT_EQ(chars, "abc");
  // The leading components keep their own rnf: a failure there surfaces.
  EXPECT_EQ(failureOf([&] { fulvane::liftRnf(record, std::pair<Lazy<int>, int>(failing("lead"), 0)); }), "lead");
}
