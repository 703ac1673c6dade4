#pragma once
// The position of one line edit in the history (HistLog), with stepping to older and
// newer lines.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "history.hpp"
#include "line_state.hpp"

namespace quenlo {

// One side of the history around the line shown, nearest line first. Lines left
// after an edit are kept as graphemes; stored lines that were not changed stay in the
// history as runs of entries, turned into graphemes only when one is shown, so a
// position in a long history costs nothing per entry.
class HistLines {
 public:
  // `count` stored entries from entry `first` (0 is the newest), nearest first, going
  // towards older entries (step +1) or newer ones (step -1).
  struct Run {
    History entries;
    std::size_t first = 0;
    std::size_t count = 0;
    int step = 1;
  };
  // One edited line, or a run of stored ones.
  using Segment = std::variant<Graphemes, Run>;

  HistLines() = default;
  // The lines as they are given, nearest first.
  HistLines(const platform::PList<Graphemes>& lines);  // NOLINT(google-explicit-constructor)
  // Every entry of h, newest first.
  static HistLines stored(const History& h);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The nearest line and the rest; the side must not be empty.
  std::pair<Graphemes, HistLines> pop() const;
  Graphemes front() const { return pop().first; }
  HistLines tail() const { return pop().second; }
  // With one more line in front, kept as graphemes.
  HistLines cons(Graphemes line) const;
  // With a run of entries in front, joined to the run there when it continues it.
  HistLines consRun(const Run& run) const;
  const platform::PList<Segment>& segments() const { return segments_; }
  // Without the first segment; the side must not be empty.
  HistLines withoutFirstSegment() const;

  // All lines as graphemes (O(n); for tests and printing).
  platform::PList<Graphemes> toList() const;
  operator platform::PList<Graphemes>() const { return toList(); }  // NOLINT(google-explicit-constructor)
  friend bool operator==(const HistLines& a, const HistLines& b);

 private:
  platform::PList<Segment> segments_;
  std::size_t size_ = 0;
};

// The graphemes of a stored entry.
Graphemes entryGraphemes(std::string_view bytes);
// Whether a stored entry's graphemes are line's, without making them.
bool entryMatches(std::string_view bytes, const Graphemes& line);
// The UTF-8 text of a line.
std::string graphemesUtf8(const Graphemes& line);

namespace detail {
bool bytesHold(std::string_view bytes, std::string_view needle);
}  // namespace detail

// The first line of `lines`, nearest first, for which cond gives a value: the number
// of lines passed over before it, and that value. A stored line whose UTF-8 does not
// hold `needle` is passed over without being turned into graphemes, so cond must give
// nothing for a line whose text does not contain needle.
template <class Cond>
auto findInLines(const HistLines& lines, std::string_view needle, const Cond& cond)
    -> std::optional<std::pair<std::size_t, typename decltype(cond(std::declval<const Graphemes&>()))::value_type>> {
  std::size_t passed = 0;
  for (const HistLines::Segment& segment : lines.segments()) {
    if (const auto* line = std::get_if<Graphemes>(&segment)) {
      if (auto found = cond(*line)) return std::pair{passed, std::move(*found)};
      ++passed;
      continue;
    }
    const HistLines::Run& run = std::get<HistLines::Run>(segment);
    decltype(cond(std::declval<const Graphemes&>())) found;
    const auto look = [&](std::string_view bytes, bool usual) {
      // The graphemes of a usual entry spell its bytes (less leading marks).
      if (usual && !detail::bytesHold(bytes, needle)) return false;
      found = cond(entryGraphemes(bytes));
      return found.has_value();
    };
    const std::size_t skipped = History::Store::scan(run.entries, run.first, run.count, run.step, look);
    if (found) return std::pair{passed + skipped, std::move(*found)};
    passed += run.count;
  }
  return std::nullopt;
}

// The lines around the one shown. Newest to oldest: futureHistory reversed, the line
// shown, pastHistory. The last line of futureHistory is the line being edited.
struct HistLog {
  HistLines pastHistory;    // nearest first
  HistLines futureHistory;  // nearest first
  friend bool operator==(const HistLog&, const HistLog&) = default;
};

std::string showsPrec(int prec, const HistLog& h);
std::string show(const HistLog& h);
std::ostream& operator<<(std::ostream& os, const HistLog& h);

enum class Direction { Forward, Reverse };
std::string show(Direction d);
std::ostream& operator<<(std::ostream& os, Direction d);

// Every stored line in pastHistory, newest first; the position at the line being
// edited. O(1): no entry is looked at.
HistLog histLog(const History& h);

// (the nearest older line, the position at it); absent when there is none.
std::optional<std::pair<Graphemes, HistLog>> prevHistoryM(const Graphemes& current, const HistLog& h);

// Moves `steps` (at least 1, at most pastHistory's size) lines towards older ones:
// current and the lines passed over go to futureHistory, nearest first, as stepping
// one line at a time would. Gives the line arrived at and the new position; stored
// lines passed over are not looked at.
std::pair<Graphemes, HistLog> stepBack(const Graphemes& current, std::size_t steps, const HistLog& h);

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
