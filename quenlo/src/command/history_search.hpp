#pragma once
// Incremental history search: ctrl-r searches older lines, ctrl-s newer ones, each
// typed character extends the term and the line shown jumps to the nearest line that
// contains it; any other key leaves the search with the line found.
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>

#include "command.hpp"
#include "command/hist_log.hpp"
#include "keys.hpp"
#include "line_state.hpp"

namespace quenlo {

// The line state shown while searching.
struct SearchMode {
  Graphemes searchTerm;      // text order
  InsertMode foundHistory;   // the cursor at the start of the match
  Direction direction = Direction::Reverse;
  friend bool operator==(const SearchMode&, const SearchMode&) = default;
};

// "(reverse-i-search)`term': " or "(i-search)`term': " then the found line; the
// prompt is not shown while searching.
Graphemes beforeCursor(const Graphemes& prompt, const SearchMode& s);
Graphemes afterCursor(const SearchMode& s);
std::u32string toResult(const SearchMode& s);

std::string showsPrec(int prec, const SearchMode& s);
std::string show(const SearchMode& s);
std::ostream& operator<<(std::ostream& os, const SearchMode& s);

std::u32string directionName(Direction d);
SearchMode startSearchMode(Direction d, const InsertMode& line);
// The character added to the end of the term; a mark joins the term's last grapheme.
SearchMode addChar(char32_t c, const SearchMode& s);
// The term without its last grapheme.
SearchMode delLastChar(const SearchMode& s);
// The found line as one grapheme list.
Graphemes saveSM(const SearchMode& s);

// The line with the cursor at the leftmost match of the term; an empty line has none.
std::optional<InsertMode> findInLine(const Graphemes& term, const Graphemes& line);

// Where a search of the history stopped: the number of lines passed over before the
// line found, and that line with the cursor at the leftmost match.
struct HistoryMatch {
  std::size_t skipped = 0;
  InsertMode found;
};

// The nearest line of `lines` (nearest first) that holds `term`, matched as findInLine
// does. Stored lines are searched as UTF-8 and turned into graphemes only when their
// bytes hold the term, so a search over a long history allocates almost nothing.
std::optional<HistoryMatch> findInHistLines(const Graphemes& term, const HistLines& lines);

// The search primitive for every history search. Walks from the line shown (not
// included) towards older lines (Reverse) or newer ones (Forward) to the nearest one
// that holds term. Gives that line, with the cursor at the match, and the position at
// it, in which `current` (the line shown, as edited) keeps its place. Absent when no
// line holds the term: the position is then unchanged. Usage, from a command:
//   if (auto hit = searchHistoryFor(term, d, listSave(s), m.histLog)) {
//     m.histLog = hit->second;  // then show hit->first
//   }
std::optional<std::pair<InsertMode, HistLog>> searchHistoryFor(const Graphemes& term, Direction d,
                                                               const Graphemes& current, const HistLog& h);

// Searches older lines for the term of s: from the found line itself when
// `includeCurrent`, else from the nearest older line. Gives the new state and the
// history positioned at the line found; the lines passed over and the found line of s
// move to the newer side, nearest first, as stepping back one line at a time would.
std::optional<std::pair<SearchMode, HistLog>> searchBackwards(bool includeCurrent, const SearchMode& s,
                                                              const HistLog& h);

// meta-j and meta-k: prefix search newer and older; ctrl-r and ctrl-s: incremental
// search older and newer. Other keys are left to the enclosing key map.
KeyCommand<InsertMode, InsertMode> searchHistory();

}  // namespace quenlo
