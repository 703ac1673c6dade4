#include "emacs/yank.hpp"

#include "command/kill_ring.hpp"
#include "edit_primitives.hpp"
#include "editor.hpp"

namespace quenlo {

namespace {
// Shows `ring`'s current entry pasted into `start`; meta-y moves on through the ring
// (a local copy: the editor's ring is never changed), any other key ends the paste
// and is offered again.
CmdM<InsertMode> pasteFrom(const InsertMode& start, const KillRing& ring) {
  const auto entry = peek(ring);
  if (!entry) return pureCmd(start);
  const Command<InsertMode, InsertMode> pop = [start, ring](const InsertMode&) { return pasteFrom(start, rotate(ring)); };
  return bindCmd(setState(insertGraphemes(*entry, start)), try_(useKey(metaChar(U'y'), pop)));
}
}  // namespace

CmdM<InsertMode> rotatePaste(const InsertMode& start) {
  return CmdM<InsertMode>::Action([start](LineEditor& m) { return pasteFrom(start, m.killRing); });
}

}  // namespace quenlo
