// Changing text from vi command mode, walked over keys: replacement and case change,
// 'x' 'X' 'p' 'P', the operators 'd' 'c' 'y' with motions and counts, ctrl-W, and '.'
// repeating each of them.
#include <gtest/gtest.h>

#include "vi_walk_fixture.hpp"

namespace quenlo {
namespace {

using namespace testing::vi_walk;

// Keys typed in command mode on a line (the cursor on grapheme `from`); the line shown
// last, "before|after" with the cursor grapheme after '|'.
struct LineCase {
  const char32_t* line;
  std::size_t from;
  Keys keys;
  const char* shown;
};

void expectLines(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    const Edited e = command(c.keys, c.line, c.from);
    EXPECT_EQ(e.line(), c.shown) << platform::toUtf8(c.line) << " from " << c.from << ": " << show(c.keys.keys);
    EXPECT_FALSE(e.rang()) << show(c.keys.keys);
  }
}

const Key left = simpleKey(LeftKey{});

TEST(ViReplace, ReplaceOnceAndReplaceMode) {
  expectLines({
      {U"abc", 1, U"rx", "a|xc"},
      {U"abc", 1, U"3rx", "a|xc"},  // the count is dropped
      {U"abc", 1, Keys(U"r") + Keys{esc}, "a|bc"},
      {U"abc", 1, Keys(U"r") + Keys{left}, "|abc"},  // the arrow then moves
      {U"abcd", 1, Keys(U"RXYZW") + Keys{esc}, "aXYZ|W"},
      {U"abc", 0, Keys(U"RX") + Keys{left} + Keys(U"Y") + Keys{esc}, "Y|bc"},
      {U"abc", 1, Keys(U"R") + Keys{esc}, "a|bc"},
      {U"abc", 1, Keys(U"RXY") + Keys{esc, simpleChar(U'u')}, "a|bc"},  // one undo for all of replace mode
  });
  // 'r' on the empty line consumes the character and leaves the line empty.
  Edited e = edit(Keys{esc} + Keys(U"rx"));
  EXPECT_EQ(e.line(), "|");
  EXPECT_EQ(e.keysLeft, 0U);
  // 'r' then Enter accepts the line unchanged.
  EXPECT_EQ(command(Keys(U"r") + Keys{enter}, U"abc", 1).result, "abc");
  // A combining mark joins the cursor grapheme.
  EXPECT_EQ(command(Keys(U"r\u0301"), U"abc", 1).line(), "a|b\u0301c");
  // 'x', then 'r', then '.': 'r' records nothing.
  EXPECT_EQ(command(U"xrZ.", U"abcd", 0).line(), "|cd");
}

TEST(ViReplace, TildeSwapsCaseAndMovesRight) {
  expectLines({
      {U"aBc", 0, U"~", "A|Bc"},
      {U"abc", 0, U"3~", "AB|C"},
      {U"ab", 0, U"4~", "A|B"},
      {U"ab", 0, U"5~", "A|b"},
      {U"1a", 0, U"~", "1|a"},
      {U"abcd", 0, U"~.", "AB|cd"},
      {U"abcd", 0, U"~2.", "ABC|d"},
      {U"abcd", 0, U"2~u", "|abcd"},
  });
  EXPECT_EQ(edit(Keys{esc} + Keys(U"~")).line(), "|");
  // Titlecase letters go to lower case; a letter keeps its marks.
  EXPECT_EQ(command(U"~", U"\u01C5x", 0).line(), "\u01C6|x");
  const InsertMode marked{Graphemes{}, Graphemes{testing::g(U'e', U"\u0301"), baseGrapheme(U'x')}};
  EXPECT_EQ(edit(Keys{esc, simpleChar(U'0'), simpleChar(U'~')}, marked).line(), "E\u0301|x");
}

TEST(ViOperators, DeleteChangeAndYankOverMotions) {
  expectLines({
      {U"one two three", 0, U"dw", "|two three"},
      {U"one two three", 0, U"de", "| two three"},
      {U"one two three", 0, U"dd", "|"},
      {U"one two three", 0, U"yy", "|one two three"},
      {U"one two three", 0, U"dfo", "|ne two three"},
      {U"one two three", 0, U"dte", "|e two three"},
      {U"one two three", 0, U"dfz", "|"},
      {U"one two three", 12, U"dFt", "one two |e"},
      {U"one two three", 12, U"dTt", "one two t|e"},
      {U"one two three", 12, U"dFz", "|e"},
      {U"one two three", 0, U"2d3w", "|"},
      {U"a b c d e", 0, U"2d3w", "|d e"},
      {U"a b c d e", 0, U"d3w", "|d e"},
      {U"a b c d e", 0, U"3dw", "|d e"},
      {U"a b c d e", 0, U"3dd", "|"},
      {U"a b c d e", 0, U"d3d", "|"},
      {U"a b c d e", 0, U"2dw", "|c d e"},
      {U"abcd", 3, U"d$", "ab|c"},
      {U"abcd", 2, U"d0", "|cd"},
      {U"abcd", 2, U"2d0", "|cd"},  // '0' after an operator is the motion
      {U"  abc", 3, U"d^", "  |bc"},
      {U"  abc", 0, U"d^", "|abc"},
      {U"ab cd", 4, U"yb", "ab c|d"},
      {U"ab cd", 0, U"dx", "|b cd"},  // the 'd' is dropped and 'x' deletes
      {U"ab cd", 3, Keys(U"df") + Keys{left}, "ab| cd"},
      {U"ab cd", 0, Keys(U"2d") + Keys{esc}, "|ab cd"},
      {U"ab cd", 0, Keys(U"c") + Keys{esc}, "|ab cd"},  // cancelled: ESC then acts in command mode
      {U"f(a[b])e", 3, U"d%", "f(a|)e"},
      {U"f(a[b])e", 0, U"d%", "|f(a[b])e"},
      {U"ab cd", 0, Keys{ctrlChar(U'w')}, "|ab cd"},
      {U"ab cd ef", 6, Keys{ctrlChar(U'w')}, "ab |ef"},
      {U"ab cd ef", 6, Keys(U"2") + Keys{ctrlChar(U'w')}, "|ef"},
  });
  const struct {
    const char32_t* line;
    std::size_t from;
    const char32_t* keys;
    const char* killed;
  } kills[] = {
      {U"one two three", 0, U"yy", "one two three"}, {U"ab cd", 4, U"yb", "c"},   {U"one two three", 0, U"de", "one"},
      {U"ab cd", 0, U"dh", ""},                      {U"ab cd", 0, U"dFa", ""},
      {U"ab cd", 1, U"dTx", "a"},                     {U"ab cd", 4, U"dfz", "d"},  {U"ab cd", 4, U"dtz", "d"},
      {U"ab cd", 1, U"dFz", "a"},                    {U"ab cd", 0, U"ytb", "a"},
  };
  for (const auto& k : kills) {
    EXPECT_EQ(killed(command(k.keys, k.line, k.from)), k.killed) << platform::toUtf8(k.line) << " " << show(Keys(k.keys).keys);
  }
}

TEST(ViOperators, ChangeContinuesInInsertMode) {
  const struct {
    const char32_t* line;
    std::size_t from;
    const char32_t* keys;
    const char* result;
  } cases[] = {
      {U"one two three", 0, U"cw|\n", "| two three"},
      {U"one two three", 0, U"cW|\n", "| two three"},
      {U"one two three", 2, U"cw|\n", "on| two three"},
      {U"one two three", 0, U"c2w|\n", "| three"},
      {U"one two three", 4, U"cc|\n", "|"},
      {U"one two three", 4, U"cb|\n", "|two three"},
      {U"one two three", 4, U"c$|\n", "one |"},
      {U"one two three", 4, U"cfo|\n", "one | three"},
      {U"", 0, U"cw|\n", "|"},
  };
  for (const auto& c : cases) {
    const InsertMode start = *c.line ? onGrapheme(c.line, c.from) : InsertMode{};
    EXPECT_EQ(edit(Keys{esc} + Keys(c.keys), start).result, c.result) << show(Keys(c.keys).keys);
  }
  // A cancelled 'c' redraws the line without its count before the key is read again.
  const Edited cancelled = command(U"2cq", U"ab", 0);
  EXPECT_EQ(std::vector<std::string>(cancelled.shown.end() - 3, cancelled.shown.end()),
            (std::vector<std::string>{"line (arg: 2) |ab", "line |ab", "unbound"}));
  // The change kill pushes its text, also an empty one.
  EXPECT_EQ(killed(edit(Keys{esc} + Keys(U"cw"))), "");
}

TEST(ViOperators, DeleteCharsAndPaste) {
  expectLines({
      {U"abc", 1, U"5x", "|"},
      {U"abcd", 2, U"3x", "|a"},
      {U"abc", 2, U"x", "a|b"},
      {U"abc", 2, U"X", "a|c"},
      {U"abc", 2, U"5X", "|c"},
      {U"abc", 0, U"X", "|abc"},
      {U"abcdef", 0, U"3x.", "|ef"},
      {U"abcdef", 0, U"3x2.", "|f"},
      {U"XY", 0, U"yl" U"2p", "XX|XY"},
      {U"ab cd", 0, U"dhp", "|ab cd"},  // the empty kill is the entry pasted
  });
  // '2P' and '2p' with «ab» as the entry: each paste starts where the last left the cursor.
  const Keys abThenXY = Keys(U"ab") + Keys{esc} + Keys(U"0y$ccXY") + Keys{esc} + Keys(U"0");
  EXPECT_EQ(edit(abThenXY + Keys(U"2P")).line(), "aa|bbXY");
  EXPECT_EQ(edit(abThenXY + Keys(U"2p")).line(), "Xaba|bY");
  EXPECT_EQ(edit(abThenXY + Keys(U"p.")).line(), "Xaba|bY");
  // An empty kill ring: nothing is shown or changed.
  const Edited e = command(U"p", U"ab", 0);
  EXPECT_EQ(e.shown, (std::vector<std::string>{"line |ab"}));
  EXPECT_EQ(killed(e), "none");
}

TEST(ViOperators, DotRepeatsEachChange) {
  expectLines({
      {U"a b c d e", 0, U"d3w.", "|e"},
      {U"one two three", 0, U"dw.", "|three"},
      {U"one two three", 0, U"yw.", "|one two three"},
      {U"ab cd ef", 6, Keys{ctrlChar(U'w'), simpleChar(U'.')}, "|ef"},
      {U"abcd", 0, U"2dl3.", "|"},
      {U"one two", 0, U"dw/\x1b.", "|"},  // a cancelled search records nothing
  });
  // 'c' 'w' then ESC at once: '.' kills to the end of the word again, in insert mode.
  EXPECT_EQ(edit(Keys(U"one two") + Keys{esc} + Keys(U"0cw") + Keys{esc} + Keys(U"l.|\n")).result, " |");
  // 'c' 'w', typing, ESC: the record is the typed text.
  EXPECT_EQ(edit(Keys(U"one two") + Keys{esc} + Keys(U"0cwxyz") + Keys{esc} + Keys(U"$.\n")).result, "xyz twxyzo");
}

}  // namespace
}  // namespace quenlo
