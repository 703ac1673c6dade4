/*
 * Implements incremental and prefix history search on top of HistLog. A SearchMode carries the
 * term, the line found with the cursor at the match, and the direction. Each key of the search
 * extends or shortens the term or repeats the search. doSearch runs searchBackwards on the
 * editor's history, mirroring it for Forward so that only pastHistory is walked, and stepBack
 * moves the position to the line found. Within a line the leftmost match wins, across lines the
 * nearest. Leaving the search hands the found line back as an InsertMode.
 */
#include "command/history_search.hpp"

#include "command/history_commands.hpp"
#include "edit_primitives.hpp"
#include "editor.hpp"
#include "platform/show.hpp"

namespace quenlo {

namespace {

// Whether the graphemes from `at` on begin with the term.
bool startsWith(Graphemes::const_iterator at, const Graphemes& term) {
  // A default-constructed iterator is taken as the end of the list.
  const Graphemes::const_iterator end;
  for (const Grapheme& g : term) {
    if (at == end || !(*at == g)) return false;
    ++at;
  }
  // An empty term matches at any position.
  return true;
}

// The line split before position p: the first p graphemes nearest first, and the rest.
InsertMode splitAt(const Graphemes& line, std::size_t p) {
  Graphemes before;
  Graphemes rest = line;
  // p must not exceed the line's length, since front and tail are called unchecked; line "abc"
  // with p 1 gives before "a" and rest "bc".
  for (; p > 0; --p) {
    before = before.cons(rest.front());
    rest = rest.tail();
  }
  return InsertMode{before, rest};
}

}  // namespace

// The prompt is ignored while searching.
Graphemes beforeCursor(const Graphemes&, const SearchMode& s) {
  const std::u32string opening = U"(" + directionName(s.direction) + U")`";
  // foundHistory.before is nearest first, so it is reversed into reading order; the pieces are
  // then put in front one by one, so term "ab" and text "x" before the match show as
  // (reverse-i-search)`ab': x.
  Graphemes shown = detail::append(stringToGraphemes(U"': "), detail::reverse(s.foundHistory.before));
  shown = detail::append(s.searchTerm, shown);
  return detail::append(stringToGraphemes(opening), shown);
}

Graphemes afterCursor(const SearchMode& s) { return s.foundHistory.after; }

// The result is the found line, not the search prompt.
std::u32string toResult(const SearchMode& s) { return toResult(s.foundHistory); }

std::string showsPrec(int prec, const SearchMode& s) {
  std::string out = "SearchMode {searchTerm = " + show(s.searchTerm) + ", foundHistory = " + show(s.foundHistory) +
                    ", direction = " + (s.direction == Direction::Forward ? "Forward" : "Reverse") + "}";
  return platform::showParen(prec >= 11, std::move(out));
}

std::string show(const SearchMode& s) { return showsPrec(0, s); }

std::ostream& operator<<(std::ostream& os, const SearchMode& s) { return os << show(s); }

std::u32string directionName(Direction d) {
  return d == Direction::Reverse ? U"reverse-i-search" : U"i-search";
}

// A new search starts with an empty term, and the current line, cursor unchanged, as the found
// line.
SearchMode startSearchMode(Direction d, const InsertMode& line) { return SearchMode{Graphemes{}, line, d}; }

SearchMode addChar(char32_t c, const SearchMode& s) {
  SearchMode out = s;
  // The term is treated as the text before a cursor at its end, so insertChar adds c there and
  // joins a mark to the last grapheme; the reversals convert between text order and InsertMode's
  // nearest-first order.
  out.searchTerm = detail::reverse(insertChar(c, InsertMode{detail::reverse(s.searchTerm), Graphemes{}}).before);
  return out;
}

SearchMode delLastChar(const SearchMode& s) {
  // Backspace on an empty term changes nothing.
  if (s.searchTerm.empty()) return s;
  SearchMode out = s;
  // Reversed, the last grapheme comes first, so tail drops it.
  out.searchTerm = detail::reverse(detail::reverse(s.searchTerm).tail());
  return out;
}

Graphemes saveSM(const SearchMode& s) { return listSave(s.foundHistory); }

std::optional<InsertMode> findInLine(const Graphemes& term, const Graphemes& line) {
  std::size_t p = 0;
  // Start positions are tried left to right, so the leftmost match wins; an empty line gives
  // nullopt even for an empty term.
  for (auto it = line.begin(); it != line.end(); ++it, ++p) {
    if (startsWith(it, term)) return splitAt(line, p);
  }
  return std::nullopt;
}

std::optional<HistoryMatch> findInHistLines(const Graphemes& term, const HistLines& lines) {
  // The term's UTF-8 is the needle, so stored lines whose bytes lack it are passed over unbuilt;
  // findInLine accepts only lines holding the term, as findInLines requires.
  auto found = findInLines(lines, graphemesUtf8(term), [&](const Graphemes& line) { return findInLine(term, line); });
  if (!found) return std::nullopt;
  return HistoryMatch{found->first, std::move(found->second)};
}

std::optional<std::pair<InsertMode, HistLog>> searchHistoryFor(const Graphemes& term, Direction d,
                                                               const Graphemes& current, const HistLog& h) {
  // Forward is done by mirroring: the newer side becomes the one walked, and the result is
  // mirrored back.
  const HistLog from = d == Direction::Forward ? mirror(h) : h;
  auto found = findInHistLines(term, from.pastHistory);
  if (!found) return std::nullopt;
  // The lines passed over plus the found one: skipped 2 means three steps back, leaving current
  // and the two passed over on the newer side.
  HistLog at = stepBack(current, found->skipped + 1, from).second;
  return std::pair{std::move(found->found), d == Direction::Forward ? mirror(at) : std::move(at)};
}

std::optional<std::pair<SearchMode, HistLog>> searchBackwards(bool includeCurrent, const SearchMode& s,
                                                              const HistLog& h) {
  const Graphemes current = saveSM(s);
  if (includeCurrent) {
    // The found line is tried first, so a longer term can keep the same line; the history is then
    // unchanged.
    if (auto hit = findInLine(s.searchTerm, current)) return std::pair{SearchMode{s.searchTerm, *hit, s.direction}, h};
  }
  // Always Reverse here, since doSearch mirrors the history for a forward search.
  auto found = searchHistoryFor(s.searchTerm, Direction::Reverse, current, h);
  if (!found) return std::nullopt;
  return std::pair{SearchMode{s.searchTerm, std::move(found->first), s.direction}, std::move(found->second)};
}

namespace {

// One search step in the direction of s, on the editor's history: the new state, or
// the bell with the history unchanged.
std::variant<Effect, SearchMode> doSearch(LineEditor& m, bool includeCurrent, const SearchMode& s) {
  const bool forward = s.direction == Direction::Forward;
  const HistLog& h = m.histLog;
  auto found = searchBackwards(includeCurrent, s, forward ? mirror(h) : h);
  // On a miss the bell rings and the editor's history is left alone.
  if (!found) return Effect(RingBell{});
  m.histLog = forward ? mirror(found->second) : std::move(found->second);
  return std::move(found->first);
}


Command<SearchMode, SearchMode> searchStep(bool includeCurrent, Direction d) {
  return [includeCurrent, d](const SearchMode& s) {
    // The key's direction replaces the state's, so ctrl-s during a reverse search turns it around
    // for later characters too.
    SearchMode turned = s;
    turned.direction = d;
    // The repeat keys pass includeCurrent false, so the search moves past the line already found.
    return simpleCommand(
        [includeCurrent, turned](LineEditor& m, const SearchMode&) { return doSearch(m, includeCurrent, turned); }, s);
  };
}

// Waits for a key of the search; leaving it hands the key, unconsumed, to the
// enclosing key map with the found line as the state.
CmdM<InsertMode> keepSearching(const SearchMode& s) {
  using Searching = Command<SearchMode, SearchMode>;
  // Built once; each key the search handles runs keepSearching again, and any other key reaches
  // leave.
  static const Command<SearchMode, InsertMode> wait = [] {
    const KeyCommand<SearchMode, SearchMode> searching = choiceCmd<Searching>({
        named("addChar", charCommand<SearchMode>([](LineEditor& m, char32_t c, const SearchMode& st) {
          // A typed character searches from the found line itself, so the line stays while it
          // still holds the longer term.
          return doSearch(m, true, addChar(c, st));
        })),
        useKey(ctrlChar(U'r'), "searchStep Reverse", searchStep(false, Direction::Reverse)),
        useKey(ctrlChar(U's'), "searchStep Forward", searchStep(false, Direction::Forward)),
        useKey(simpleKey(Backspace{}), "delLastChar", Searching(change(delLastChar))),
    });
    // Leaving keeps the found line with its cursor at the match; the term is dropped.
    const Command<SearchMode, InsertMode> leave = change([](const SearchMode& st) { return st.foundHistory; });
    return keyChoiceCmd<SearchMode, InsertMode>({
        followedBy(searching, keepSearching),
        named("leave", withoutConsuming(leave)),
    });
  }();
  return wait(s);
}

Command<InsertMode, InsertMode> startSearch(Direction d) {
  return andThen(change([d](const InsertMode& line) { return startSearchMode(d, line); }), keepSearching);
}

}  // namespace

KeyCommand<InsertMode, InsertMode> searchHistory() {
  using Cmd = Command<InsertMode, InsertMode>;
  return choiceCmd<Cmd>({
      useKey(metaChar(U'j'), "searchForPrefix Forward", searchForPrefix(Direction::Forward)),
      useKey(metaChar(U'k'), "searchForPrefix Reverse", searchForPrefix(Direction::Reverse)),
      useKey(ctrlChar(U'r'), "incrementalSearch Reverse", startSearch(Direction::Reverse)),
      useKey(ctrlChar(U's'), "incrementalSearch Forward", startSearch(Direction::Forward)),
  });
}

}  // namespace quenlo
