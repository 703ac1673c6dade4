#pragma once
// History search from command mode: '/' and '?' open a prompt for the text, Enter
// searches the history for an entry that holds it; 'n' and 'N' search for the last
// text again, each in a fixed direction.
#include <string>

#include "command.hpp"
#include "command/hist_log.hpp"
#include "line_state.hpp"

namespace quenlo::vi {

// The search prompt: the text typed so far, with its own cursor, after '/' or '?'.
struct SearchEntry {
  InsertMode entryState;
  char32_t searchChar = U'/';
};

// The prompt, the search character, then the text before the entry's cursor.
Graphemes beforeCursor(const Graphemes& prompt, const SearchEntry& e);
Graphemes afterCursor(const SearchEntry& e);
// The whole text typed.
Graphemes searchText(const SearchEntry& e);

// Shows the prompt with c and reads the text; Enter searches in direction dir, any
// other key closes the prompt and is read again in command mode.
Command<CommandMode, CommandMode> viEnterSearch(char32_t c, Direction dir);

// Searches the history in direction dir for text (for the last text searched when it
// is empty) and shows the entry found, the cursor on the match; rings the bell and
// shows the line again when no entry holds it.
Command<CommandMode, CommandMode> viSearchHist(Direction dir, Graphemes text);

}  // namespace quenlo::vi
