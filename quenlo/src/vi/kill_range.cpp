#include "vi/kill_range.hpp"

#include <vector>

#include "edit_primitives.hpp"

namespace quenlo::vi {

namespace {

Graphemes firstN(const Graphemes& gs, std::size_t n) {
  std::vector<Grapheme> out;
  out.reserve(n);
  for (auto it = gs.begin(); out.size() < n && it != gs.end(); ++it) out.push_back(*it);
  return detail::listFromVector(std::move(out));
}

}  // namespace

std::pair<Graphemes, InsertMode> killBetween(const InsertMode& from, const InsertMode& to) {
  // A motion moves the cursor by taking graphemes off one side and putting them on
  // the other, so the part before the cursor of the state further left is shared, as
  // the same nodes, by the other. Walk both from the cursor until one reaches the
  // other: the steps taken are the distance.
  const auto fromStart = from.before.begin();
  const auto toStart = to.before.begin();
  auto overTo = toStart;      // reaches fromStart when the motion went right
  auto overFrom = fromStart;  // reaches toStart when it went left
  for (std::size_t d = 0;; ++d) {
    if (overTo == fromStart) return {firstN(from.after, d), InsertMode{from.before, to.after}};
    if (overFrom == toStart) return {firstN(to.after, d), InsertMode{to.before, from.after}};
    if (overTo == to.before.end() && overFrom == from.before.end()) break;
    if (overTo != to.before.end()) ++overTo;
    if (overFrom != from.before.end()) ++overFrom;
  }
  // No shared nodes (a motion that rebuilt the line): count the positions instead.
  return deleteFromDiffPrime(from, to);
}

KillHelper countedKill(const KillHelper& helper, std::int64_t n) {
  const auto* move = std::get_if<SimpleMove>(&helper);
  if (!move) return helper;
  return GenericKill{[motion = move->motion, n](const InsertMode& s) { return killBetween(s, repeatN(n, motion, s)); }};
}

}  // namespace quenlo::vi
