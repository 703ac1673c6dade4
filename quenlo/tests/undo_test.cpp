#include "command/undo.hpp"

#include <gtest/gtest.h>

#include "command_walk_fixture.hpp"
#include "edit_primitives.hpp"
#include "line_fixtures.hpp"

namespace quenlo {
namespace {

using testing::cm;
using testing::im;
using testing::str;

using Ctx = testing::ScriptedContext;

// Runs one undo-style command in the context and gives the state it ends with and
// the number of LineChange effects it showed.
template <class Program>
auto runIn(Ctx& ctx, const Program& program) {
  std::deque<Key> none;
  int changes = 0;
  auto out = runWithKeys(
      ctx.editor(), program, none, [&](const Effect& e) { changes += std::holds_alternative<LineChange>(e) ? 1 : 0; },
      [](const Key&) {});
  EXPECT_EQ(changes, 1);
  return *out;
}

TEST(Undo, FromTheStartUndoReachesTheEmptyLineAndRedoReturns) {
  Ctx ctx;
  {
    InsertMode line = im(U"abc|");
    line = runIn(ctx, commandUndo(line));
    EXPECT_EQ(line, emptyIM);
    line = runIn(ctx, commandUndo(line));  // nothing left: the line is shown again
    EXPECT_EQ(line, emptyIM);
    line = runIn(ctx, commandRedo(line));
    EXPECT_EQ(line, im(U"abc|"));
    line = runIn(ctx, commandRedo(line));  // nothing to redo
    EXPECT_EQ(line, im(U"abc|"));
  }
}

TEST(Undo, RecordingSkipsARepeatOfTheNewestSnapshot) {
  Undo u = saveToUndo(im(U"ab|"), initialUndo);
  u = saveToUndo(im(U"ab|"), u);
  EXPECT_EQ(u.pastUndo.size(), 2u);  // the empty line and "ab|"
  u = saveToUndo(im(U"a|b"), u);
  EXPECT_EQ(u.pastUndo.size(), 3u);
}

TEST(Undo, ANewChangeForgetsRedoUnlessItRepeatsTheNewestSnapshot) {
  const Undo recorded = saveToUndo(im(U"b|"), saveToUndo(im(U"a|"), initialUndo));
  const auto [shown, afterUndo] = undoPast(im(U"c|"), recorded);
  EXPECT_EQ(shown, im(U"b|"));
  ASSERT_EQ(afterUndo.futureRedo.size(), 1u);

  // Recording the newest remaining snapshot again keeps redo available.
  const Undo same = saveToUndo(im(U"a|"), afterUndo);
  EXPECT_EQ(redoFuture(shown, same).first, im(U"c|"));

  // Recording something else clears it: redo only shows the line again.
  const Undo other = saveToUndo(im(U"x|"), afterUndo);
  EXPECT_TRUE(other.futureRedo.empty());
  EXPECT_EQ(redoFuture(im(U"x|"), other).first, im(U"x|"));
}

TEST(Undo, SaveForUndoRecordsWithoutShowing) {
  Ctx ctx;
  std::deque<Key> none;
  int effects = 0;
  const auto kept = runWithKeys(
      ctx.editor(), saveForUndo(im(U"ab|")), none, [&](const Effect&) { ++effects; }, [](const Key&) {});
  EXPECT_EQ(*kept, im(U"ab|"));
  EXPECT_EQ(effects, 0);
  EXPECT_EQ(ctx.editor().undo.pastUndo.front(), im(U"ab|"));
}

TEST(Undo, CommandModeRestoresThroughItsOwnCursorRules) {
  Ctx ctx;
  ctx.editor().undo = saveToUndo(im(U"abc|"), initialUndo);
  const CommandMode shown = runIn(ctx, commandUndo(cm(U"[x]")));
  EXPECT_EQ(str(shown), "ab[c]");
  EXPECT_EQ(ctx.editor().undo.futureRedo.front(), im(U"|x"));
}

}  // namespace
}  // namespace quenlo
