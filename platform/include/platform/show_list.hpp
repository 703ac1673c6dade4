#pragma once
// The printed form of a list: "[", the printed items separated by ",", and "]".
#include <string>

namespace platform {

template <class Range, class ShowItem>
std::string showList(const Range& items, ShowItem showItem) {
  std::string out = "[";
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += ',';
    first = false;
    out += showItem(item);
  }
  out += ']';
  return out;
}

}  // namespace platform
