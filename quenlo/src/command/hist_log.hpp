#pragma once
// The position of one line edit in the history (HistLog), with stepping to older and
// newer lines.
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "history.hpp"
#include "line_state.hpp"

namespace quenlo {

// The lines around the one shown. Newest to oldest: futureHistory reversed, the line
// shown, pastHistory. The last line of futureHistory is the line being edited.
struct HistLog {
  platform::PList<Graphemes> pastHistory;    // nearest first
  platform::PList<Graphemes> futureHistory;  // nearest first
  friend bool operator==(const HistLog&, const HistLog&) = default;
};

std::string showsPrec(int prec, const HistLog& h);
std::string show(const HistLog& h);
std::ostream& operator<<(std::ostream& os, const HistLog& h);

enum class Direction { Forward, Reverse };
std::string show(Direction d);
std::ostream& operator<<(std::ostream& os, Direction d);

// Every stored line in pastHistory, newest first; the position at the line being edited.
HistLog histLog(const History& h);

// (the nearest older line, the position at it); absent when there is none.
std::optional<std::pair<Graphemes, HistLog>> prevHistoryM(const Graphemes& current, const HistLog& h);

// The past and future exchanged.
inline HistLog mirror(const HistLog& h) { return HistLog{h.futureHistory, h.pastHistory}; }

// One step towards older lines; with none the line stays and the cursor goes to its end.
template <Save S>
std::pair<S, HistLog> prevHistory(const S& s, const HistLog& h) {
  const Graphemes current = listSave(s);
  if (auto step = prevHistoryM(current, h)) return {listRestore<S>(step->first), std::move(step->second)};
  return {listRestore<S>(current), h};
}

// Jumps to the oldest line.
template <Save S>
std::pair<S, HistLog> firstHistory(const S& s, const HistLog& h) {
  Graphemes line = listSave(s);
  HistLog at = h;
  while (auto step = prevHistoryM(line, at)) {
    line = std::move(step->first);
    at = std::move(step->second);
  }
  return {listRestore<S>(line), std::move(at)};
}

}  // namespace quenlo
