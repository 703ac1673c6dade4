/*
 * Implements the kill helpers. A SimpleMove runs its motion, and deleteFromDiffPrime removes the
 * graphemes between the old and the new cursor, whichever way it moved; a GenericKill picks the
 * killed text itself. applyArgHelper repeats a motion the argument's count, while a GenericKill
 * runs once.
 */
#include "command/kill_ring.hpp"

#include <cstddef>

namespace quenlo {

namespace {
// (the first n graphemes, the rest).
std::pair<Graphemes, Graphemes> splitAt(std::size_t n, Graphemes gs) {
  std::vector<Grapheme> taken;
  // Stops when gs runs out, so an n past its length takes all of it.
  while (n-- > 0 && !gs.empty()) {
    taken.push_back(gs.front());
    gs = gs.tail();
  }
  return {Graphemes::fromRange(taken.begin(), taken.end()), std::move(gs)};
}
}  // namespace

const KillHelper killAll = GenericKill{[](const InsertMode& s) {
  // before is nearest first, so reversing it onto after gives the whole line in reading order, and
  // the line left is empty.
  return std::pair<Graphemes, InsertMode>(detail::reverseOnto(s.before, s.after), emptyIM);
}};

std::pair<Graphemes, InsertMode> deleteFromDiffPrime(const InsertMode& before, const InsertMode& after) {
  const auto nBefore = static_cast<std::int64_t>(before.before.size());
  const auto nAfter = static_cast<std::int64_t>(after.before.size());
  // The cursor moved d graphemes: from 5 to 2, d is -3 and the three graphemes after the new
  // cursor are killed, keeping the text after the old cursor.
  const std::int64_t d = nAfter - nBefore;
  if (d < 0) {
    auto [killed, rest] = splitAt(static_cast<std::size_t>(-d), after.after);
    return {std::move(killed), InsertMode{after.before, before.after}};
  }
  // For d of 0 or more, the d graphemes after the old cursor are killed; d 0 kills nothing.
  auto [killed, rest] = splitAt(static_cast<std::size_t>(d), before.after);
  return {std::move(killed), InsertMode{before.before, after.after}};
}

std::pair<Graphemes, InsertMode> applyHelper(const KillHelper& helper, const InsertMode& s) {
  if (const auto* move = std::get_if<SimpleMove>(&helper)) return deleteFromDiffPrime(s, move->motion(s));
  return std::get<GenericKill>(helper).kill(s);
}

std::pair<Graphemes, InsertMode> applyArgHelper(const KillHelper& helper, const ArgMode<InsertMode>& s) {
  if (const auto* move = std::get_if<SimpleMove>(&helper))
    return deleteFromDiffPrime(s.argState, detail::repeatN(s.arg, move->motion, s.argState));
  return std::get<GenericKill>(helper).kill(s.argState);
}

}  // namespace quenlo
