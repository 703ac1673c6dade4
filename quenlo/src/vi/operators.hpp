#pragma once
// The command-mode commands that take a count: 'x', 'X', '~', 'p', 'P', the operators
// 'd', 'c' and 'y' over a motion or the whole line, ctrl-W, the motions, and '.'.
#include "command.hpp"
#include "command/kill_ring.hpp"
#include "vi/vi_record.hpp"

namespace quenlo::vi {

// f applied count times after one undo record, shown once, recorded as the last change.
Command<CountedLine, CommandMode> repeatableChange(CommandMode (*f)(const CommandMode&));

// The text of the helper copied to the kill ring, the line kept; recorded as the last change.
Command<CountedLine, CommandMode> copyAndStore(KillHelper helper);

// The operators.
CmdM<CommandMode> deletionCmd(const CountedLine& am);
CmdM<EitherMode> deletionToInsertCmd(const CountedLine& am);
CmdM<CommandMode> yankCommand(const CountedLine& am);

// The counted commands, in the order they are looked up; built once.
const KeyCommand<CountedLine, EitherMode>& repeatableCommands();

}  // namespace quenlo::vi
