#pragma once
// Paste from the kill ring, and the yank-pop that follows it: while the next key is
// meta-y the text just pasted gives way to the next entry of the ring.
#include "command.hpp"
#include "line_state.hpp"

namespace quenlo {

// ctrl-y: the kill ring's newest entry inserted at the cursor, then yank-pop. The
// editor's ring is only read: yank-pop walks a copy of it.
CmdM<InsertMode> rotatePaste(const InsertMode& start);

}  // namespace quenlo
