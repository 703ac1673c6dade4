/*
 * Checks the editing state that runInputCmdT builds over a run context. Each call starts with a
 * HistLog taken from the run's History and with a fresh Undo, while the KillRing reached through
 * Ref carries over from one call to the next. A second test checks that runCompletion passes both
 * halves of the line to Settings::complete and returns its answer as given.
 */
#include "input_cmd.hpp"

#include <gtest/gtest.h>

namespace quenlo {
namespace {

TEST(InputCmdT, EachEditStartsFreshOverTheRunsKillRingAndHistory) {
  Ref<History> history(History::fromLines({"newest", "older"}, std::nullopt));
  Ref<KillRing> ring{KillRing{}};
  detail::InputContext run(RunTerm{}, history, ring, Prefs{}, Settings{});
  TermOps ops;
  ops.getLayout = [] { return Layout{30, 7}; };
  runInputCmdT(run, ops, [](InputCmdT& m) {
    EXPECT_EQ(m.layout(), (Layout{30, 7}));
    EXPECT_EQ(get<HistLog>(m).pastHistory.size(), 2u);
    put<HistLog>(m, HistLog{});
    put<Undo>(m, Undo{});
    put<KillRing>(m, push(stringToGraphemes(U"killed"), get<KillRing>(m)));
  });
  // A line added to the run's History between calls becomes the newest past entry of the next
  // HistLog.
  put<History>(run, addHistory("added", get<History>(run)));
  runInputCmdT(run, ops, [](InputCmdT& m) {
    const HistLog h = get<HistLog>(m);
    ASSERT_EQ(h.pastHistory.size(), 3u);
    EXPECT_EQ(h.pastHistory.front(), stringToGraphemes(U"added"));
    EXPECT_TRUE(h.futureHistory.empty());
    // The fresh Undo holds one past entry and no redo, so what the first call put is gone.
    EXPECT_EQ(get<Undo>(m).pastUndo.size(), 1u);
    EXPECT_TRUE(get<Undo>(m).futureRedo.empty());
    EXPECT_EQ(*peek(get<KillRing>(m)), stringToGraphemes(U"killed"));
  });
}

TEST(InputCmdT, RunCompletionGivesTheSettingsAnswerUnchanged) {
  Settings s;
  std::pair<std::string, std::string> seen;
  s.complete = [&](std::string_view left, std::string_view right) {
    seen = {std::string(left), std::string(right)};
    return CompletionResult{"other", {}};
  };
  InputCmdT m(Layout{80, 24}, History{}, Ref<KillRing>(KillRing{}), Prefs{}, s);
  CommandMonad& cm = m;
  const CompletionResult r = cm.runCompletion({"ba", "c"});
  EXPECT_EQ(r.first, "other");
  EXPECT_TRUE(r.second.empty());
  EXPECT_EQ(seen, (std::pair<std::string, std::string>{"ba", "c"}));
  EXPECT_EQ(m.layout(), (Layout{80, 24}));
  EXPECT_EQ(get<Undo>(m).pastUndo.size(), 1u);
}

}  // namespace
}  // namespace quenlo
