// The Emacs key map walked over keys in a small line-editor context: bindings by
// exact key, the ctrl-x prefix, the ctrl-d delete run, undo points, bell on unbound keys.
#include "emacs.hpp"

#include <gtest/gtest.h>

#include "command_walk_fixture.hpp"

namespace quenlo {
namespace {

using testing::describe;
using testing::im;
using testing::str;


// The outcome of one run of the key map over a list of keys.
struct Edited {
  std::vector<std::string> shown;  // effects and "unbound"
  // Whatever runWithKeys returned when it stopped.
  std::optional<LineResult> result;
  // A copy of the context's kill ring, taken after the run.
  KillRing ring;
  // The number of keys still queued when the run returned.
  std::size_t keysLeft = 0;
};

// Runs the emacs map's starting command over the keys, in a scripted context whose history is the
// given past lines. Each effect is recorded as text through describe, and each unbound key as
// "unbound".
Edited edit(const InsertMode& start, const std::vector<Key>& keys,
            const std::vector<std::string>& history = {}) {
  testing::ScriptedContext base;
  base.setPastLines(history);
  LineEditor& editor = base.editor();
  Edited out;
  // runWithKeys takes keys from this deque, so whatever it leaves afterwards is the count of
  // unread keys.
  std::deque<Key> queue(keys.begin(), keys.end());
  out.result = runWithKeys(
      editor, keyCommand(emacsCommands())(start), queue,
      [&](const Effect& e) { out.shown.push_back(describe(e)); }, [&](const Key&) { out.shown.emplace_back("unbound"); });
  out.ring = base.ring;
  out.keysLeft = queue.size();
  return out;
}

std::vector<Key> typed(std::u32string_view text) { return testing::typed(text); }

// Concatenates key lists; a is taken by value, so the caller's list is not changed.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Key enter = simpleChar(U'\n');
const Key ctrlD = ctrlChar(U'd');

// The line shown last.
std::string lastLine(const Edited& e) {
  for (auto it = e.shown.rbegin(); it != e.shown.rend(); ++it) {
    if (it->rfind("line ", 0) == 0) return it->substr(5);
  }
  return "";
}

// Moving or deleting past an edge, and ctrl-t with fewer than two graphemes before the cursor,
// only redraw the unchanged line. No other effect is recorded.
TEST(EmacsCommands, EdgesChangeNothingAndRingNoBell) {
  const struct {
    std::u32string_view line;
    Key key;
  } cases[] = {{U"|ab", simpleKey(LeftKey{})}, {U"ab|", simpleKey(RightKey{})}, {U"|ab", simpleKey(Backspace{})},
               {U"ab|", simpleKey(Delete{})},  {U"|ab", ctrlChar(U't')},       {U"a|", ctrlChar(U't')}};
  for (const auto& c : cases) {
    const Edited e = edit(im(c.line), {c.key});
    EXPECT_EQ(e.shown, std::vector<std::string>{"line " + str(im(c.line))}) << show(c.key);
  }
}

// Each key is tried alone on "ab|" and must produce nothing but the unbound report. The list
// includes ctrl, shift and meta flags added to keys that are bound without them.
TEST(EmacsCommands, KeysWithFlagsBindOnlyTheListedRows) {
  std::vector<Key> unbound{simpleChar(U'\x1b'), ctrlChar(U'c'),   ctrlChar(U'g'),   ctrlChar(U'o'),
                           ctrlChar(U'q'),      ctrlChar(U'u'),   ctrlChar(U'v'),   ctrlChar(U'z'),
                           simpleKey(PageUp{}), simpleKey(PageDown{}), simpleKey(FunKey{1}), metaChar(U'y'),
                           metaChar(U'a'),      ctrlKey(simpleChar(U'a')), ctrlKey(simpleKey(UpKey{})),
                           Key{Modifier{.hasShift = true}, KeyChar{U'a'}},
                           metaKey(ctrlKey(simpleKey(LeftKey{})))};
  for (const Key& k : unbound) {
    const Edited e = edit(im(U"ab|"), {k});
    EXPECT_EQ(e.shown, std::vector<std::string>{"unbound"}) << show(k);
  }
}

TEST(EmacsCommands, EnterAndCtrlJAcceptWhereverTheCursorIs) {
  EXPECT_EQ(edit(im(U"a|bc"), {enter}).result, std::optional<LineResult>(U"abc"));
  EXPECT_EQ(edit(im(U"|"), {ctrlChar(U'j')}).result, std::optional<LineResult>(U""));
}

TEST(EmacsCommands, CtrlDDeleteRun) {
  // Deletes the a, does nothing on the emptied line, and ends input only after another key.
  const Edited run = edit(im(U"|a"), {ctrlD, ctrlD, simpleKey(LeftKey{}), ctrlD});
  EXPECT_EQ(run.result, std::optional<LineResult>(LineResult()));
  EXPECT_EQ(run.shown, (std::vector<std::string>{"line |", "line |", "line |"}));
  // At the end of a non-empty line it deletes nothing and starts the run; unbound keys keep it.
  const Edited atEnd = edit(im(U"a|"), {ctrlD, ctrlChar(U'g'), ctrlD, ctrlD, enter});
  EXPECT_EQ(atEnd.result, std::optional<LineResult>(U"a"));
  EXPECT_EQ(edit(im(U""), {ctrlD}).result, std::optional<LineResult>(LineResult()));
}

// ctrl-x followed by a key that forms no chord passes that key on normally: a inserts and enter
// accepts. ctrl-x ctrl-u undoes. In the last row, the ctrl-u after ctrl-x ctrl-x still undoes the
// kill, which brings back "ab".
TEST(EmacsCommands, CtrlXPrefix) {
  const Key ctrlX = ctrlChar(U'x');
  const Key ctrlU = ctrlChar(U'u');
  const struct {
    std::vector<Key> keys;
    std::u32string expected;
  } cases[] = {
      {typed(U"ab") + std::vector<Key>{ctrlX, ctrlU, enter}, U""},
      {typed(U"ab") + std::vector<Key>{ctrlX, simpleChar(U'a'), enter}, U"aba"},
      {typed(U"ab") + std::vector<Key>{ctrlX, enter}, U"ab"},
      {typed(U"ab") + std::vector<Key>{ctrlChar(U'a'), ctrlChar(U'k')} + typed(U"c") +
           std::vector<Key>{ctrlX, ctrlX, ctrlU, enter},
       U"ab"},
  };
  for (const auto& c : cases) {
    const Edited e = edit(emptyIM, c.keys);
    EXPECT_EQ(e.result, std::optional<LineResult>(c.expected));
    // No key in any row may be reported unbound.
    EXPECT_EQ(std::count(e.shown.begin(), e.shown.end(), "unbound"), 0);
  }
}

TEST(EmacsCommands, UndoPointsOnlyAtKills) {
  // Typing, motions and case changes record nothing: undo returns to the empty line.
  const Edited typing = edit(emptyIM, typed(U"abc") + std::vector<Key>{ctrlChar(U'a'), metaChar(U'u'),
                                                                       ctrlChar(U'_'), ctrlChar(U'_'), enter});
  EXPECT_EQ(typing.result, std::optional<LineResult>(U""));
  // A kill records the line before it.
  const Edited kill = edit(im(U"foo bar|"), std::vector<Key>{ctrlChar(U'w')} + typed(U"x") +
                                                std::vector<Key>{ctrlChar(U'_'), enter});
  EXPECT_EQ(kill.result, std::optional<LineResult>(U"foo bar"));
}

// meta-d kills forward, including the space before the word. meta-backspace kills the word behind.
// ctrl-w kills back to white space and keeps punctuation in the kill. ctrl-k kills to the end, and
// the kill-line key kills to the start. Each row checks the last redraw and the ring's newest
// entry.
TEST(EmacsCommands, KillsFillTheRingAndYankPopCyclesIt) {
  const struct {
    std::u32string_view line;
    Key key;
    std::string after;
    std::string killed;
  } kills[] = {
      {U"foo| bar", metaChar(U'd'), "foo|", " bar"},
      {U"foo bar|", metaKey(simpleKey(Backspace{})), "foo |", "bar"},
      {U"cd ../foo-bar|", ctrlChar(U'w'), "cd |", "../foo-bar"},
      {U"ab|cd", ctrlChar(U'k'), "ab|", "cd"},
      {U"ab|cd", simpleKey(KillLine{}), "|cd", "ab"},
  };
  for (const auto& k : kills) {
    const Edited e = edit(im(k.line), {k.key});
    EXPECT_EQ(lastLine(e), k.after) << show(k.key);
    ASSERT_TRUE(peek(e.ring));
    EXPECT_EQ(testing::text(*peek(e.ring)), k.killed);
  }
  // The two kills push "one" and then "two". ctrl-y pastes "two" and meta-y swaps it for "one".
  // After the typed "!", ctrl-y pastes the newest entry, "two", again.
  const Edited pop = edit(emptyIM, typed(U"one") + std::vector<Key>{ctrlChar(U'a'), ctrlChar(U'k')} + typed(U"two") +
                                       std::vector<Key>{ctrlChar(U'a'), ctrlChar(U'k'), ctrlChar(U'y'), metaChar(U'y'),
                                                        simpleChar(U'!'), ctrlChar(U'y'), enter});
  EXPECT_EQ(pop.result, std::optional<LineResult>(U"one!two"));
}

TEST(EmacsCommands, HistoryKeys) {
  // The first entry is the one reached by the first step back.
  const std::vector<std::string> history{"newer", "older"};
  EXPECT_EQ(edit(emptyIM, {ctrlChar(U'p'), ctrlChar(U'p'), enter}, history).result,
            std::optional<LineResult>(U"older"));
  EXPECT_EQ(edit(emptyIM, {simpleKey(UpKey{}), simpleKey(UpKey{}), simpleKey(DownKey{}), enter}, history).result,
            std::optional<LineResult>(U"newer"));
  // meta-< and then meta-> come back to the line being edited.
  EXPECT_EQ(edit(im(U"x|"), {metaChar(U'<'), metaChar(U'>'), enter}, history).result,
            std::optional<LineResult>(U"x"));
  // The typed o picks "older"; "newer" has no o.
  EXPECT_EQ(edit(im(U"o|"), {metaChar(U'k'), enter}, history).result, std::optional<LineResult>(U"older"));
}

}  // namespace
}  // namespace quenlo
