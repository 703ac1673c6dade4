#include "vi/brace_match.hpp"

#include <array>

#include "edit_primitives.hpp"

namespace quenlo::vi {

namespace {

struct BracePair {
  char32_t open;
  char32_t close;
};
constexpr std::array<BracePair, 3> braceList{{{U'(', U')'}, {U'[', U']'}, {U'{', U'}'}}};

// The scan from the brace g at the insert cursor: rightward over what follows an
// opening brace, else leftward over what precedes a closing one.
struct Scan {
  bool rightward;
  Graphemes taken;  // the partner first
  Graphemes rest;
};

std::optional<Scan> scanFromCursor(const InsertMode& s) {
  if (s.after.empty()) return std::nullopt;
  const char32_t c = baseChar(s.after.front());
  if (auto close = matchingRightBrace(c)) {
    if (auto found = scanBraces(c, *close, s.after.tail())) return Scan{true, found->first, found->second};
  }
  if (auto open = matchingLeftBrace(c)) {
    if (auto found = scanBraces(c, *open, s.before)) return Scan{false, found->first, found->second};
  }
  return std::nullopt;
}

}  // namespace

std::optional<char32_t> matchingRightBrace(char32_t c) {
  for (const BracePair& p : braceList) {
    if (p.open == c) return p.close;
  }
  return std::nullopt;
}

std::optional<char32_t> matchingLeftBrace(char32_t c) {
  for (const BracePair& p : braceList) {
    if (p.close == c) return p.open;
  }
  return std::nullopt;
}

std::optional<std::pair<Graphemes, Graphemes>> scanBraces(char32_t own, char32_t partner, const Graphemes& gs) {
  std::int64_t depth = 1;
  Graphemes taken;
  Graphemes rest = gs;
  while (!rest.empty()) {
    const Grapheme& g = rest.front();
    if (baseChar(g) == own) {
      ++depth;
    } else if (baseChar(g) == partner) {
      --depth;
    }
    taken = taken.cons(g);
    rest = rest.tail();
    if (depth == 0) return std::pair{taken, rest};
  }
  return std::nullopt;
}

InsertMode findMatchingBrace(const InsertMode& s) {
  const auto scan = scanFromCursor(s);
  if (!scan) return s;
  if (scan->rightward) {
    // The brace and what lies between pass before the cursor, nearest first.
    return {detail::append(scan->taken.tail(), s.before.cons(s.after.front())), scan->rest.cons(scan->taken.front())};
  }
  // Taken leftward, the partner first: already in line order.
  return {scan->rest, detail::append(scan->taken, s.after)};
}

std::pair<Graphemes, InsertMode> deleteMatchingBrace(const InsertMode& s) {
  const auto scan = scanFromCursor(s);
  if (!scan) return {Graphemes{}, s};
  if (scan->rightward) {
    return {detail::reverseOnto(scan->taken, Graphemes{}).cons(s.after.front()), InsertMode{s.before, scan->rest}};
  }
  return {detail::append(scan->taken, Graphemes{s.after.front()}), InsertMode{scan->rest, s.after.tail()}};
}

}  // namespace quenlo::vi
