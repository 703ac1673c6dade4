#pragma once
// The Emacs-style key map of the line editor. Three tables, looked up in the order
// simpleActions, controlActions, enders; after any command of the first two the
// editor waits with the whole map again, the enders end the read.
#include <optional>
#include <string>

#include "command.hpp"
#include "line_state.hpp"

namespace quenlo {

using LineResult = std::optional<std::u32string>;

// The whole map; every wait sees the same bindings.
const KeyCommand<InsertMode, LineResult>& emacsCommands();

}  // namespace quenlo
