#pragma once
// Listing completion candidates below the line: a question first when there are many,
// columns filled down that fit the terminal width, and a "----More----" pager that
// shows a screenful at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "command.hpp"
#include "completion.hpp"
#include "keys.hpp"
#include "line_state.hpp"
#include "prefs.hpp"
#include "layout.hpp"

namespace quenlo {

// A word of a listing with its width in cells, measured once.
struct ListedWord {
  std::string text;  // control characters already in caret notation
  std::int64_t width = 0;
};

// The text as the user should see it: control characters in caret notation ("^[" for
// ESC, "^?" for DEL, "M-^[" for U+009B), so that a candidate cannot send the terminal
// a control sequence. Undecodable bytes become U+FFFD.
std::string caretNotation(std::string_view text);

// The word in caret notation with its width (wide characters 2 cells, marks 0).
ListedWord listedWord(std::string_view display);

// Every word but the last is padded to the column width; no trailing blanks.
std::string padWords(std::int64_t columnWidth, const std::vector<ListedWord>& row);

// The rows of a listing in `cols` columns filled down: word i goes to row i mod rows,
// where rows = ceil(n / cols).
std::vector<std::vector<ListedWord>> splitIntoGroups(std::int64_t cols, const std::vector<ListedWord>& words);

// The screen lines of the words for the layout's width.
std::vector<std::string> makeLines(const std::vector<ListedWord>& words, const Layout& layout);

// The question shown before listing more candidates than the preferences allow.
std::u32string possibilitiesQuestion(std::size_t n);

// The action, or first the question "Display all n possibilities? (y or n)" when the
// preferences' limit is below n: y runs the action, n skips it, other keys ring.
CmdM<std::monostate> askFirst(const Prefs& prefs, std::size_t n, CmdM<std::monostate> action);

// Lists the candidates' display texts below the line and finishes with `line` shown
// again. Unless the preferences ask for an immediate listing, it rings first and lists
// only when k is pressed again; another key ends it with `line`, the key not consumed.
// The width is read at the start; the columns are laid out only once the listing is
// sure to be printed.
CmdM<InsertMode> pagingCompletion(const Key& k, const Prefs& prefs, std::vector<Completion> candidates,
                                  const InsertMode& line);

}  // namespace quenlo
