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
#include "command/history_commands.hpp"
#include "keys.hpp"
#include "layers.hpp"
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

// Searches older lines for the term of s: from the found line itself when
// `includeCurrent`, else from the nearest older line. Gives the new state and the
// history positioned at the line found; the lines passed over and the found line of s
// move to the newer side, nearest first, as stepping back one line at a time would.
std::optional<std::pair<SearchMode, HistLog>> searchBackwards(bool includeCurrent, const SearchMode& s,
                                                              const HistLog& h);

// One search step in the direction of s, on the context's history: the new state, or
// the bell with the history unchanged.
template <class M>
  requires MonadState<M, HistLog>
std::variant<Effect, SearchMode> doSearch(M& m, bool includeCurrent, const SearchMode& s) {
  const bool forward = s.direction == Direction::Forward;
  const HistLog h = get<HistLog>(m);
  auto found = searchBackwards(includeCurrent, s, forward ? mirror(h) : h);
  if (!found) return Effect(RingBell{});
  put<HistLog>(m, forward ? mirror(found->second) : std::move(found->second));
  return std::move(found->first);
}

namespace detail {

template <class M>
Command<M, SearchMode, SearchMode> searchStep(bool includeCurrent, Direction d) {
  return [includeCurrent, d](const SearchMode& s) {
    SearchMode turned = s;
    turned.direction = d;
    return simpleCommand<M>(
        [includeCurrent, turned](M& m, const SearchMode&) { return doSearch(m, includeCurrent, turned); }, s);
  };
}

// Waits for a key of the search; leaving it hands the key, unconsumed, to the
// enclosing key map with the found line as the state.
template <class M>
Command<M, SearchMode, InsertMode> keepSearching() {
  const KeyCommand<M, SearchMode, SearchMode> searching = choiceCmd<Command<M, SearchMode, SearchMode>>({
      useChar([](char32_t c) {
        return Command<M, SearchMode, SearchMode>([c](const SearchMode& s) {
          return simpleCommand<M>([c](M& m, const SearchMode& st) { return doSearch(m, true, addChar(c, st)); }, s);
        });
      }),
      useKey(ctrlChar(U'r'), searchStep<M>(false, Direction::Reverse)),
      useKey(ctrlChar(U's'), searchStep<M>(false, Direction::Forward)),
      useKey(simpleKey(Backspace{}), Command<M, SearchMode, SearchMode>(change(delLastChar))),
  });
  const Command<M, SearchMode, InsertMode> leave = change([](const SearchMode& s) { return s.foundHistory; });
  return keyChoiceCmd<M, SearchMode, InsertMode>({
      followedBy(searching, [](const SearchMode& s) { return keepSearching<M>()(s); }),
      withoutConsuming(leave),
  });
}

template <class M>
Command<M, InsertMode, InsertMode> startSearch(Direction d) {
  return andThen(change([d](const InsertMode& line) { return startSearchMode(d, line); }),
                 [](const SearchMode& s) { return keepSearching<M>()(s); });
}

}  // namespace detail

// meta-j and meta-k: prefix search newer and older; ctrl-r and ctrl-s: incremental
// search older and newer. Other keys are left to the enclosing key map.
template <class M>
  requires MonadState<M, HistLog>
KeyCommand<M, InsertMode, InsertMode> searchHistory() {
  using Cmd = Command<M, InsertMode, InsertMode>;
  return choiceCmd<Cmd>({
      useKey(metaChar(U'j'), Cmd(searchForPrefix<M>(Direction::Forward))),
      useKey(metaChar(U'k'), Cmd(searchForPrefix<M>(Direction::Reverse))),
      useKey(ctrlChar(U'r'), detail::startSearch<M>(Direction::Reverse)),
      useKey(ctrlChar(U's'), detail::startSearch<M>(Direction::Forward)),
  });
}

}  // namespace quenlo
