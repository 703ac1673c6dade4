/*
 * Exercises the kill ring, the helpers that turn a motion into deleted text, and the commands
 * built on them. The ring is a stack of two lists (front and back), with push, peek and rotate
 * walking one cycle. Helpers run a motion on an insert-mode line and return the text it passed
 * over along with the new line. The commands run through a scripted editor context, which lets the
 * tests check the ring, the undo snapshots and the number of line changes drawn.
 */
#include "command/kill_ring.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "command_walk_fixture.hpp"
#include "platform/utf8.hpp"

namespace quenlo {
namespace {

Graphemes gs(std::string_view utf8) { return stringToGraphemes(platform::decodeUtf8(utf8)); }
std::string text(const Graphemes& g) { return platform::toUtf8(graphemesToString(g)); }
InsertMode line(std::string_view before, std::string_view after) {
  // The text before the cursor is kept reversed, so its first grapheme is the one next to the
  // cursor.
  return InsertMode{detail::reverse(gs(before)), gs(after)};
}
std::string str(const InsertMode& s) { return text(detail::reverse(s.before)) + "|" + text(s.after); }

// Takes the ring by value and rotates it once per entry, listing entries from the current one
// onward; the caller's ring is left unchanged.
std::vector<std::string> order(KillRing r) {
  std::vector<std::string> out;
  std::size_t n = r.front.size() + r.back.size();
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(text(*peek(r)));
    r = rotate(r);
  }
  return out;
}

TEST(KillRingStack, PrintedForm) {
  // After pushing a then b, one rotation moves b to the back list, which the printed form shows as
  // front [a] and back [b].
  const KillRing ring = rotate(push(gs("b"), push(gs("a"), emptyStack<Graphemes>())));
  EXPECT_EQ(show(emptyStack<Graphemes>()), "Stack [] []");
  EXPECT_EQ(show(ring), "Stack [" + show(gs("a")) + "] [" + show(gs("b")) + "]");
  EXPECT_EQ(showsPrec(11, emptyStack<Graphemes>()), "(Stack [] [])");
  std::ostringstream os;
  os << ring;
  EXPECT_EQ(os.str(), show(ring));
}

TEST(KillRingStack, PeekRotatePushFollowTheCycle) {
  EXPECT_FALSE(peek(emptyStack<Graphemes>()));
  // Rotating an empty ring leaves it empty instead of failing.
  EXPECT_EQ(rotate(emptyStack<Graphemes>()), emptyStack<Graphemes>());
  KillRing r = push(gs("c"), push(gs("b"), push(gs("a"), KillRing{})));
  EXPECT_EQ(text(*peek(r)), "c");
  EXPECT_EQ(text(*peek(rotate(r))), "b");
  // Three rotations of a three-entry ring come back to the newest entry.
  EXPECT_EQ(text(*peek(rotate(rotate(rotate(r))))), "c");
  // Order a, c, b (two rotations of c, b, a), then push d: d, a, c, b.
  KillRing twice = rotate(rotate(r));
  EXPECT_EQ(order(twice), (std::vector<std::string>{"a", "c", "b"}));
  // The pushed entry becomes current no matter how far the ring has been rotated.
  EXPECT_EQ(order(push(gs("d"), twice)), (std::vector<std::string>{"d", "a", "c", "b"}));
  // Equal entries stay two entries.
  EXPECT_EQ(order(push(gs("x"), push(gs("x"), KillRing{}))), (std::vector<std::string>{"x", "x"}));
}

// Every case starts from "hello |world". A motion repeated count times kills the text between the
// old and new cursor. The identity motion kills nothing. Counts 0 and 1 both move left once.
// killAll clears the whole line whatever the count.
TEST(KillRingText, DeleteFromDiffAndHelpers) {
  const InsertMode hello = line("hello ", "world");
  struct Case {
    KillHelper helper;
    std::int64_t count;
    std::string killed, result;
  };
  const SimpleMove left{[](const InsertMode& s) { return goLeft(s); }};
  const Case cases[] = {
      {SimpleMove{[](const InsertMode& s) { return moveToStart(s); }}, 1, "hello ", "|world"},
      {SimpleMove{[](const InsertMode& s) { return moveToEnd(s); }}, 1, "world", "hello |"},
      {SimpleMove{[](const InsertMode& s) { return s; }}, 1, "", "hello |world"},
      {left, 3, "lo ", "hel|world"},
      {left, 0, " ", "hello|world"},
      {left, 1, " ", "hello|world"},
      {killAll, 5, "hello world", "|"},
  };
  for (const Case& c : cases) {
    auto [killed, result] = applyArgHelper(c.helper, ArgMode<InsertMode>{c.count, hello});
    EXPECT_EQ(text(killed), c.killed) << c.killed;
    EXPECT_EQ(str(result), c.result) << c.killed;
  }
}

// A line editor: undo and the kill ring.
struct Ctx {
  testing::ScriptedContext context;
  // Both are references into the scripted context, so what a command does to the ring or the undo
  // list can be read back here.
  KillRing& ring = context.ring;
  LineEditor& editor = context.editor();

  // Runs the command on s; gives the final state and the number of line changes shown.
  template <class S, class T>
  std::pair<T, int> run(const Command<S, T>& cmd, const S& s) {
    int changes = 0;
    std::deque<Key> none;
    // No keys are queued and unbound keys are ignored. Only LineChange effects are counted.
    auto r = runWithKeys(
        editor, cmd(s), none, [&](const Effect& e) { changes += std::holds_alternative<LineChange>(e); },
        [](const Key&) {});
    // Assumes the command finishes without needing input.
    return {*r, changes};
  }
};

TEST(KillRingCommands, KillPushesRecordsUndoAndShows) {
  Ctx c;
  // Kills from the cursor to the end of the line.
  auto kill = killFromHelper<InsertMode>(SimpleMove{[](const InsertMode& s) { return moveToEnd(s); }});
  auto [after, changes] = c.run(kill, line("ab", "cd"));
  EXPECT_EQ(str(after), "ab|");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(text(*peek(c.ring)), "cd");
  // The line as it was before the kill is saved as the newest undo snapshot.
  EXPECT_EQ(str(c.editor.undo.pastUndo.front()), "ab|cd");
  // At the end already: an empty entry, the unchanged line shown again, no second snapshot.
  auto [again, changes2] = c.run(kill, after);
  EXPECT_EQ(str(again), "ab|");
  EXPECT_EQ(changes2, 1);
  // The empty kill is still pushed, so it sits in front of "cd".
  EXPECT_EQ(order(c.ring), (std::vector<std::string>{"", "cd"}));
  EXPECT_EQ(c.editor.undo.pastUndo.size(), 3u);  // empty line, ab|cd, ab|
  const Command<InsertMode, InsertMode> undo = [](const InsertMode& s) { return commandUndo(s); };
  // Two undo steps from "ab|" are needed to get back to "ab|cd".
  auto [undone, u] = c.run(undo, c.run(undo, again).first);
  EXPECT_EQ(str(undone), "ab|cd");
}

TEST(KillRingCommands, CountedKillIntoCommandModeAndCopy) {
  Ctx c;
  auto del = killFromArgHelper<CommandMode, CommandMode>(SimpleMove{[](const InsertMode& s) { return goRight(s); }});
  // restore puts the command cursor on the grapheme right after the insert cursor, here b.
  CommandMode start = restore<CommandMode>(line("a", "bcdef"));
  // With a count of 3, goRight runs three times from a[b]cdef, so "bcd" is killed.
  auto [after, ch] = c.run(del, ArgMode<CommandMode>{3, start});
  EXPECT_EQ(text(*peek(c.ring)), "bcd");
  EXPECT_EQ(str(save(after)), "a|ef");
  const std::size_t snapshots = c.editor.undo.pastUndo.size();
  auto copy = copyFromArgHelper<CommandMode>(SimpleMove{[](const InsertMode& s) { return moveToEnd(s); }});
  // Copying pushes "ef" and redraws the line once, but leaves the text and the undo list as they
  // were.
  auto [copied, ch2] = c.run(copy, ArgMode<CommandMode>{2, after});
  EXPECT_EQ(str(save(copied)), "a|ef");
  EXPECT_EQ(ch2, 1);
  EXPECT_EQ(text(*peek(c.ring)), "ef");
  EXPECT_EQ(c.editor.undo.pastUndo.size(), snapshots);
}

TEST(KillRingCommands, PasteRepeatsTheCurrentEntryAndIgnoresAnEmptyRing) {
  Ctx c;
  auto insertBefore = [](const Graphemes& t, const InsertMode& s) {
    // Prepends the text reversed onto the before list, so the cursor ends up just after the pasted
    // text.
    return InsertMode{detail::reverseOnto(t, s.before), s.after};
  };
  auto paste = pasteCommand<InsertMode>(insertBefore);
  // With an empty ring, paste neither changes nor draws the line.
  auto [same, none] = c.run(paste, ArgMode<InsertMode>{4, line("x", "y")});
  EXPECT_EQ(str(same), "x|y");
  EXPECT_EQ(none, 0);
  // Only the snapshot a fresh editor starts with.
  EXPECT_EQ(c.editor.undo.pastUndo.size(), 1u);
  c.ring = push(gs("ab"), KillRing{});
  auto [pasted, changes] = c.run(paste, ArgMode<InsertMode>{3, line("x", "y")});
  // A count of 3 pastes the current entry three times, and all three copies cost one line change
  // and one snapshot.
  EXPECT_EQ(str(pasted), "xababab|y");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(c.editor.undo.pastUndo.size(), 2u);
  // Pasting neither pushes nor rotates the ring.
  EXPECT_EQ(order(c.ring), (std::vector<std::string>{"ab"}));
}

}  // namespace
}  // namespace quenlo
