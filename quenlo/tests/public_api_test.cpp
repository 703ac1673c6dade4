// The public reads in a forked host on a pseudo-terminal: prompts of several lines, an
// initial line, and history entries that hold a line break.
#include "quenlo/quenlo.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "fs_fixture.hpp"
#include "support/pty_session.hpp"

namespace quenlo::testing {
namespace {

// Each host runs in a forked child on a 10×40 xterm. HOME points to the scratch folder, where an
// empty .quenlo is written first.
class PublicReads : public ScratchDir {
 protected:
  PtySession host(const std::function<void(InputT&)>& body, Settings settings = defaultSettings()) {
    write(".quenlo", "");
    return PtySession::fork(
        [body, settings] {
          // The child exits with 0 once `body` returns.
          runInputT(settings, body);
          return 0;
        },
        {.rows = 10, .cols = 40, .env = {{"HOME", path("")}, {"TERM", "xterm"}}});
  }
};

TEST_F(PublicReads, InitialLineAndPromptLines) {
  auto p = host([](InputT& in) {
    // The initial pair is the text before the cursor and the text after it.
    in.outputStrLn("[" + in.getInputLineWithInitial("> ", {"ab", "cd"}).value_or("EOF") + "]");
    in.outputStrLn("[" + in.getInputLine("one\ntwo> ").value_or("EOF") + "]");
  });
  ASSERT_TRUE(p.waitForText("> abcd"));
  // The cursor sits after "> ab", at row 0 and column 4.
  EXPECT_EQ(p.cursor(), std::make_pair(0, 4));  // between the two texts
  p.send("\r");
  ASSERT_TRUE(p.waitFor("[abcd]"));
  ASSERT_TRUE(p.waitForText("two>"));
  // The lines before the prompt's last line break are printed as rows of their own. "two> " stays
  // with the edited line, so the cursor is at column 5.
  EXPECT_EQ(p.row(2), "one");
  EXPECT_EQ(p.row(3), "two>");
  EXPECT_EQ(p.cursor(), std::make_pair(3, 5));
  p.send("x\r");
  EXPECT_TRUE(p.waitFor("[x]"));
  EXPECT_EQ(p.wait(), 0);
}

TEST_F(PublicReads, ALineWithALineBreakIsWrittenAsSeveralHistoryLines) {
  Settings settings = defaultSettings();
  settings.historyFile = path("hist");
  auto p = host(
      [](InputT& in) {
        in.getInputLine("> ");
        in.getInputLineWithInitial("> ", {"a\nb", ""});
        in.outputStrLn("done");
      },
      settings);
  ASSERT_TRUE(p.waitFor("> "));
  p.send("first\r");
  ASSERT_TRUE(p.waitFor("> "));
  // Enter accepts the initial text "a\nb" as it is.
  p.send("\r");
  ASSERT_TRUE(p.waitFor("done"));
  EXPECT_EQ(p.wait(), 0);
  std::ifstream in(path("hist"));
  std::stringstream ss;
  ss << in.rdbuf();
  // The entry with a line break is written as two lines, and the newest entry comes first.
  EXPECT_EQ(ss.str(), "a\nb\nfirst\n");
}

TEST(HandleInterrupt, RunsTheHandlerForInterruptOnly) {
  // The first argument is the handler and the second the action. The handler runs only when the
  // action throws Interrupt.
  EXPECT_EQ(handleInterrupt([] { return 1; }, []() -> int { throw Interrupt(); }), 1);
  EXPECT_EQ(handleInterrupt([] { return 1; }, [] { return 2; }), 2);
  EXPECT_THROW(handleInterrupt([] { return 1; }, []() -> int { throw std::runtime_error("io"); }),
               std::runtime_error);
  // Other exceptions pass through, and an Interrupt thrown by the handler itself propagates.
  EXPECT_THROW(handleInterrupt([]() -> int { throw Interrupt(); }, []() -> int { throw Interrupt(); }), Interrupt);
}

}  // namespace
}  // namespace quenlo::testing
