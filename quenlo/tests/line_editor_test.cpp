/*
 * Checks how lineEditor builds one editor per edit from an InputContext. The history log and undo
 * list start fresh for each edit and are filled from the run's history. The kill ring carries over
 * from one edit to the next. Completion requests go straight to the settings' complete function.
 * Each test builds its InputContext on a terminal that reads and writes /dev/null.
 */
#include "editor.hpp"

#include <gtest/gtest.h>

#include "backend/posix/run_term.hpp"
#include "input_context.hpp"

namespace quenlo {
namespace {

// Plain reading from /dev/null: the standard handles stay untouched, as the forked
// terminal tests of this process need them.
RunTerm nullRunTerm() {
  const auto open = [](platform::IOMode mode) { return platform::Handle::openFile("/dev/null", mode); };
  // Input and output are separate /dev/null handles, and the last element is a callable that does
  // nothing.
  return posixFileRunTerm(Handles{externalHandle(open(platform::IOMode::ReadMode)),
                                  externalHandle(open(platform::IOMode::WriteMode)), [] {}});
}

TEST(LineEditor, EachEditStartsFreshOverTheRunsKillRingAndHistory) {
  Ref<History> history(History::fromLines({"newest", "older"}, std::nullopt));
  detail::InputContext run(nullRunTerm(), history, Prefs{}, Settings{});
  {
    LineEditor m = lineEditor(run, Layout{30, 7});
    EXPECT_EQ(m.layout, (Layout{30, 7}));
    EXPECT_EQ(m.histLog.pastHistory.size(), 2u);
    // Changes to this editor's history log and undo list must not reach the next editor.
    m.histLog = HistLog{};
    m.undo = Undo{};
    // This push, however, reaches the next editor through the run's shared kill ring.
    m.killRing = push(stringToGraphemes(U"killed"), m.killRing);
  }
  // History is changed through the run, not through any editor, and the new line goes to the
  // front.
  putHistory(run, addHistory("added", getHistory(run)));
  {
    LineEditor m = lineEditor(run, Layout{30, 7});
    const HistLog h = m.histLog;
    ASSERT_EQ(h.pastHistory.size(), 3u);
    EXPECT_EQ(h.pastHistory.front(), stringToGraphemes(U"added"));
    EXPECT_TRUE(h.futureHistory.empty());
    // A fresh undo list holds one snapshot and nothing to redo.
    EXPECT_EQ(m.undo.pastUndo.size(), 1u);
    EXPECT_TRUE(m.undo.futureRedo.empty());
    EXPECT_EQ(*peek(m.killRing), stringToGraphemes(U"killed"));
  }
}

TEST(LineEditor, RunCompletionGivesTheSettingsAnswerUnchanged) {
  Settings s;
  std::pair<std::string, std::string> seen;
  s.complete = [&](std::string_view left, std::string_view right) {
    seen = {std::string(left), std::string(right)};
    return CompletionResult{"other", {}};
  };
  detail::InputContext run(nullRunTerm(), Ref<History>(History{}), Prefs{}, s);
  LineEditor m = lineEditor(run, Layout{80, 24});
  // Left and right text reach settings.complete as given, and its answer comes back as is. The
  // editor's layout and undo list are not touched.
  const CompletionResult r = m.runCompletion({"ba", "c"});
  EXPECT_EQ(r.first, "other");
  EXPECT_TRUE(r.second.empty());
  EXPECT_EQ(seen, (std::pair<std::string, std::string>{"ba", "c"}));
  EXPECT_EQ(m.layout, (Layout{80, 24}));
  EXPECT_EQ(m.undo.pastUndo.size(), 1u);
}

}  // namespace
}  // namespace quenlo
