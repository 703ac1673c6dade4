#include "backend/wcwidth.hpp"

#include <vector>

#include "quenlo_wcwidth.h"

namespace quenlo {

// The screen is measured as terminals draw it today: the older tables alone took emoji
// and later CJK for one cell, and the cursor drifted from the text.
std::int64_t gWidth(const Grapheme& g) {
  std::int32_t w = quenlo_wcwidth_wide(static_cast<std::int32_t>(g.gBaseChar));
  return w < 0 ? 0 : w;
}

std::int64_t gsWidth(const Graphemes& gs) {
  std::int64_t total = 0;
  for (const Grapheme& g : gs) total += gWidth(g);
  return total;
}

std::tuple<Graphemes, Graphemes, std::int64_t> splitAtWidthPrime(std::int64_t budget, const Graphemes& gs) {
  std::vector<Grapheme> taken;
  Graphemes rest = gs;
  while (!rest.empty()) {
    std::int64_t w = gWidth(rest.front());
    if (w > budget) break;
    budget -= w;
    taken.push_back(rest.front());
    rest = rest.tail();
  }
  return {Graphemes::fromRange(taken.begin(), taken.end()), rest, budget};
}

std::tuple<Graphemes, Graphemes, std::int64_t> splitAtWidth(std::int64_t budget, const Graphemes& gs) {
  auto [taken, rest, left] = splitAtWidthPrime(budget, gs);
  return {std::move(taken), std::move(rest), budget - left};
}

std::pair<Graphemes, std::int64_t> takeWidth(std::int64_t budget, const Graphemes& gs) {
  auto [taken, rest, width] = splitAtWidth(budget, gs);
  return {std::move(taken), width};
}

}  // namespace quenlo
