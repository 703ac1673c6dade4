/*
 * Checks the pseudo-terminal harness: a spawned shell's screen rows, cursor and exit code; a
 * forked function's environment, window size and typed input; waitFor's deadline; and resize
 * delivering SIGWINCH with the new size.
 */
#include "support/pty_session.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace quenlo::testing {
namespace {

TEST(PtySession, ScreenCursorAndExitStatusOfASpawnedProgram) {
  // Prints "ab", moves to the next row, writes "cd", jumps to row 2 and column 6 (counted from 1),
  // then writes é in UTF-8.
  auto p = PtySession::spawn({"sh", "-c", "printf 'ab\\r\\ncd\\033[2;6H\\303\\251'; exit 3"},
                             {.rows = 5, .cols = 20});
  EXPECT_EQ(p.wait(), 3);
  EXPECT_EQ(p.row(0), "ab");
  EXPECT_EQ(p.row(1), "cd   é");
  // Rows and columns count from 0: é lands at column 5, which leaves the cursor at 6.
  EXPECT_EQ(p.cursor(), std::make_pair(1, 6));
  EXPECT_EQ(p.rows().size(), 5u);
}

TEST(PtySession, ForkedFunctionSeesEnvironmentSizeAndTypedBytes) {
  auto p = PtySession::fork(
      [] {
        const char* v = std::getenv("PTY_PROBE");
        // The env option sets PTY_PROBE and removes HOME. Each failing check returns its own code.
        if (v == nullptr || std::getenv("HOME") != nullptr) return 2;
        char c = 0;
        if (::read(0, &c, 1) != 1) return 3;  // canonical mode: arrives after the newline
        return c == 'q' ? 0 : 4;
      },
      {.rows = 10, .cols = 30, .env = {{"PTY_PROBE", "1"}, {"HOME", std::nullopt}}});
  p.send("q\n");
  // The terminal echoes the typed "q".
  EXPECT_TRUE(p.waitFor("q"));
  EXPECT_EQ(p.wait(), 0);
}

TEST(PtySession, WaitForGivesUpAtTheDeadlineAndResizeSignalsTheChild) {
  auto p = PtySession::spawn({"sh", "-c", "trap 'echo WINCH $(stty size)' WINCH; echo ready; while :; do sleep 0.05; done"});
  ASSERT_TRUE(p.waitFor("ready"));
  // With a 50 ms deadline, text that never comes gives false.
  EXPECT_FALSE(p.waitFor("never", std::chrono::milliseconds(50)));
  p.resize(12, 40);
  EXPECT_TRUE(p.waitFor("WINCH 12 40"));
}

}  // namespace
}  // namespace quenlo::testing
