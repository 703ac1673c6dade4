// Evaluating a value completely: a failure hidden in a pending cell surfaces at rnf,
// where the caller chose, not later where the cell happens to be read.
#include <iostream>
#include <stdexcept>
#include <utility>

#include "fulvane/fulvane.hpp"

using platform::Lazy;

int main() {
  const std::pair<Lazy<int>, Lazy<int>> cells{Lazy<int>::delay([] { return 6 * 7; }),
                                              Lazy<int>::delay([]() -> int { throw std::runtime_error("no value"); })};
  try {
    fulvane::rnf(cells);
  } catch (const std::runtime_error& e) {
    std::cout << "evaluating failed: " << e.what() << '\n';
  }
  std::cout << "first cell: " << *cells.first << '\n';
}
