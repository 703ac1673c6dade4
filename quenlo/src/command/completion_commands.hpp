#pragma once
// The word-completion command: asks the editor's completer for the candidates that
// complete the text before the cursor, and inserts one, cycles through them (menu
// style) or inserts their common prefix and lists them (list style).
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command.hpp"
#include "command/completion_listing.hpp"
#include "completion.hpp"
#include "keys.hpp"
#include "line_state.hpp"

namespace quenlo {

// The longest common leading run of code points.
std::u32string commonPrefix(std::u32string_view a, std::u32string_view b);

// (text left of the cursor reversed by code points, text right of it), as a completer
// takes them.
std::pair<std::string, std::string> completionInput(const InsertMode& line);

// The line with the completer's word taken out: the remaining left text (reversed, as
// the completer gives it) before the cursor, the text after the cursor unchanged.
InsertMode restLine(std::string_view remainingReversed, const InsertMode& line);

// The candidate's replacement inserted at the cursor of the rest line, followed by a
// blank when the candidate is finished.
InsertMode useCompletion(const InsertMode& rest, const Completion& c);

// The candidates' longest common prefix inserted at the cursor, never with a blank.
InsertMode makePartialCompletion(const InsertMode& rest, const std::vector<Completion>& candidates);

// k bound, consumed, to word completion; the line before it is recorded for undo.
KeyCommand<InsertMode, InsertMode> completionCmd(const Key& k);

}  // namespace quenlo
