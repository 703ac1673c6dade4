#pragma once
// The vi key map's own record for one line read: the last change, which '.' runs
// again, and the text of the last history search. A recorded change is a plain
// command value: it keeps no count and no line, so it can run on any later state,
// and it never records itself again.
#include <variant>

#include "command.hpp"
#include "line_state.hpp"

namespace quenlo::vi {

// Where a counted command leaves the editor: in command mode (the first alternative)
// or in insert mode.
using EitherMode = std::variant<CommandMode, InsertMode>;
using CountedLine = ArgMode<CommandMode>;

// A recorded change.
using SavedCommand = Command<CountedLine, EitherMode>;

struct ViState {
  SavedCommand lastCommand;
  Graphemes lastSearch;
};

// Nothing recorded: '.' drops the count and leaves the line as it was.
ViState emptyViState();

}  // namespace quenlo::vi
