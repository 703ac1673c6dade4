#pragma once
// Overwriting text in place: 'r' replaces the grapheme under the cursor, 'R' is replace
// mode, and '~' swaps case.
#include "command.hpp"
#include "line_state.hpp"

namespace quenlo::vi {

// The case of the cursor grapheme's base character swapped; its marks and the cursor stay.
CommandMode flipCase(const CommandMode& s);

// 'r': the next printable character replaces the cursor grapheme (a combining mark
// joins it); any other key leaves the line and is read again.
CmdM<CommandMode> replaceOnce(const CommandMode& s);

// 'R': one undo record, then typed characters overwrite and the arrows move, until a
// key replace mode does not take, which is read again in command mode.
CmdM<CommandMode> replaceLoop(const CommandMode& s);

}  // namespace quenlo::vi
