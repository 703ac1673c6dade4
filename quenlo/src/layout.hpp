#pragma once
// The window's size as the line editor sees it.
#include <cstdint>
#include <ostream>
#include <string>

namespace quenlo {

// The window's size in character cells.
struct Layout {
  std::int64_t width = 0;
  std::int64_t height = 0;
  friend bool operator==(const Layout&, const Layout&) = default;
};

std::string showsPrec(int prec, const Layout& l);
std::string show(const Layout& l);
std::ostream& operator<<(std::ostream& os, const Layout& l);

}  // namespace quenlo
