#pragma once
// The root type the import fuzz target reads: one of each kind of field a region can hold.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <tuple>
#include <memory_resource>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plindo/traits.hpp"

namespace plindo::fuzz {

struct Link {
  std::int32_t value;
  const Link* next;
};

enum class Colour : std::uint8_t { Red, Green, Blue };

struct FuzzRoot {
  std::pmr::string name;
  std::pmr::vector<std::pmr::string> words;
  std::pmr::vector<std::pair<std::int64_t, bool>> pairs;
  const Link* list;
  Colour colour;
  double weight;
  std::pmr::vector<std::pmr::vector<std::uint16_t>> rows;
  std::pmr::vector<std::optional<std::pmr::string>> notes;
  std::tuple<std::int16_t, std::pmr::string, bool> extra;
  std::pmr::vector<std::variant<std::int32_t, std::pmr::string, std::pmr::vector<double>>> choices;
};

namespace detail {
inline std::uint64_t mix(std::uint64_t hash, std::string_view text) {
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash * 31 + text.size();
}
}  // namespace detail

// Reads every byte the root reaches (a cyclic list up to `steps` links), so that a region
// that lies about its contents is caught by the sanitizers; returns a digest of it.
inline std::uint64_t digest(const FuzzRoot& root, std::size_t steps) {
  using detail::mix;
  std::uint64_t hash = mix(14695981039346656037ull, root.name);
  for (const auto& word : root.words) hash = mix(hash, word);
  for (const auto& [number, flag] : root.pairs) hash = hash * 31 + static_cast<std::uint64_t>(number) + flag;
  for (const Link* link = root.list; link != nullptr && steps > 0; link = link->next, --steps) {
    hash = hash * 31 + static_cast<std::uint32_t>(link->value);
  }
  hash = hash * 31 + static_cast<std::uint8_t>(root.colour);
  std::uint64_t weightBits;
  std::memcpy(&weightBits, &root.weight, sizeof weightBits);
  hash = hash * 31 + weightBits;
  for (const auto& row : root.rows) {
    for (std::uint16_t cell : row) hash = hash * 31 + cell;
  }
  for (const auto& note : root.notes) hash = note ? mix(hash, *note) : hash * 31 + 7;
  hash = mix(hash * 31 + static_cast<std::uint16_t>(std::get<0>(root.extra)), std::get<1>(root.extra));
  for (const auto& choice : root.choices) {
    hash = hash * 31 + choice.index();
    if (const auto* text = std::get_if<std::pmr::string>(&choice)) hash = mix(hash, *text);
    if (const auto* reals = std::get_if<std::pmr::vector<double>>(&choice)) hash = hash * 31 + reals->size();
  }
  return hash * 2 + std::get<2>(root.extra);
}

}  // namespace plindo::fuzz
