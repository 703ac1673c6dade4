#pragma once
// Searches for a character on the line: the motions of 'f', 'F', 't' and 'T', and the
// forms the operators use. Each first moves one grapheme (so the grapheme the search
// starts from is never found) and then tests each position it reaches, in a loop.
#include "line_state.hpp"
#include "vi/motions.hpp"

namespace quenlo::vi {

// 'f' x: onto the next x to the right; the end of the line when there is none.
Motion findRight(char32_t x);
// 'F' x: onto the next x to the left; the start of the line when there is none.
Motion findLeft(char32_t x);
// 't' x: onto the grapheme just before the next x to the right.
Motion tillRight(char32_t x);
// 'T' x: onto the grapheme just after the next x to the left.
Motion tillLeft(char32_t x);

// The range of 'd' 'f' x: just past the next x, the grapheme under the cursor tested
// first, so that an x there is the whole range.
Motion findRightPast(char32_t x);

}  // namespace quenlo::vi
