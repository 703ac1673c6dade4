// Complete evaluation of 10^6 evaluated Lazy values, in a vector and in a tree of
// plain structs, beside hand-written walks that force the same values.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "ratio_reporter.hpp"
#include "fulvane/fulvane.hpp"

using platform::Lazy;

namespace {

// Both the vector and the tree hold this many values, which SetItemsProcessed uses to report a
// per-value rate.
constexpr int kValues = 1'000'000;

// Built once on the first call and kept for the whole run, with element i holding i.
const std::vector<Lazy<int>>& lazyInts() {
  static const std::vector<Lazy<int>> values = [] {
    std::vector<Lazy<int>> v;
    v.reserve(kValues);
    for (int i = 0; i < kValues; ++i) v.emplace_back(i);
    return v;
  }();
  return values;
}

struct TreeNode {
  Lazy<int> value;
  std::vector<TreeNode> children;
};

// kValues nodes, each with up to four children, filled level by level.
TreeNode makeTree(int first, int count) {
  // The node takes value first, and its subtrees take the next consecutive ranges, so a tree of
  // count nodes holds first to first+count-1.
  TreeNode node{first, {}};
  int rest = count - 1;
  int next = first + 1;
  for (int k = 0; k < 4 && rest > 0; ++k) {
    // Splits what remains as evenly as possible, largest part first. Example: count 10 leaves rest
    // 9, and the sizes come out as (9+3)/4=3, (6+2)/3=2, (4+1)/2=2 and (2+0)/1=2, which add up to
    // 9.
    const int size = (rest + (3 - k)) / (4 - k);
    node.children.push_back(makeTree(next, size));
    next += size;
    rest -= size;
  }
  return node;
}

const TreeNode& tree() {
  static const TreeNode root = makeTree(0, kValues);
  return root;
}

// The hand-written reference forces each node's value in preorder, with one call per node.
void touchTree(const TreeNode& n) {
  n.value.force();
  for (const TreeNode& c : n.children) touchTree(c);
}

void BM_Vector_Rnf(benchmark::State& state) {
  const auto& v = lazyInts();
  for (auto _ : state) fulvane::rnf(v);
  state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_Vector_HandLoop(benchmark::State& state) {
  const auto& v = lazyInts();
  for (auto _ : state)
    for (const Lazy<int>& x : v) benchmark::DoNotOptimize(x.force());
  state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_Tree_Rnf(benchmark::State& state) {
  const TreeNode& t = tree();
  for (auto _ : state) fulvane::rnf(t);
  state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_Tree_HandWalk(benchmark::State& state) {
  const TreeNode& t = tree();
  for (auto _ : state) touchTree(t);
  state.SetItemsProcessed(state.iterations() * kValues);
}

BENCHMARK(BM_Vector_Rnf);
BENCHMARK(BM_Vector_HandLoop);
BENCHMARK(BM_Tree_Rnf);
BENCHMARK(BM_Tree_HandWalk);

}  // namespace

int main(int argc, char** argv) {
  lazyInts();
  tree();  // built before any timing starts
  // Each entry is a label, then the rnf benchmark as numerator and the hand-written one as
  // denominator.
  return bench::runWithRatios(argc, argv, "ratios (rnf / hand-written walk, same run; target at most 1.5):",
                              {{"vector of 10^6 evaluated Lazy<int>", "BM_Vector_Rnf", "BM_Vector_HandLoop"},
                               {"tree of 10^6 plain structs", "BM_Tree_Rnf", "BM_Tree_HandWalk"}});
}
