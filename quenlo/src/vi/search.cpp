/*
 * Runs the search prompt. viEnterSearch shows an empty SearchEntry, and promptStep loops over
 * keys, editing the entry until Enter runs viSearchHist or another key restores the line. The line
 * at entry is carried through every step, so closing the prompt returns to it. viSearchHist
 * searches the history through the LineEditor; on a hit it moves the history log on and remembers
 * the term.
 */
#include "vi/search.hpp"

#include <utility>

#include "command/history_search.hpp"
#include "edit_primitives.hpp"
#include "editor.hpp"
#include "keys.hpp"

namespace quenlo::vi {

Graphemes beforeCursor(const Graphemes& prompt, const SearchEntry& e) {
  // Shown left of the cursor: the prompt, then the search character, then the typed text up to the
  // cursor.
  return detail::append(prompt, beforeCursor(Graphemes{baseGrapheme(e.searchChar)}, e.entryState));
}

Graphemes afterCursor(const SearchEntry& e) { return afterCursor(e.entryState); }

Graphemes searchText(const SearchEntry& e) { return listSave(e.entryState); }

namespace {

using EntryEdit = InsertMode (*)(const InsertMode&);

CmdM<CommandMode> promptStep(const CommandMode& line, Direction dir, const SearchEntry& e);

// The prompt's own editing keys; each shows the prompt again and waits for the next key.
KeyCommand<SearchEntry, SearchEntry> editEntry() {
  using Cmd = Command<SearchEntry, SearchEntry>;
  const auto modifySE = [](EntryEdit f) {
    return change<SearchEntry>([f](const SearchEntry& e) { return SearchEntry{f(e.entryState), e.searchChar}; });
  };
  return choiceCmd<Cmd>({
      useChar([](char32_t c) {
        return change<SearchEntry>(
            [c](const SearchEntry& e) { return SearchEntry{insertChar(c, e.entryState), e.searchChar}; });
      }),
      useKey(simpleKey(LeftKey{}), modifySE([](const InsertMode& s) { return goLeft(s); })),
      useKey(simpleKey(RightKey{}), modifySE([](const InsertMode& s) { return goRight(s); })),
      useKey(simpleKey(Backspace{}), modifySE(deletePrev)),
      useKey(simpleKey(Delete{}), modifySE(deleteNext)),
  });
}

CmdM<CommandMode> promptStep(const CommandMode& line, Direction dir, const SearchEntry& e) {
  using Cmd = Command<SearchEntry, CommandMode>;
  static const KeyCommand<SearchEntry, SearchEntry> edits = editEntry();
  const Cmd again = [line, dir](const SearchEntry& next) { return promptStep(line, dir, next); };
  const Cmd search = [line, dir](const SearchEntry& done) { return viSearchHist(dir, searchText(done))(line); };
  const Cmd close = [line](const SearchEntry&) { return setState(line); };
  return keyChoiceCmd<SearchEntry, CommandMode>({
      followedBy(edits, again),
      useKey(simpleChar(U'\n'), search),
      withoutConsuming(close),
  })(e);
}

}  // namespace

Command<CommandMode, CommandMode> viEnterSearch(char32_t c, Direction dir) {
  return [c, dir](const CommandMode& line) {
    return bindCmd(setState(SearchEntry{emptyIM, c}),
                   [line, dir](const SearchEntry& e) { return promptStep(line, dir, e); });
  };
}

Command<CommandMode, CommandMode> viSearchHist(Direction dir, Graphemes text) {
  return [dir, text = std::move(text)](const CommandMode& line) {
    return CmdM<CommandMode>::Action([dir, text, line](LineEditor& m) {
      // An empty entry reuses the last search term, so the search key followed by Enter repeats
      // it.
      const Graphemes term = text.empty() ? m.vi.lastSearch : text;
      auto hit = searchHistoryFor(term, dir, listSave(line), m.histLog);
      // With no hit the bell rings and the line stays as it was. The history log and the last
      // search are left untouched.
      if (!hit) return CmdM<CommandMode>::DoEffect(RingBell{}, setState(line));
      m.histLog = std::move(hit->second);
      m.vi.lastSearch = term;
      // On a hit the found entry becomes the line, in command mode, with the cursor set by
      // enterCommandModeRight.
      return setState(enterCommandModeRight(hit->first));
    });
  };
}

}  // namespace quenlo::vi
