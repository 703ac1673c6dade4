/*
 * Combines Unit values into one whose deferred action, when forced, forces each part's action from
 * left to right; building the combination runs nothing. An empty list gives mempty, and the
 * thrower raises the error stimes reports for a non-positive count.
 */
#include "fulvane/fulvane.hpp"

namespace fulvane {

Unit operator+(const Unit& left, const Unit& right) {
  return Unit{platform::Lazy<std::monostate>::delay([left, right] {
    left.runUnit.force();
    return right.runUnit;
  })};
}

Unit sconcat(const Unit& head, const std::vector<Unit>& rest) {
  return Unit{platform::Lazy<std::monostate>::delay([head, rest] {
    head.runUnit.force();
    for (const Unit& u : rest) u.runUnit.force();
    return std::monostate{};
  })};
}

Unit mconcat(const std::vector<Unit>& units) {
  if (units.empty()) return mempty();
  return Unit{platform::Lazy<std::monostate>::delay([units] {
    for (const Unit& u : units) u.runUnit.force();
    return std::monostate{};
  })};
}

void throwNonPositiveMultiplier() { throw std::invalid_argument("stimes: positive multiplier expected"); }

}  // namespace fulvane
