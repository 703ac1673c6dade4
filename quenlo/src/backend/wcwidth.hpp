#pragma once
// Widths of graphemes in terminal cells, and cutting a line at a column budget.
#include <cstdint>
#include <tuple>
#include <utility>

#include "line_state.hpp"

namespace quenlo {

// 0, 1 or 2: the width of the base character; marks add nothing and a control
// character (such as the ESC of an embedded control sequence) takes no cell. Wide and
// fullwidth characters of a current Unicode (emoji among them) take two.
std::int64_t gWidth(const Grapheme& g);
std::int64_t gsWidth(const Graphemes& gs);

// (taken, left over, columns left). Stops at the first grapheme wider than what is
// left; zero-width graphemes after a full budget are still taken.
std::tuple<Graphemes, Graphemes, std::int64_t> splitAtWidthPrime(std::int64_t budget, const Graphemes& gs);
// (taken, left over, width taken).
std::tuple<Graphemes, Graphemes, std::int64_t> splitAtWidth(std::int64_t budget, const Graphemes& gs);
// (taken, width taken).
std::pair<Graphemes, std::int64_t> takeWidth(std::int64_t budget, const Graphemes& gs);

}  // namespace quenlo
