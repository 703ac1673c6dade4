#pragma once
// Brace matching: '%' moves from a brace to its partner, and 'd' '%' takes out a brace,
// its partner and everything between. Both scan in a loop, so a line of any length
// is matched with constant stack.
#include <optional>
#include <utility>

#include "line_state.hpp"

namespace quenlo::vi {

// The closing partner of an opening brace, and the other way round.
std::optional<char32_t> matchingRightBrace(char32_t c);
std::optional<char32_t> matchingLeftBrace(char32_t c);

// Scans gs (in scan order) from an open `own` brace to the `partner` that closes it,
// counting only that pair. Gives the graphemes taken, the partner first, and those
// left after it; nothing when gs runs out first.
std::optional<std::pair<Graphemes, Graphemes>> scanBraces(char32_t own, char32_t partner, const Graphemes& gs);

// The cursor onto the partner of the brace under it; otherwise the line as it was.
InsertMode findMatchingBrace(const InsertMode& s);

// The brace under the cursor through its partner, in line order, and the line
// without them; nothing taken when there is no pair.
std::pair<Graphemes, InsertMode> deleteMatchingBrace(const InsertMode& s);

}  // namespace quenlo::vi
