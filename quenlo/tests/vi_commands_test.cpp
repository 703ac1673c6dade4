// The vi key map walked over keys in a small line-editor context: insert mode, the
// switch to command mode and back, counts, and '.' repeating the recorded change.
#include "vi/vi_commands.hpp"

#include <gtest/gtest.h>

#include "vi_walk_fixture.hpp"

namespace quenlo {
namespace {

using namespace testing::vi_walk;
using testing::im;

// Enter accepts the line wherever the cursor is; Ctrl-D gives EOF only on an empty line and with
// text it accepts the line, in insert and command mode alike; no case rings.
TEST(ViCommands, EnterAndCtrlDEndTheReadInBothModes) {
  const struct {
    Keys keys;
    const char* result;
  } cases[] = {
      {Keys(U"abc") + Keys{simpleKey(LeftKey{}), simpleKey(LeftKey{}), enter}, "abc"},
      {{ctrlChar(U'd')}, "EOF"},
      {Keys(U"ab") + Keys{simpleKey(Home{}), ctrlChar(U'd')}, "ab"},
      {{esc, ctrlChar(U'd')}, "EOF"},
      {Keys(U"ab") + Keys{esc, ctrlChar(U'd')}, "ab"},
      {Keys(U"ab") + Keys{esc, enter}, "ab"},
  };
  for (const auto& c : cases) {
    const Edited e = edit(c.keys);
    EXPECT_EQ(e.result, c.result) << show(c.keys.keys);
    EXPECT_FALSE(e.rang()) << show(c.keys.keys);
  }
}

// ESC steps the cursor back one grapheme; at the start of the line or on the empty line it stays.
TEST(ViCommands, EscPutsTheCursorOnTheGraphemeBeforeTheInsertionPoint) {
  const struct {
    std::u32string_view start;
    const char* shown;
  } cases[] = {{U"abc|", "ab|c"}, {U"ab|c", "a|bc"}, {U"|abc", "|abc"}, {U"|", "|"}};
  for (const auto& c : cases) {
    const Edited e = edit(Keys{esc}, im(c.start));
    EXPECT_EQ(e.shown, std::vector<std::string>{std::string("line ") + c.shown}) << testing::str(im(c.start));
  }
}

// Moving or deleting past either end redraws the unchanged line without ringing; keys insert mode
// does not bind show only "unbound".
TEST(ViCommands, InsertModeEdgesChangeNothingAndOtherKeysRing) {
  const struct {
    std::u32string_view start;
    Key key;
    const char* shown;
  } cases[] = {
      {U"|ab", simpleKey(LeftKey{}), "line |ab"},   {U"ab|", simpleKey(RightKey{}), "line ab|"},
      {U"ab|", simpleKey(Delete{}), "line ab|"},    {U"|ab", simpleKey(Backspace{}), "line |ab"},
      {U"a|b", ctrlChar(U'a'), "unbound"},          {U"a|b", simpleKey(PageUp{}), "unbound"},
      {U"a|b", simpleKey(PageDown{}), "unbound"},   {U"a|b", simpleKey(FunKey{3}), "unbound"},
      {U"a|b", metaChar(U'x'), "unbound"},          {U"a|b", metaKey(simpleKey(LeftKey{})), "unbound"},
  };
  for (const auto& c : cases) {
    const Edited e = edit(Keys{c.key}, im(c.start));
    EXPECT_EQ(e.shown, std::vector<std::string>{c.shown}) << show(c.key);
  }
}

// Up reaches history[0] first, so the list runs newest first.
TEST(ViCommands, InsertModeKeysEditHistoryAndKillRing) {
  const std::vector<std::string> history{"ab one", "cd two", "ab three"};
  const struct {
    Keys keys;
    const char* result;
  } cases[] = {
      {Keys(U"a b\t") + Keys{enter}, "a b"},  // Tab completes (nothing here), never inserts
      {Keys(U"ab") + Keys{metaChar(U'k'), enter}, "ab one"},
      {Keys(U"ab") + Keys{metaChar(U'k'), metaChar(U'k'), enter}, "ab three"},
      {Keys(U"ab") + Keys{metaChar(U'k'), metaChar(U'k'), metaChar(U'j'), enter}, "ab one"},
      {Keys(U"ab") + Keys{simpleKey(SearchReverse{}), enter}, "ab one"},
      {Keys{simpleKey(UpKey{}), simpleKey(UpKey{}), enter}, "cd two"},
      {Keys(U"new") + Keys{simpleKey(UpKey{}), simpleKey(DownKey{}), enter}, "new"},
      {Keys{ctrlChar(U'r')} + Keys(U"one") + Keys{enter}, "ab one"},
      {Keys(U"foo bar baz") + Keys{ctrlChar(U'w'), enter}, "foo bar "},
      {Keys(U"foo bar") + Keys{simpleKey(LeftKey{}), simpleKey(KillLine{}), enter}, "r"},
      {Keys(U"abc") + Keys{simpleKey(Home{}), simpleKey(Delete{}), simpleKey(End{}), simpleKey(Backspace{}), enter},
       "b"},
  };
  // M-k finds the next older line starting with the typed ab, skipping cd two, and M-j goes back
  // one; SearchReverse and Ctrl-R then one find ab one; Up then Down restores the typed new;
  // Ctrl-W keeps the space before the killed word; KillLine kills before the cursor, leaving r;
  // Home Delete End Backspace leaves b.
  for (const auto& c : cases) {
    EXPECT_EQ(edit(c.keys, {}, history).result, c.result) << show(c.keys.keys);
  }
  // The word Ctrl-W removed is at the front of the kill ring.
  EXPECT_EQ(testing::text(*peek(edit(Keys(U"foo bar baz") + Keys{ctrlChar(U'w')}).ring)), "baz");
}

// Were M-q read as ESC then q, shown[2] would be the ESC redraw "line a|b"; instead the ring
// follows the two typing redraws and the line stays ab.
TEST(ViCommands, MetaKeysFromAnEscInTheSameBlockAreNotEsc) {
  const Edited e = edit(Keys(U"ab") + Keys{metaChar(U'q'), enter});
  EXPECT_EQ(e.shown.at(2), "unbound");
  EXPECT_EQ(e.result, "ab");
}

// Keys after ESC in command mode with the cursor on 'b' of «abc»; '|' typed afterwards
// shows where insert mode put the insertion point.
TEST(ViCommands, CommandModeKeysLeadingToInsertMode) {
  const struct {
    Keys keys;
    const char* result;
  } cases[] = {
      {U"i", "a|bc"}, {U"I", "|abc"},  {{simpleKey(Home{})}, "|abc"},  {U"a", "ab|c"}, {U"A", "abc|"},
      {{simpleKey(End{})}, "abc|"},    {U"s", "a|c"},   {U"S", "|"}, {U"C", "a|"},
      {U"3i", "a|bc"},  // the count is dropped
      {U"25a", "ab|c"},
  };
  for (const auto& c : cases) {
    // ESC moves the cursor onto b; s replaces that b, so the insertion point sits between a and c;
    // S empties the line and C kills from b on.
    const Edited e = edit(Keys{esc} + c.keys + Keys(U"|\n"), im(U"ab|c"));
    EXPECT_EQ(e.result, c.result) << show(c.keys.keys);
    EXPECT_FALSE(e.rang()) << show(c.keys.keys);
  }
  EXPECT_EQ(edit(Keys{esc} + Keys(U"s|\n"), im(U"abc|")).result, "a|b");
  EXPECT_EQ(edit(Keys{esc} + Keys(U"s|\n"), im(U"x|")).result, "|");
  // s on the empty line leaves it empty.
  EXPECT_EQ(edit(Keys{esc} + Keys(U"s|\n")).result, "|");
}

TEST(ViCommands, CommandModeKeysStayingInCommandMode) {
  const struct {
    Keys keys;
    const char* shown;
  } cases[] = {
      {U"D", "|a"},
      {U"3D", "|a"},  // the count is dropped
      {{simpleKey(KillLine{})}, "|bc"},
      {U"Du", "a|bc"},
      {Keys(U"Du") + Keys{ctrlChar(U'r')}, "|a"},
      {{esc}, "a|bc"},
      {{ctrlChar(U'l')}, "a|bc"},
  };
  for (const auto& c : cases) {
    // D kills b and c and leaves the cursor on a; KillLine kills a, the part before the cursor,
    // leaving the cursor on b; u undoes the D and Ctrl-R redoes it; ESC and Ctrl-L change nothing.
    const Edited e = edit(Keys{esc} + c.keys, im(U"ab|c"));
    EXPECT_EQ(e.line(), c.shown) << show(c.keys.keys);
    EXPECT_FALSE(e.rang()) << show(c.keys.keys);
  }
  EXPECT_EQ(edit(Keys{esc} + Keys{simpleKey(KillLine{})}, im(U"ab|c")).ring.front.front(), testing::graphemes(U"a"));
}

TEST(ViCommands, HistoryStepsInCommandModePutTheCursorOnTheFirstGrapheme) {
  const std::vector<std::string> history{"one", "two"};
  const struct {
    Keys keys;
    const char* shown;
  } cases[] = {
      {U"k", "|one"},
      {U"kkk", "|two"},  // the oldest line stays
      {U"kkj", "|one"},
      {{simpleKey(UpKey{}), simpleKey(DownKey{})}, "|xy"},
      {U"j", "|xy"},  // the newest line stays
  };
  for (const auto& c : cases) {
    // xy is typed and ESC taken before the history steps; Down past the newest history line brings
    // back xy.
    EXPECT_EQ(edit(Keys(U"xy\x1b") + c.keys, {}, history).line(), c.shown) << show(c.keys.keys);
  }
}

TEST(ViCommands, UnboundCommandKeyRingsAndDropsTheCount) {
  Edited e = edit(Keys(U"ab\x1bq"));
  EXPECT_EQ(e.shown.back(), "unbound");
  EXPECT_EQ(e.line(), "a|b");

  e = edit(Keys(U"ab\x1b" U"3q"));
  // The count is shown in place of the prompt, then the line is redrawn without it before the
  // ring.
  EXPECT_EQ(e.shown, (std::vector<std::string>{"line a|", "line ab|", "line a|b", "line (arg: 3) a|b", "line a|b",
                                               "unbound"}));
}

TEST(ViCommands, CountsShowInPlaceOfThePromptAndStopAtFourDigits) {
  Edited e = edit(Keys(U"ab\x1b" U"120"));
  EXPECT_EQ(std::vector<std::string>(e.shown.end() - 3, e.shown.end()),
            (std::vector<std::string>{"line (arg: 1) a|b", "line (arg: 12) a|b", "line (arg: 120) a|b"}));

  e = edit(Keys(U"ab\x1b" U"123456"));
  EXPECT_EQ(e.line(), "(arg: 1234) a|b");
  // Digits after the fourth are all consumed, and they neither ring nor change the count.
  EXPECT_EQ(e.keysLeft, 0U);
  EXPECT_FALSE(e.rang());

  // '0' starts no count: it is the motion to the start of the line.
  e = edit(Keys(U"ab\x1b" U"0"));
  EXPECT_EQ(e.shown.back(), "line |ab");
}

TEST(ViCommands, DotRepeatsTheRecordedChange) {
  const struct {
    Keys keys;
    std::string shown;
  } cases[] = {
      {Keys(U"abc\x1b."), "ababc|c"},
      {Keys(U"x\x1b."), "x|x"},
      {Keys(U"x\x1b.."), "xx|x"},
      {Keys(U"ab") + Keys{simpleKey(LeftKey{})} + Keys(U"c\x1b."), "ac|cb"},  // the arrow ended the first run
      {Keys(U"ab\x1b" U"3."), "aababab|b"},
      {Keys(U"ab\x1b" U"9999."), "a" + repeated("ab", 9999) + "|b"},
      {Keys(U"ab\x1b.u"), "a|b"},  // '.' is one undo step
      {Keys(U"\x1b."), "|"},       // nothing recorded yet
      {Keys(U"ab\x1b" U"3i\x1b."), "ab|ab"},  // 'i' records nothing, nor does ESC without typing
      {Keys(U"abcd\x1b" U"D."), "a|b"},
  };
  // Trace: after ab and ESC the cursor is on b, so 3. puts ababab before it, a + ababab + b; in
  // abcd ESC D . the D deletes d and the repeat deletes c, leaving ab with the cursor on b.
  for (const auto& c : cases) {
    const Edited e = edit(c.keys);
    EXPECT_EQ(e.line(), c.shown) << show(c.keys.keys);
  }
  // A replayed 'C' continues in insert mode.
  EXPECT_EQ(edit(Keys(U"abcd\x1b" U"C\x1b.z\n")).result, "abz");
}

// A long paste is one typed run: walked in constant stack, recorded whole.
TEST(ViCommands, LongPasteIsOneRecordedRun) {
  testing::ScriptedContext base;
  const std::u32string text(100000, U'p');
  std::deque<Key> queue;
  // 100000 plain characters form one insert run; ESC, '.' and Enter follow, so '.' repeats the
  // whole paste.
  for (char32_t c : text) queue.push_back(simpleChar(c));
  for (Key k : {esc, simpleChar(U'.'), enter}) queue.push_back(k);
  std::size_t effects = 0;
  const auto result =
      runWithKeys(base.editor(), vi::viCommands(emptyIM), queue, [&](const Effect&) { ++effects; }, [](const Key&) {});
  // Both levels of the result must hold a value before the line's size is read.
  ASSERT_TRUE(result && *result);
  // The paste plus its repeat: 200000 graphemes.
  EXPECT_EQ((*result)->size(), 2 * text.size());
  // One effect per typed character plus two more.
  EXPECT_EQ(effects, text.size() + 2);
}

}  // namespace
}  // namespace quenlo
