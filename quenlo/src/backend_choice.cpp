/*
 * Picks a run-term by falling back: over terminal handles, the terminfo renderer or else the plain
 * one; without terminal handles, plain reading from standard input.
 */
#include "backend_choice.hpp"

#include "backend/plain_renderer.hpp"
#include "backend/posix/run_term.hpp"
#include "backend/terminfo/setup.hpp"

namespace quenlo {

RunTerm runDraw(const Handles& hs) {
  // Absent when TERM has no usable description.
  if (auto rt = runTerminfoDraw(hs)) return std::move(*rt);
  return runDumbTerm(hs);
}

std::optional<RunTerm> stdinTTY() {
  auto hs = stdinTTYHandles();
  if (!hs) return std::nullopt;
  return runDraw(*hs);
}

std::optional<RunTerm> directTTY() {
  auto hs = ttyHandles();
  if (!hs) return std::nullopt;
  return runDraw(*hs);
}

RunTerm fileHandleRunTerm(platform::Handle h) { return fileRunTerm(std::move(h)); }

RunTerm defaultRunTerm() {
  // With echo off on standard input, reading is plain and no terminal is opened.
  if (!platform::stdinHandle().echo()) return fileHandleRunTerm(platform::stdinHandle());
  if (auto rt = stdinTTY()) return std::move(*rt);
  return fileHandleRunTerm(platform::stdinHandle());
}

RunTerm terminalRunTerm() {
  if (auto rt = directTTY()) return std::move(*rt);
  return fileHandleRunTerm(platform::stdinHandle());
}

}  // namespace quenlo
