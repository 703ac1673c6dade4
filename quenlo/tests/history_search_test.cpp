/*
 * Tests the incremental history search. It first checks the parts directly: the SearchMode display
 * and result, and findInLine's grapheme matching. Then it walks key presses through Session.
 * Session puts past lines (newest first) and future lines (nearest first) into the editor's
 * HistLog. It then runs searchHistory from a given line, and each step is recorded as "line ..."
 * with "|" at the cursor, or as "bell". Afterwards past() and future() show where the search left
 * the HistLog. A last test drives the example host on a terminal, with its history read from a
 * file.
 */
#include "command/history_search.hpp"

#include <gtest/gtest.h>

#include "command_walk_fixture.hpp"
#include "host_session_fixture.hpp"

namespace quenlo {
namespace {

using testing::graphemes;
using testing::im;
using testing::ScriptedContext;
using testing::str;
using testing::typed;
using testing::Walked;

using Lines = std::vector<std::u32string>;

// Ctrl-R searches older lines, ctrl-S newer ones, and Enter leaves the search.
const Key ctrlR = ctrlChar(U'r');
const Key ctrlS = ctrlChar(U's');
const Key enter = simpleChar(U'\n');

// Keeps the lines in the given order, the first element first.
platform::PList<Graphemes> lineList(const Lines& lines) {
  std::vector<Graphemes> gs;
  for (const auto& l : lines) gs.push_back(stringToGraphemes(l));
  return platform::PList<Graphemes>::fromRange(gs.begin(), gs.end());
}

Lines texts(const platform::PList<Graphemes>& lines) {
  Lines out;
  for (const Graphemes& l : lines) out.push_back(graphemesToString(l));
  return out;
}

// Stored lines newest first; the search starts at the line being edited.
struct Session {
  ScriptedContext ctx;
  explicit Session(const Lines& past, const Lines& future = {}) {
    // The line being edited sits between the two sides: past holds the older lines and future the
    // newer ones.
    ctx.editor().histLog = HistLog{lineList(past), lineList(future)};
  }

  Walked keys(std::u32string_view line, const std::vector<Key>& pressed) {
    // im reads "|" in the line as the cursor position.
    const auto program = keyCommand(searchHistory())(im(line));
    return testing::walkIn(ctx, program, pressed, [](const InsertMode& s) { return str(s); });
  }
  Lines past() { return texts(ctx.editor().histLog.pastHistory); }
  Lines future() { return texts(ctx.editor().histLog.futureHistory); }
};

std::vector<Key> concat(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(HistorySearch, ShowsTheTermAndTheFoundLine) {
  SearchMode s{graphemes(U"lo"), im(U"git |log"), Direction::Reverse};
  // The prompt is dropped in favour of the search label, the term in quotes, and the text before
  // the cursor.
  EXPECT_EQ(testing::text(beforeCursor(graphemes(U"> "), s)), "(reverse-i-search)`lo': git ");
  EXPECT_EQ(testing::text(afterCursor(s)), "log");
  EXPECT_EQ(toResult(s), U"git log");
  s.direction = Direction::Forward;
  EXPECT_EQ(testing::text(beforeCursor(Graphemes{}, s)), "(i-search)`lo': git ");
  // The before part prints reversed, nearest character first, as InsertMode stores it.
  EXPECT_EQ(show(s), "SearchMode {searchTerm = [\"l\",\"o\"], foundHistory = IMode [\" \",\"t\",\"i\",\"g\"] "
            "[\"l\",\"o\",\"g\"], direction = Forward}");
  // At precedence 11 the shown form is put in parentheses.
  EXPECT_EQ(showsPrec(11, s).front(), '(');
}

TEST(HistorySearch, FindInLineTakesTheLeftmostWholeGraphemeMatch) {
  struct Case {
    std::u32string term, line;
    std::optional<std::string> found;
  };
  // The leftmost match wins ("o" in "lolo" lands after the first l). An empty term matches at the
  // start of a non-empty line but not in an empty one. Case matters, and a term longer than the
  // line fails.
  const std::vector<Case> cases = {
      {U"lo", U"lolo", "|lolo"},   {U"o", U"lolo", "l|olo"}, {U"", U"ab", "|ab"},
      {U"", U"", std::nullopt},    {U"x", U"ab", std::nullopt}, {U"Lo", U"lo", std::nullopt},
      {U"abc", U"ab", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto hit = findInLine(graphemes(c.term), graphemes(c.line));
    EXPECT_EQ(hit ? std::optional(str(*hit)) : std::nullopt, c.found) << testing::text(graphemes(c.line));
  }
  // 'a' with a mark is another grapheme than a plain 'a'.
  const Graphemes marked{testing::g(U'a', U"\u0301")};
  EXPECT_FALSE(findInLine(graphemes(U"a"), marked));
  EXPECT_FALSE(findInLine(marked, graphemes(U"ab")));
  EXPECT_TRUE(findInLine(marked, Graphemes{testing::g(U'b'), testing::g(U'a', U"\u0301")}));
}

TEST(HistorySearch, TypingNarrowsAndRepeatingFindsOlderLines) {
  Session s({U"make test", U"git log", U"make"});
  // Typing "make" keeps the newest match, "make test". The first repeat finds the older "make",
  // and the second finds nothing older and rings.
  const Walked run = s.keys(U"|", concat(concat({ctrlR}, typed(U"make")), {ctrlR, ctrlR, enter}));
  EXPECT_EQ(run.shown, (std::vector<std::string>{
                           "line (reverse-i-search)`': |",
                           "line (reverse-i-search)`m': |make test",
                           "line (reverse-i-search)`ma': |make test",
                           "line (reverse-i-search)`mak': |make test",
                           "line (reverse-i-search)`make': |make test",
                           "line (reverse-i-search)`make': |make",
                           "bell",
                           "line |make",
                       }));
  // Enter leaves the search and is left for the enclosing key map.
  EXPECT_EQ(run.result, "|make");
  EXPECT_EQ(run.left, std::deque<Key>{enter});
  // The edited line and the lines passed over are on the newer side, nearest first.
  EXPECT_EQ(s.past(), Lines{});
  // "make" was the oldest line, so the past side is empty; the empty edited line is farthest on
  // the newer side.
  EXPECT_EQ(s.future(), (Lines{U"git log", U"make test", U""}));
}

TEST(HistorySearch, LeavingAtOnceKeepsTheLineAndTheCursor) {
  Session s({U"abc"});
  const Walked run = s.keys(U"ab|cd", {ctrlR, enter});
  // Leaving at once returns the edited line unchanged and does not move the history.
  EXPECT_EQ(run.result, "ab|cd");
  EXPECT_EQ(run.left, std::deque<Key>{enter});
  EXPECT_EQ(s.past(), Lines{U"abc"});
  EXPECT_EQ(s.future(), Lines{});
}

TEST(HistorySearch, TheEditedLineIsSearchedFirst) {
  Session s({U"xcx"});
  // "c" is found in the edited line itself, and "xcx" stays on the older side.
  const Walked run = s.keys(U"abcabc|", {ctrlR, simpleChar(U'c'), simpleKey(LeftKey{})});
  EXPECT_EQ(run.shown.back(), "line ab|cabc");
  EXPECT_EQ(run.result, "ab|cabc");
  EXPECT_EQ(s.past(), Lines{U"xcx"});
}

TEST(HistorySearch, AFailedCharacterRingsAndIsNotAdded) {
  Session s({U"git log", U"grep"});
  // 'z' after "g" matches nothing: the bell rings, the term stays "g", and 'r' then makes "gr",
  // which finds the older "grep".
  const Walked run = s.keys(U"|", {ctrlR, simpleChar(U'g'), simpleChar(U'z'), simpleChar(U'r'), enter});
  EXPECT_EQ(run.shown, (std::vector<std::string>{"line (reverse-i-search)`': |", "line (reverse-i-search)`g': |git log",
                                                 "bell", "line (reverse-i-search)`gr': |grep", "line |grep"}));
}

TEST(HistorySearch, EmptyTermRepeatedSkipsEmptyLines) {
  Session s({U"", U"ls", U""});
  const Walked run = s.keys(U"x|", {ctrlR, ctrlR, ctrlR, enter});
  // With an empty term, the first repeat skips the empty newest line to "ls". The only older line
  // is empty, so the next repeat rings.
  EXPECT_EQ(run.shown, (std::vector<std::string>{"line (reverse-i-search)`': x|",
                                                 "line (reverse-i-search)`': |ls", "bell", "line |ls"}));
}

TEST(HistorySearch, ForwardSearchFromAnOlderPosition) {
  // Positioned at "c": "b" and "a" are newer, then the edited line "ab".
  Session s({U"d"}, {U"b", U"a", U"ab"});
  // 'a' skips "b" and finds "a", and the next ctrl-S finds the edited line "ab". A third ctrl-S
  // rings, and ctrl-R turns back to "a".
  const Walked run = s.keys(U"c|", {ctrlS, simpleChar(U'a'), ctrlS, ctrlS, ctrlR, enter});
  EXPECT_EQ(run.shown, (std::vector<std::string>{
                           "line (i-search)`': c|",
                           "line (i-search)`a': |a",
                           "line (i-search)`a': |ab",
                           "bell",
                           "line (reverse-i-search)`a': |a",
                           "line |a",
                       }));
  // Left at "a": "b", the edited "c" and "d" are older, and only "ab" is newer.
  EXPECT_EQ(s.past(), (Lines{U"b", U"c", U"d"}));
  EXPECT_EQ(s.future(), Lines{U"ab"});
}

TEST(HistorySearch, FailedDirectionChangeKeepsTheOldDirection) {
  Session s({U"ab"});
  // Ctrl-S finds no newer line holding "a" and rings; 'b' then goes on in the reverse direction.
  const Walked run = s.keys(U"|", {ctrlR, simpleChar(U'a'), ctrlS, simpleChar(U'b'), enter});
  EXPECT_EQ(run.shown[2], "bell");
  EXPECT_EQ(run.shown[3], "line (reverse-i-search)`ab': |ab");
}

TEST(HistorySearch, BackspaceShortensTheTermAndKeepsTheLine) {
  Session s({U"cat b", U"ab", U"xy"});
  const Walked run = s.keys(U"|", {ctrlR, simpleChar(U'a'), simpleChar(U'b'), simpleKey(Backspace{}),
                                   simpleKey(Backspace{}), simpleKey(Backspace{}), simpleChar(U'x'), enter});
  // "a" finds "cat b" and "ab" moves on to "ab". Backspace shortens the term but keeps "ab"
  // although the newer "cat b" holds "a". A backspace on the empty term changes nothing, and "x"
  // then finds "xy".
  EXPECT_EQ(run.shown, (std::vector<std::string>{
                           "line (reverse-i-search)`': |",
                           "line (reverse-i-search)`a': c|at b",
                           "line (reverse-i-search)`ab': |ab",
                           "line (reverse-i-search)`a': |ab",
                           "line (reverse-i-search)`': |ab",
                           "line (reverse-i-search)`': |ab",
                           "line (reverse-i-search)`x': |xy",
                           "line |xy",
                       }));
}

TEST(HistorySearch, AMarkJoinsTheLastGraphemeOfTheTerm) {
  Session s({U"ab", U"a\u0301b"});
  const Walked run = s.keys(U"|", {ctrlR, simpleChar(U'a'), simpleChar(U'\u0301'), enter});
  EXPECT_EQ(run.result, "|a\u0301b");
  // A mark on an empty term is dropped.
  EXPECT_EQ(addChar(U'\u0301', startSearchMode(Direction::Reverse, emptyIM)).searchTerm, Graphemes{});
}

// ---- through the example host on a terminal ----

class HistorySearchTerminal : public testing::LineHostSession {};

TEST_F(HistorySearchTerminal, SearchesAsTheUserTypes) {
  // Newest first.
  write("history", "make test\necho \x1b[31mred\ngit log\nmake\n");
  auto p = startHost(path("history"));
  ASSERT_TRUE(p.waitFor("> "));
  // \x12 is ctrl-R, followed by 'm'.
  p.send("\x12m");
  // The cursor at the start of the match.
  ASSERT_TRUE(p.waitForScreen([](const testing::PtySession& s) {
    // Column 23 is the length of "(reverse-i-search)`m': " (18 + 5), the start of "make test".
    return s.row(0) == "(reverse-i-search)`m': make test" && s.cursor() == std::pair{0, 23};
  }));
  p.send("ake\x12");
  ASSERT_TRUE(p.waitForText("(reverse-i-search)`make': make"));
  p.send("\x12");  // no older line holds "make": the bell, nothing else changes
  ASSERT_TRUE(p.waitFor("\a"));
  p.send("\r");  // Enter leaves the search and accepts the line found
  // The host prints each accepted line in brackets.
  ASSERT_TRUE(p.waitFor("[make]"));
  // A character that finds nothing is not added; a history line's ESC shows as ^[.
  ASSERT_TRUE(p.waitFor("> "));
  p.send("\x12rz");
  ASSERT_TRUE(p.waitFor("\a"));
  p.settle();
  EXPECT_TRUE(p.waitForText("(reverse-i-search)`r': echo ^[[31mred"));
  // Another key leaves the search and acts: Left moves left from the start of the match.
  p.send("\x1b[DX\r");
  EXPECT_TRUE(p.waitFor("[echo \x1b[31Xmred]"));
  // Up after leaving steps on from the line found (the terminal keeps ctrl-s for flow
  // control, so the forward search is checked above without a terminal).
  ASSERT_TRUE(p.waitFor("> "));
  // "git" finds "git log"; Up (\x1b[A) leaves the search and steps to the next older line, "make".
  p.send("\x12git\x1b[A\r");
  EXPECT_TRUE(p.waitFor("[make]"));
}

}  // namespace
}  // namespace quenlo
