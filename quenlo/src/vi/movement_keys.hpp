#pragma once
// The command-mode keys that only move the cursor, each honouring the count before it:
// the character searches 'f', 'F', 't', 'T' and the single-key motions.
#include <string_view>

#include "command.hpp"
#include "vi/motions.hpp"
#include "vi/vi_record.hpp"

namespace quenlo::vi {

// key +> the motion applied count times in insert mode, shown in command mode.
KeyCommand<CountedLine, CommandMode> mkSimpleCommand(const Key& key, std::string_view name, Motion motion);

// key +> wait for the character; a key that names none drops the count and is read
// again in command mode.
KeyCommand<CountedLine, CommandMode> charMovement(const Key& key, std::string_view name,
                                                  Motion (*makeMotion)(char32_t));

// pureMovements: the character searches, then the motions table.
KeyCommand<CountedLine, CommandMode> pureMovements();

}  // namespace quenlo::vi
