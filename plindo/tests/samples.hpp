#pragma once
// Values the region tests copy, serialise and import.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory_resource>
#include <string>
#include <vector>

#include "fuzz_root.hpp"

namespace plindo::samples {

using Strings = std::pmr::vector<std::pmr::string>;

// Strings of 0 to 39 letters: short ones kept inside the string, longer ones in storage.
inline Strings strings(int n) {
  Strings words;
  for (int i = 0; i < n; ++i) words.emplace_back(std::string(static_cast<std::size_t>(i % 40), 'a' + i % 26));
  return words;
}

// A node of a graph that may share and cycle.
struct Node {
  std::int32_t value;
  const Node* left;
  const Node* right;
};

// Field by field, so that a failure names the field.
inline void expectSameRoot(const fuzz::FuzzRoot& a, const fuzz::FuzzRoot& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.words, b.words);
  EXPECT_EQ(a.pairs, b.pairs);
  EXPECT_EQ(a.rows, b.rows);
  EXPECT_EQ(a.notes, b.notes);
  EXPECT_EQ(a.extra, b.extra);
  EXPECT_EQ(a.choices, b.choices);
  EXPECT_EQ(a.colour, b.colour);
  EXPECT_EQ(a.weight, b.weight);
  EXPECT_EQ(fuzz::digest(a, 100), fuzz::digest(b, 100));
}

}  // namespace plindo::samples
