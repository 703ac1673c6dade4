#pragma once
// Lazy values that record when they are forced, and failing ones.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/lazy.hpp"

namespace fulvane_test {

using platform::Lazy;

// Hands out deferred values that note their id in `order` when forced.
struct ForceLog {
  std::vector<int> order;
  Lazy<int> make(int id) {
    return Lazy<int>::delay([this, id] {
      order.push_back(id);
      return id;
    });
  }
};

inline Lazy<int> failing(const char* what) {
  return Lazy<int>::delay([what]() -> int { throw std::runtime_error(what); });
}

inline std::string failureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace fulvane_test
