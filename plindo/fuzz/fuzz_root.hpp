#pragma once
// The root type the import fuzz target reads: one of each kind of field a region can hold.
#include <cstdint>
#include <optional>
#include <tuple>
#include <memory_resource>
#include <string>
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

// Reads every byte the root reaches (a cyclic list up to `steps` links), so that a region
// that lies about its contents is caught by the sanitizers; returns a digest of it.
std::uint64_t digest(const FuzzRoot& root, std::size_t steps);

// The import fuzz entry: any bytes, never a crash.
int importOneInput(const std::uint8_t* data, std::size_t size);

}  // namespace plindo::fuzz
