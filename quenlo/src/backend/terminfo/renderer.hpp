#pragma once
// The terminfo renderer's Term operations over its drawing context, and the evaluator
// that runs each line read in a drawing of its own.
#include <memory>

#include "backend/posix/handles.hpp"
#include "backend/terminfo/capabilities.hpp"
#include "backend/terminfo/draw.hpp"
#include "line_state.hpp"
#include "term.hpp"

namespace quenlo {

// The Term operations; each runs as one drawing step (printLines: one per text) and
// expects the Draw of the renderer as its context.
std::shared_ptr<Term> terminfoTerm();

// Runs renderer work in a fresh Draw over the loop's context (row 0, column 0, no rows
// recorded); lifted actions run in the loop's context.
EvalTerm evalDraw(std::shared_ptr<const Terminal> terminal, std::shared_ptr<const Actions> actions,
                  const Handles& handles);

}  // namespace quenlo
