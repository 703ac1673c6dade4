// Cursor motions of vi command mode, walked over keys: word motions and their classes,
// the other single-key motions, character searches and brace matching, with counts.
#include <gtest/gtest.h>

#include "vi/brace_match.hpp"
#include "vi/motions.hpp"
#include "vi_walk_fixture.hpp"

namespace quenlo {
namespace {

using namespace testing::vi_walk;
using testing::im;
using testing::str;

// One key (or a count and a key) from each starting grapheme of a line; the expected
// command-mode cursors, one per start.
struct MotionRow {
  const char32_t* keys;
  std::vector<long> expected;
};

// Each row is run from each start in turn: `command` presses ESC and then the row's keys on the
// line, with the cursor on that grapheme. The cursor is then read as the index of '|' in the last
// line shown. `row.expected` is indexed by the start's position, so it needs one entry per start.
void expectMotions(std::u32string_view line, const std::vector<std::size_t>& starts, const std::vector<MotionRow>& rows) {
  for (const MotionRow& row : rows) {
    for (std::size_t i = 0; i < starts.size(); ++i) {
      const Edited e = command(row.keys, line, starts[i]);
      EXPECT_EQ(cursor(e), row.expected[i]) << show(Keys(row.keys).keys) << " from " << starts[i];
      // Every motion in these tables must be silent, even one that cannot move (such as 'h' from
      // 0); `rang` is true once a key is unbound or the bell is shown.
      EXPECT_FALSE(e.rang());
    }
  }
}

// Keys typed with the cursor on grapheme `from` of a line; the cursor they leave.
struct CursorCase {
  const char32_t* line;
  const char32_t* keys;
  std::size_t from;
  long to;
};

// Unlike `expectMotions`, this checks only the cursor and never the bell, so cases whose search
// finds nothing are judged by position alone.
void expectCursors(const std::vector<CursorCase>& cases) {
  for (const CursorCase& c : cases) {
    EXPECT_EQ(cursor(command(c.keys, c.line, c.from)), c.to)
        << platform::toUtf8(c.line) << " " << show(Keys(c.keys).keys) << " from " << c.from;
  }
}

TEST(ViMotions, WordAndLineMotionsOnAMixedLine) {
  // Traced from start 4, the 'b' of "bar": 'w' stops at 7 because '.' is a class of its own, while
  // 'W' splits only at blanks and reaches 13, the 'q'. From 15, the last grapheme, every forward
  // motion stays at 15.
  expectMotions(U"foo bar.baz  qux", {0, 2, 3, 4, 7, 8, 11, 15},
                {
                    {U"w", {4, 4, 4, 7, 8, 13, 13, 15}},
                    {U"W", {4, 4, 4, 13, 13, 13, 13, 15}},
                    {U"b", {0, 0, 0, 0, 4, 7, 8, 13}},
                    {U"B", {0, 0, 0, 0, 4, 4, 4, 13}},
                    {U"e", {2, 6, 6, 6, 10, 10, 15, 15}},
                    {U"E", {2, 10, 10, 10, 10, 10, 15, 15}},
                    {U"h", {0, 1, 2, 3, 6, 7, 10, 14}},
                    {U"l", {1, 3, 4, 5, 8, 9, 12, 15}},
                    {U" ", {1, 3, 4, 5, 8, 9, 12, 15}},
                    {U"0", {0, 0, 0, 0, 0, 0, 0, 0}},
                    {U"$", {15, 15, 15, 15, 15, 15, 15, 15}},
                    {U"^", {0, 0, 0, 0, 0, 0, 0, 0}},
                });
  const char32_t* line = U"foo bar.baz  qux";
  // A count larger than the line allows stops at the end rather than failing: '9w' from 0 and '5l'
  // from 13 both give 15.
  expectCursors({
      {line, U"2w", 0, 7}, {line, U"3w", 0, 8}, {line, U"9w", 0, 15}, {line, U"2e", 0, 6},
      {line, U"2b", 15, 8}, {line, U"3B", 15, 0}, {line, U"5l", 13, 15}, {line, U"3h", 1, 0},
  });
  // Arrow keys also move in command mode: from 3, two lefts reach 1 and one right gives 2.
  const Edited arrows = command(Keys{simpleKey(LeftKey{}), simpleKey(LeftKey{}), simpleKey(RightKey{})}, U"abcd", 3);
  EXPECT_EQ(cursor(arrows), 2);
}

TEST(ViMotions, MoreLines) {
  // On a line of blanks only, '^' falls to the last grapheme, 3, and 'w' and 'e' run to it as
  // well.
  expectCursors({
      {U"ab..cd", U"w", 0, 2},   {U"ab..cd", U"w", 2, 4},   {U"ab..cd", U"w", 4, 5},  {U"ab..cd", U"e", 0, 1},
      {U"ab..cd", U"e", 1, 3},   {U"ab..cd", U"e", 3, 5},   {U"ab..cd", U"b", 5, 4},  {U"ab..cd", U"b", 4, 2},
      {U"ab..cd", U"b", 3, 2},   {U"ab..cd", U"W", 1, 5},   {U"ab..cd", U"E", 0, 5},  {U"   ab", U"^", 4, 3},
      {U"   ab", U"w", 0, 3},    {U"   ab", U"b", 4, 3},    {U"   ab", U"b", 3, 0},   {U"    ", U"^", 1, 3},
      {U"    ", U"w", 0, 3},     {U"    ", U"e", 0, 3},     {U"    ", U"$", 0, 3},   {U"    ", U"b", 3, 0},
      {U"    ", U"E", 0, 3},     {U"    ", U"0", 3, 0},     {U"x  ", U"e", 0, 2},    {U"(a)b", U"w", 0, 1},
      {U"(a)b", U"w", 1, 2},     {U"(a)b", U"w", 2, 3},     {U"(a)b", U"W", 0, 3},
      // '_' belongs to words; '-' makes a word of its own.
      {U"a_b c", U"w", 0, 4},    {U"a-b c", U"w", 0, 1},    {U"a-b c", U"2w", 0, 2},
      // One grapheme, and the ends of the line.
      {U"x", U"w", 0, 0},        {U"x", U"b", 0, 0},        {U"x", U"%", 0, 0},       {U"ab", U"l", 1, 1},
      {U"ab", U"E", 1, 1},       {U"ab", U"h", 0, 0},       {U"ab", U"B", 0, 0},
  });
}

TEST(ViMotions, EndOfWordFormsForOperators) {
  const struct {
    std::u32string_view line;  // '|' marks the insert position
    const char* wordDelEnd;
    const char* bigWordDelEnd;
  } cases[] = {
      {U"|foo bar.baz  qux", "foo| bar.baz  qux", "foo| bar.baz  qux"},
      {U"fo|o bar.baz  qux", "foo| bar.baz  qux", "foo| bar.baz  qux"},
      {U"foo| bar.baz  qux", "foo bar|.baz  qux", "foo bar.baz|  qux"},
      {U"foo bar|.baz  qux", "foo bar.|baz  qux", "foo bar.baz|  qux"},
      {U"foo bar.baz|  qux", "foo bar.baz  qux|", "foo bar.baz  qux|"},
      {U"foo bar.baz  qu|x", "foo bar.baz  qux|", "foo bar.baz  qux|"},
      {U"|ab..cd", "ab|..cd", "ab..cd|"},
      {U"ab|..cd", "ab..|cd", "ab..cd|"},
      {U"|x  ", "x|  ", "x|  "},
      {U"x|  ", "x  |", "x  |"},
  };
  // `im` reads '|' as the insert position and `str` writes it back the same way, so each row
  // compares the end that an operator's range would reach.
  for (const auto& c : cases) {
    EXPECT_EQ(str(vi::goToWordDelEnd(im(c.line))), c.wordDelEnd) << platform::toUtf8(c.line);
    EXPECT_EQ(str(vi::goToBigWordDelEnd(im(c.line))), c.bigWordDelEnd) << platform::toUtf8(c.line);
  }
}

TEST(ViMotions, ClassesComeFromTheBaseCharacterAndEmptyLinesStayEmpty) {
  // «é» built as 'e' and a combining acute is one word grapheme.
  const InsertMode marked{Graphemes{}, Graphemes{testing::g(U'e', U"\u0301"), baseGrapheme(U'x'), baseGrapheme(U' '),
                                                 baseGrapheme(U'y')}};
  // ESC, '0', 'l' moves one grapheme past 'e' with its mark, so the mark never stands alone under
  // the cursor.
  Edited e = edit(Keys{esc, simpleChar(U'0'), simpleChar(U'l')}, marked);
  EXPECT_EQ(e.line(), "e\u0301|x y");
  e = edit(Keys{esc, simpleChar(U'0'), simpleChar(U'w')}, marked);
  EXPECT_EQ(e.line(), "e\u0301x |y");

  // On the empty line each motion, count or failed search leaves the bare cursor and must not
  // ring.
  for (const char32_t* keys : {U"w", U"b", U"e", U"$", U"^", U"%", U"3l", U"fx", U"Tx", U"h"}) {
    e = edit(Keys{esc} + Keys(keys));
    EXPECT_EQ(e.line(), "|") << show(Keys(keys).keys);
    EXPECT_FALSE(e.rang());
  }
}

TEST(ViCharSearch, FindAndTillWithCounts) {
  // Line "axbxcx" holds x at 1, 3 and 5. Traced for 'tx': from 0 the x at 1 lies right after the
  // cursor, so it is passed over and the search stops before 3, at 2. From 4, the only x left is
  // adjacent, and the cursor goes to the line end, 5.
  expectMotions(U"axbxcx", {0, 1, 2, 3, 4, 5},
                {
                    {U"fx", {1, 3, 3, 5, 5, 5}},
                    {U"Fx", {0, 0, 1, 1, 3, 3}},
                    {U"tx", {2, 2, 4, 4, 5, 5}},
                    {U"Tx", {0, 0, 0, 2, 2, 4}},
                });
  // A search that finds too few matches ends at the line edge: '4fx' from 0 gives 5, 'fz' from 1
  // on "abc" gives 2, and 'Fz' gives 0.
  expectCursors({
      {U"axbxcx", U"2fx", 0, 3}, {U"axbxcx", U"3fx", 0, 5}, {U"axbxcx", U"4fx", 0, 5}, {U"axbxcx", U"2tx", 0, 4},
      {U"abc", U"fz", 1, 2},     {U"abc", U"tz", 1, 2},     {U"abc", U"Fz", 1, 0},     {U"abc", U"3Tz", 1, 0},
      {U"a,b,c", U"t,", 0, 2},   {U"a,b,c", U"2t,", 0, 4},  {U"a,b,c", U"T,", 4, 2},   {U"a,b,c", U"2T,", 4, 0},
      {U"a,b,c", U"F,", 4, 3},   {U"a,b,c", U"2F,", 4, 1},
      {U"axb", U"tx", 0, 2},  // the only x right after the cursor: to the end of the line
  });
}

TEST(ViCharSearch, KeysThatNameNoCharacterCancelAndAreReadAgain) {
  // The count goes with the cancelled search; the key then acts in command mode.
  Edited e = command(Keys(U"3f") + Keys{simpleKey(LeftKey{})}, U"abcd", 2);
  // The cancelled '3f' drops its count, so Left then moves just once, from 2 to 1.
  EXPECT_EQ(e.line(), "a|bcd");
  EXPECT_FALSE(e.rang());
  e = command(Keys(U"f") + Keys{esc}, U"abcd", 2);
  EXPECT_EQ(e.line(), "ab|cd");
  EXPECT_EQ(command(Keys(U"f") + Keys{enter}, U"abcd", 2).result, "abcd");
  // After each of these modified keys the following 'l' still leaves the cursor one grapheme right
  // of 0, so the key neither searched nor moved it.
  for (Key k : {metaChar(U'd'), ctrlChar(U'a'), Key{Modifier{false, false, true}, BaseKey(KeyChar{U'd'})}}) {
    e = command(Keys(U"f") + Keys{k} + Keys(U"l"), U"abcd", 0);
    EXPECT_EQ(e.line(), "a|bcd") << show(k);
  }
  // Base characters are compared: an 'e' with an accent is found by 'e'.
  const InsertMode marked{Graphemes{}, Graphemes{baseGrapheme(U'a'), baseGrapheme(U'b'), testing::g(U'e', U"\u0301")}};
  e = edit(Keys{esc, simpleChar(U'0'), simpleChar(U'f'), simpleChar(U'e')}, marked);
  EXPECT_EQ(e.line(), "ab|e\u0301");
}

TEST(ViBraces, PercentMovesToThePartner) {
  // Starts 2, 0 and 13 sit on no brace, and every count leaves them there. On a brace, the count
  // repeats the jump: '2%' comes back to the start and '3%' acts like '%'.
  expectMotions(U"f(a[b]{c}(d))e", {1, 3, 5, 9, 12, 2, 0, 13},
                {
                    {U"%", {12, 5, 3, 11, 1, 2, 0, 13}},
                    {U"2%", {1, 3, 5, 9, 12, 2, 0, 13}},
                    {U"3%", {12, 5, 3, 11, 1, 2, 0, 13}},
                });
  // Partners are sought per brace kind: in "([)]", '(' at 0 matches ')' at 2 past the '['. An
  // unmatched '(' stays put, and '<' is not a brace.
  expectCursors({
      {U"(a(b)", U"%", 0, 0}, {U"(a(b)", U"%", 2, 4}, {U"(a]b)", U"%", 0, 4}, {U"(a]b)", U"%", 2, 2},
      {U"([)]", U"%", 0, 2},  {U"([)]", U"%", 1, 3},  {U"((a))", U"%", 0, 4}, {U"((a))", U"%", 1, 3},
      {U"((a))", U"%", 4, 0}, {U"a<b>", U"%", 1, 1},
  });
  // A brace with a mark is still a brace.
  const InsertMode marked{Graphemes{}, Graphemes{testing::g(U'(', U"\u0301"), baseGrapheme(U'a'), baseGrapheme(U')')}};
  EXPECT_EQ(edit(Keys{esc, simpleChar(U'0'), simpleChar(U'%')}, marked).line(), "(\u0301a|)");
}

TEST(ViBraces, DeleteMatchingBraceTakesBothBracesAndWhatIsBetween) {
  const struct {
    std::u32string_view line;  // '|' before the grapheme under the cursor
    const char* taken;
    const char* left;
  } cases[] = {
      {U"f|(a[b]{c}(d))e", "(a[b]{c}(d))", "f|e"},  {U"f(a|[b]{c}(d))e", "[b]", "f(a|{c}(d))e"},
      {U"f(a[b|]{c}(d))e", "[b]", "f(a|{c}(d))e"},  {U"f(a[b]{c}|(d))e", "(d)", "f(a[b]{c}|)e"},
      {U"f(a[b]{c}(d)|)e", "(a[b]{c}(d))", "f|e"},  {U"f(|a[b]{c}(d))e", "", "f(|a[b]{c}(d))e"},
      {U"(a|(b)", "(b)", "(a|"},                    {U"|(a(b)", "", "|(a(b)"},
      {U"abc|", "", "abc|"},
  };
  // `deleteMatchingBrace` returns the text taken and the line left; a cursor on either brace takes
  // the same pair, and one on no brace takes nothing.
  for (const auto& c : cases) {
    const auto [taken, left] = vi::deleteMatchingBrace(im(c.line));
    EXPECT_EQ(testing::text(taken), c.taken) << platform::toUtf8(c.line);
    EXPECT_EQ(str(left), c.left) << platform::toUtf8(c.line);
  }
}

// Motions and brace scans are loops: a long line is walked with constant stack.
TEST(ViMotions, LongLinesUseConstantStack) {
  constexpr std::size_t n = 100000;
  std::u32string words;
  while (words.size() < n) words += U"ab ";
  // 200002 graphemes, nested 100001 deep, so a recursive scan would show up here.
  std::u32string braces = U"(" + std::u32string(n, U'[') + std::u32string(n, U']') + U")";
  // '$' lands on the final blank at 100001, and 'b' goes back to the start of the last word,
  // 99999, which is size minus 3.
  EXPECT_EQ(cursor(command(U"$b", words, 0)), static_cast<long>(words.size() - 3));
  const Edited matched = command(U"%", braces, 0);
  EXPECT_EQ(matched.line().find('|'), braces.size() - 1);
  const Edited deleted = command(U"d%", braces, 0);
  EXPECT_EQ(deleted.line(), "|");
  // The kill holds every brace, the whole 200002-grapheme line.
  EXPECT_EQ(killed(deleted).size(), braces.size());
  EXPECT_EQ(command(U"d$", words, 0).line(), "|");
  // 'd0' leaves the grapheme under the cursor, the final blank, in place.
  EXPECT_EQ(command(U"$d0", words, 0).line(), "| ");
  const Edited words9999 = command(U"9999w", words, 0);
  // Each 'w' advances three graphemes, one "ab " copy, so 9999 of them land on 29997.
  EXPECT_EQ(cursor(words9999), 3 * 9999);
}

}  // namespace
}  // namespace quenlo
