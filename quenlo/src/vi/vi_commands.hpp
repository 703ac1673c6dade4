#pragma once
// The vi key map: insert mode, command mode and counts. The maps refer to one another
// (insert mode leads to command mode and back, a count reads further digits); each is
// built once, and a binding reaches another map when it runs, never by holding it, so
// no map owns another and building one never builds the rest.
#include <optional>
#include <string>

#include "command.hpp"
#include "line_state.hpp"
#include "vi/vi_record.hpp"

namespace quenlo::vi {

// The text of the accepted line; absent at end of input.
using LineResult = std::optional<std::u32string>;

// The insert-mode map, where a line read in vi mode starts.
const KeyCommand<InsertMode, LineResult>& viInsertMap();

// The command-mode map, where ESC leads.
const KeyCommand<CommandMode, LineResult>& viCommandMap();

// Insert mode: waits for a key with the insert-mode map.
CmdM<LineResult> viCommands(const InsertMode& s);

// Command mode: waits for a key with the command-mode map.
CmdM<LineResult> viCommandActions(const CommandMode& s);

}  // namespace quenlo::vi
