#pragma once
// The text an operator takes over a motion, found in time that follows the distance
// the cursor moved rather than its position on the line.
#include <cstdint>
#include <utility>

#include "command/kill_ring.hpp"
#include "line_state.hpp"

namespace quenlo::vi {

// The graphemes between the cursors of `from` and `to` (two states of one line that
// differ only in the cursor), in line order, and the line without them with the
// cursor at the left end of the stretch.
std::pair<Graphemes, InsertMode> killBetween(const InsertMode& from, const InsertMode& to);

// A motion applied n times (at least once) as one kill over the whole stretch; other
// helpers as they are.
KillHelper countedKill(const KillHelper& helper, std::int64_t n);

}  // namespace quenlo::vi
