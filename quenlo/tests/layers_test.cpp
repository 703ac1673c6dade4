#include "layers.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quenlo {
namespace {

struct Config {
  std::string name;
};
struct Counter {
  int value = 0;
};

// A lifting layer of its own kind: it answers nothing and passes requests down.
template <class Below>
struct Passing {
  Below* inner;
  Below& below() const { return *inner; }
};

TEST(Layers, OutermostMatchingLayerAnswers) {
  BaseContext base;
  ReaderLayer<Config, BaseContext> inner({"inner"}, base);
  ReaderLayer<Config, decltype(inner)> outer({"outer"}, inner);
  EXPECT_EQ(ask<Config>(outer).name, "outer");
  EXPECT_EQ(ask<Config>(inner).name, "inner");

  // A state layer hides a reader of the same type below it, and answers ask with its state.
  StateLayer<Config, decltype(outer)> state({"state"}, outer);
  put<Config>(state, {"put"});
  EXPECT_EQ(ask<Config>(state).name, "put");
  EXPECT_EQ(get<Config>(state).name, "put");
  EXPECT_EQ(ask<Config>(outer).name, "outer");

  Passing<decltype(state)> passing{&state};
  EXPECT_EQ(ask<Config>(passing).name, "put");

  static_assert(MonadReader<decltype(outer), Config>);
  static_assert(!MonadState<decltype(outer), Config>);  // a plain reader offers no get or put
  static_assert(!MonadReader<decltype(outer), Counter>);
  static_assert(MonadState<decltype(passing), Config>);
}

TEST(Layers, CellsAreSharedAndPassOtherRequestsDown) {
  BaseContext base;
  ReaderLayer<Config, BaseContext> config({"cfg"}, base);
  Ref<Counter> cell(Counter{1});
  ReaderLayer<Ref<Counter>, decltype(config)> cellLayer(cell, config);
  StateLayer<int, decltype(cellLayer)> outer(0, cellLayer);

  // ask of another type passes the cell layer; ask of the content does not stop there either.
  EXPECT_EQ(ask<Config>(outer).name, "cfg");
  static_assert(!MonadReader<decltype(cellLayer), Counter>);
  EXPECT_EQ(ask<Ref<Counter>>(outer), cell);

  modify<Counter>(outer, [](Counter c) { return Counter{c.value + 41}; });
  EXPECT_EQ(get<Counter>(cellLayer).value, 42);
  EXPECT_EQ(cell.read().value, 42);  // what a layer writes stays in the cell after the run
}

TEST(Layers, UpdateGetsAndRunners) {
  BaseContext base;
  int calls = 0;
  const int doubled = evalStateTPrime(base, Counter{5}, [&](auto& m) {
    const int seen = update<Counter>(m, [&](Counter c) {
      ++calls;
      return std::pair{c.value * 2, Counter{c.value + 1}};
    });
    EXPECT_EQ(get<Counter>(m).value, 6);
    EXPECT_EQ(gets<Counter>(m, [](Counter c) { return c.value; }), 6);
    return seen;
  });
  EXPECT_EQ(doubled, 10);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(runReaderTPrime(base, Config{"env"}, [](auto& m) { return asks<Config>(m, [](const Config& c) {
              return c.name.size();
            }); }),
            3u);
}

TEST(Layers, OrElse) {
  int fallbacks = 0;
  const auto fallback = [&] {
    ++fallbacks;
    return 7;
  };
  EXPECT_EQ(orElse([] { return std::optional<int>(3); }, fallback), 3);
  EXPECT_EQ(fallbacks, 0);
  EXPECT_EQ(orElse([] { return std::optional<int>(); }, fallback), 7);
  EXPECT_EQ(fallbacks, 1);
}

}  // namespace
}  // namespace quenlo
