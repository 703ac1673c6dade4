#pragma once
// Paste from the kill ring, and the yank-pop that follows it: while the next key is
// meta-y the text just pasted gives way to the next entry of the ring.
#include "command.hpp"
#include "command/kill_ring.hpp"
#include "edit_primitives.hpp"
#include "layers.hpp"
#include "line_state.hpp"

namespace quenlo {

namespace detail {
// Shows `ring`'s current entry pasted into `start`; meta-y moves on through the ring
// (a local copy: the context's ring is never changed), any other key ends the paste
// and is offered again.
template <class M>
CmdM<M, InsertMode> pasteFrom(const InsertMode& start, const KillRing& ring) {
  const auto entry = peek(ring);
  if (!entry) return pureCmd(start);
  const Command<M, InsertMode, InsertMode> pop = [start, ring](const InsertMode&) {
    return pasteFrom<M>(start, rotate(ring));
  };
  return bindCmd(CmdM<M, InsertMode>(setState(insertGraphemes(*entry, start))), try_(useKey(metaChar(U'y'), pop)));
}
}  // namespace detail

// ctrl-y: the kill ring's newest entry inserted at the cursor, then yank-pop.
template <class M>
  requires MonadState<M, KillRing>
CmdM<M, InsertMode> rotatePaste(const InsertMode& start) {
  return CmdM<M, InsertMode>::Action(
      [start](M& m) { return detail::pasteFrom<M>(start, get<KillRing>(m)); });
}

}  // namespace quenlo
