/*
 * Tests the pure line-editing functions on insert-mode states written "ab|c" and command-mode
 * states written "a[b]c", which the fixtures parse and print. The cases cover typing and deleting,
 * combining marks joining their base grapheme, transposition, skip and search motions, predicate
 * tests around the cursor, mode switches, count arguments and their limits, and password buffers.
 * Every function takes a state and returns a new one, so a test can keep earlier states and
 * compare them later. The persistence tests rely on this: they count how many list nodes thousands
 * of kept snapshots hold, and they drop a million-grapheme line.
 */
#include "edit_primitives.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

#include "line_fixtures.hpp"

namespace quenlo {
namespace {

using testing::cm;
using testing::g;
using testing::graphemes;
using testing::im;
using testing::str;

// Two combining code points, used below as marks that attach to a base grapheme instead of forming
// one of their own.
constexpr char32_t kAcute = 0x0301;
constexpr char32_t kCircumflex = 0x0302;

// Only the plain space counts, so the motion cases below stop on any other character.
bool isSpaceChar(char32_t c) { return c == U' '; }

// Each result is computed when the table is built, and the expected line is parsed with the same
// notation. The edge rows show that deleting past either end and typing a mark with no grapheme
// before it leave the line unchanged. replaceCharIM at the end of the line appends instead.
TEST(InsertEdits, TypingAndDeleting) {
  struct Case {
    const char* what;
    InsertMode result;
    std::u32string expected;
  };
  const Case cases[] = {
      {"insertChar", insertChar(U'x', im(U"ab|c")), U"abx|c"},
      {"insertString", insertString(U"xy", im(U"a|b")), U"axy|b"},
      {"insertGraphemes empty", insertGraphemes({}, im(U"a|b")), U"a|b"},
      {"deleteNext", deleteNext(im(U"a|bc")), U"a|c"},
      {"deleteNext at end", deleteNext(im(U"ab|")), U"ab|"},
      {"deletePrev", deletePrev(im(U"ab|c")), U"a|c"},
      {"deletePrev at start", deletePrev(im(U"|ab")), U"|ab"},
      {"replaceCharIM", replaceCharIM(U'x', im(U"ab|cd")), U"abx|d"},
      {"replaceCharIM at end appends", replaceCharIM(U'x', im(U"ab|")), U"abx|"},
      {"mark at start, insertChar", insertChar(kAcute, im(U"|ab")), U"|ab"},
      {"mark on empty line, insertChar", insertChar(kAcute, emptyIM), U"|"},
      {"mark on empty line, replaceCharIM", replaceCharIM(kAcute, emptyIM), U"|"},
  };
  // The message names the failing row and prints the state actually produced.
  for (const Case& c : cases) EXPECT_EQ(c.result, im(c.expected)) << c.what << ": " << str(c.result);
}

TEST(InsertEdits, MarksJoinTheirBase) {
  // Typed after a grapheme: joins it, after any mark it already carries.
  const InsertMode once = insertChar(kAcute, im(U"ab|c"));
  // before is stored nearest-first, so its front is the grapheme just left of the cursor, here b.
  EXPECT_EQ(once.before.front(), g(U'b', {kAcute}));
  EXPECT_EQ(once.after, graphemes(U"c"));
  // A second mark is appended after the first, giving b with acute then circumflex, not a new
  // grapheme.
  EXPECT_EQ(insertChar(kCircumflex, once).before.front(), g(U'b', {kAcute, kCircumflex}));
  // replaceCharIM joins the grapheme before, or the one at the cursor at the start of the line.
  EXPECT_EQ(replaceCharIM(kAcute, im(U"a|b")).before.front(), g(U'a', {kAcute}));
  // With nothing before the cursor, the mark joins the grapheme under it: before stays empty and
  // the cursor does not move.
  const InsertMode atStart = replaceCharIM(kAcute, im(U"|ab"));
  EXPECT_TRUE(atStart.before.empty());
  EXPECT_EQ(atStart.after.front(), g(U'a', {kAcute}));
  // Leading marks of an inserted text are dropped, not joined to the grapheme before.
  EXPECT_EQ(insertString(U"\u0301x", im(U"a|")), im(U"ax|"));
  // Marks travel with their base when graphemes are swapped.
  const InsertMode swapped = transposeChars(InsertMode{graphemes(U"a"), Graphemes{g(U'b', {kAcute})}});
  EXPECT_EQ(swapped.before, (Graphemes{g(U'a'), g(U'b', {kAcute})}));
}

// Swapping needs a grapheme on each side, or two before the cursor at the end of the line.
// Otherwise the state is returned as is. In the middle, "ab|cd" swaps b and c and moves the cursor
// one step right, giving "acb|d". At the end, "ab|" swaps the last two and stays at the end.
TEST(InsertEdits, TransposeChars) {
  const std::pair<std::u32string, std::u32string> cases[] = {
      {U"|ab", U"|ab"}, {U"a|", U"a|"},       {U"|", U"|"},          {U"a|b", U"ba|"},
      {U"ab|", U"ba|"}, {U"ab|cd", U"acb|d"}, {U"xab|", U"xba|"},
  };
  // The message prints the starting line, because the case pair itself is not printable text.
  for (const auto& [from, to] : cases) EXPECT_EQ(transposeChars(im(from)), im(to)) << str(im(from));
}

TEST(InsertMotions, SkipsAndSearches) {
  const auto always = [](char32_t) { return true; };
  const auto never = [](char32_t) { return false; };
  // skipRight moves while the predicate holds on the next grapheme, so a predicate that is always
  // true runs to the end of the line.
  EXPECT_EQ(skipRight(always, im(U"a|bc")), im(U"abc|"));
  EXPECT_EQ(skipLeft(never, im(U"ab|c")), im(U"ab|c"));
  EXPECT_EQ(skipLeft(isSpaceChar, im(U"ab  |c")), im(U"ab|  c"));
  EXPECT_EQ(skipRight(isSpaceChar, im(U"ab|  c")), im(U"ab  |c"));
  // The first grapheme, c, fails the predicate, so the cursor stays put.
  EXPECT_EQ(skipRight(isSpaceChar, im(U"ab|c")), im(U"ab|c"));

  int calls = 0;
  // The predicate always answers true, yet every search below still ends at the edge and calls
  // stays 0. The first step is taken before any test, and an edge that is reached is accepted
  // without asking.
  const auto counting = [&calls](const InsertMode&) {
    ++calls;
    return true;
  };
  EXPECT_EQ(goRightUntil(counting, im(U"ab|c")), im(U"abc|"));
  EXPECT_EQ(goRightUntil(counting, im(U"abc|")), im(U"abc|"));
  EXPECT_EQ(goLeftUntil(counting, im(U"a|bc")), im(U"|abc"));
  EXPECT_EQ(goLeftUntil(counting, im(U"|abc")), im(U"|abc"));
  EXPECT_EQ(calls, 0);

  const auto onSpace = [](const InsertMode& s) { return overChar(isSpaceChar, s); };
  // From "|a b c" the first step lands on "a| b c", where the grapheme under the cursor is a
  // space, so the search stops after one step.
  EXPECT_EQ(goRightUntil(onSpace, im(U"|a b c")), im(U"a| b c"));
  EXPECT_EQ(goRightUntil(onSpace, im(U"a| b c")), im(U"a b| c"));
  EXPECT_EQ(goLeftUntil(onSpace, im(U"a b c|")), im(U"a b| c"));
  // "a|b" is tested and fails because b is not a space; "|ab" is the start of the line and ends
  // the search.
  EXPECT_EQ(goLeftUntil(onSpace, im(U"ab|")), im(U"|ab"));
}

// The rows pin down the five tests. overChar checks the grapheme under the cursor. afterChar
// checks the one before it. beforeChar checks the one after the cursor's grapheme, so "a| b" is
// true because of b. atStart needs a failing grapheme before and a passing one under the cursor.
// atEnd needs a passing grapheme under the cursor followed by a failing one.
TEST(InsertMotions, Tests) {
  const auto word = [](char32_t c) { return c != U' '; };
  struct Case {
    std::u32string line;
    bool atStart, atEnd, overChar, beforeChar, afterChar;
  };
  const Case cases[] = {
      {U"|ab", false, false, true, true, false},   // the start of the line is never atStart
      {U" |ab", true, false, true, true, false},
      {U"a|b", false, false, true, false, true},   // b is the last grapheme: not atEnd
      {U"a|b ", false, true, true, false, true},
      {U"ab|", false, false, false, false, true},
      {U"|", false, false, false, false, false},
      {U"a| b", false, false, false, true, true},
  };
  for (const Case& c : cases) {
    const InsertMode s = im(c.line);
    EXPECT_EQ(atStart(word, s), c.atStart) << str(s);
    EXPECT_EQ(atEnd(word, s), c.atEnd) << str(s);
    EXPECT_EQ(overChar(word, s), c.overChar) << str(s);
    EXPECT_EQ(beforeChar(word, s), c.beforeChar) << str(s);
    EXPECT_EQ(afterChar(word, s), c.afterChar) << str(s);
  }
}

// Entering command mode puts the cursor on the grapheme left of the insertion point, or on the
// first one at the line start. enterCommandModeRight takes the right one, or the last at the end.
// withCommandMode edits from the point before the cursor grapheme: "a[b]c" loses b and c, giving
// "a|", and returns with the cursor on a. deleteChar moves to the next grapheme, or to the
// previous one at the end. Pasting leaves the cursor on the last pasted grapheme, and on an empty
// line a paste gives "x[y]".
TEST(Modes, SwitchesAndCommandEdits) {
  const std::pair<std::string, std::string> cases[] = {
      {str(enterCommandMode(im(U"ab|cd"))), "a[b]cd"},
      {str(enterCommandMode(im(U"|abc"))), "[a]bc"},
      {str(enterCommandMode(emptyIM)), "[]"},
      {str(enterCommandModeRight(im(U"ab|cd"))), "ab[c]d"},
      {str(enterCommandModeRight(im(U"abc|"))), "ab[c]"},
      {str(enterCommandModeRight(emptyIM)), "[]"},
      {str(insertFromCommandMode(cm(U"ab[c]d"))), "ab|cd"},
      {str(appendFromCommandMode(cm(U"ab[c]d"))), "abc|d"},
      {str(insertFromCommandMode(CEmpty{})), "|"},
      {str(appendFromCommandMode(CEmpty{})), "|"},
      {str(withCommandMode([](const InsertMode& s) { return deleteNext(deleteNext(s)); }, cm(U"a[b]c"))), "[a]"},
      {str(withCommandMode([](const InsertMode& s) { return deleteNext(s); }, cm(U"[a]"))), "[]"},
      {str(deleteChar(cm(U"ab[c]de"))), "ab[d]e"},
      {str(deleteChar(cm(U"ab[c]"))), "a[b]"},
      {str(deleteChar(cm(U"[a]"))), "[]"},
      {str(deleteChar(CEmpty{})), "[]"},
      {str(replaceChar(U'x', cm(U"a[b]c"))), "a[x]c"},
      {str(replaceChar(U'x', CEmpty{})), "[]"},
      {str(pasteGraphemesBefore(graphemes(U"xy"), cm(U"ab[c]d"))), "abx[y]cd"},
      {str(pasteGraphemesAfter(graphemes(U"xy"), cm(U"ab[c]d"))), "abcx[y]d"},
      {str(pasteGraphemesBefore({}, cm(U"a[b]"))), "a[b]"},
      {str(pasteGraphemesAfter({}, CEmpty{})), "[]"},
      {str(pasteGraphemesBefore(graphemes(U"xy"), CEmpty{})), "x[y]"},
      {str(pasteGraphemesAfter(graphemes(U"xy"), CEmpty{})), "x[y]"},
  };
  for (const auto& [got, expected] : cases) EXPECT_EQ(got, expected);
  // Replacing with a mark adds it to the grapheme under the cursor instead of replacing that
  // grapheme.
  const CommandMode marked = replaceChar(kAcute, cm(U"a[b]c"));
  EXPECT_EQ(marked.cmode()->cursor, g(U'b', {kAcute}));
}

// A digit is appended to the magnitude and the sign is kept: 1 becomes 19 and -1 becomes -19. A
// digit is taken only while the magnitude is below 1000, so 999 becomes 9999 but 1000 stays. The
// extreme values come back unchanged instead of overflowing.
TEST(Counts, AddNumStopsAtTheLimitInBothSigns) {
  const std::pair<std::int64_t, std::int64_t> appendNine[] = {
      {0, 9}, {1, 19}, {999, 9999}, {1000, 1000}, {-1, -19}, {-999, -9999}, {-1000, -1000},
      {INT64_MIN, INT64_MIN}, {INT64_MAX, INT64_MAX},
  };
  for (const auto& [from, to] : appendNine) EXPECT_EQ(addNum(9, startArg(from, emptyIM)).arg, to) << from;
  EXPECT_EQ(addNum(2, startArg(-1, emptyIM)).arg, -12);
  // Digits typed one after another stop growing after four.
  ArgMode<InsertMode> count = startArg(-1, emptyIM);
  // Trace: -1, -19, -199, -1999. The magnitude 1999 is at least 1000, so the remaining 27 digits
  // are ignored.
  for (int i = 0; i < 30; ++i) count = addNum(9, count);
  EXPECT_EQ(count.arg, -1999);
}

TEST(Counts, RepeatAndApply) {
  // A count of 0 or a negative count still runs the function once, while 3 runs it three times.
  for (const auto& [n, times] : std::vector<std::pair<std::int64_t, int>>{{0, 1}, {1, 1}, {-3, 1}, {3, 3}}) {
    int calls = 0;
    // The comma expression counts the call and then returns x + 1, so out equals the number of
    // calls.
    const int out = repeatN(n, [&calls](int x) { return ++calls, x + 1; }, 0);
    EXPECT_EQ(calls, times);
    EXPECT_EQ(out, times);
  }
  EXPECT_EQ(applyArg([](const InsertMode& s) { return deletePrev(s); }, startArg(2, im(U"abc|"))), im(U"a|"));
  EXPECT_EQ(applyArg([](const InsertMode& s) { return deletePrev(s); }, startArg(0, im(U"abc|"))), im(U"ab|"));
  // The count repeats the insert-mode edit from the point before b, removing b and then c, which
  // gives "a|d". Back in command mode the cursor sits on the grapheme after that point.
  const auto deleteTwo = applyCmdArg([](const InsertMode& s) { return deleteNext(s); }, startArg(2, cm(U"a[b]cd")));
  EXPECT_EQ(str(deleteTwo), "a[d]");
  // Only b, c and d can be deleted; the extra repeats do nothing at the end, and with nothing
  // after a the cursor falls back onto a.
  EXPECT_EQ(str(applyCmdArg([](const InsertMode& s) { return deleteNext(s); }, startArg(5, cm(U"a[b]cd")))), "[a]");
}

TEST(Passwords, AddAndDelete) {
  // The buffer starts with no characters and a mask of *.
  const Password empty{{}, U'*'};
  EXPECT_TRUE(deletePasswordChar(empty).passwordState.empty());
  // Deleting removes the last character typed. toResult returns the rest in typing order, and the
  // mask is carried along unchanged.
  Password p = addPasswordChar(U'c', addPasswordChar(U'b', addPasswordChar(U'a', empty)));
  p = deletePasswordChar(p);
  EXPECT_EQ(toResult(p), U"ab");
  EXPECT_EQ(p.passwordChar, U'*');
}

// Counts the list nodes reachable from all states, walking each list only until it
// meets a node already seen: shared tails are counted once.
std::size_t distinctNodes(const std::vector<InsertMode>& states) {
  // Nodes are identified by the addresses of list elements, so a tail shared by two states is one
  // entry.
  std::unordered_set<const Grapheme*> seen;
  const auto walk = [&seen](const Graphemes& gs) {
    for (const Grapheme& g : gs) {
      // A node already seen means the rest of this list is a tail that was already counted, so the
      // walk stops. This keeps the work in proportion to the nodes not yet seen.
      if (!seen.insert(&g).second) break;
    }
  };
  for (const InsertMode& s : states) {
    walk(s.before);
    walk(s.after);
  }
  return seen.size();
}

TEST(Persistence, SnapshotsShareUnchangedParts) {
  // The bound is 10000 + 4 × 10000 = 50000 nodes. If each of the 10001 snapshots copied its
  // 10000-grapheme line, there would be about 10^8.
  constexpr std::size_t kLength = 10000;
  constexpr std::size_t kEdits = 10000;
  InsertMode line = moveToStart(insertString(std::u32string(kLength, U'x'), emptyIM));
  // The cursor is moved to the middle, so every edit has line on both sides of it.
  for (std::size_t i = 0; i < kLength / 2; ++i) line = goRight(line);
  std::vector<InsertMode> snapshots{line};
  for (std::size_t i = 0; i < kEdits; ++i) {
    // The four edits cycle, so each kind runs 2500 times.
    switch (i % 4) {
      case 0: line = insertChar(U'a', line); break;
      case 1: line = transposeChars(line); break;
      case 2: line = deletePrev(line); break;
      default: line = replaceCharIM(U'b', line); break;
    }
    snapshots.push_back(line);
  }
  // Each edit adds at most a few nodes: memory follows the edits, not edits x length.
  EXPECT_LE(distinctNodes(snapshots), kLength + 4 * kEdits);
}

TEST(Persistence, LongLinesAreFreedWithoutRecursion) {
  InsertMode line = insertString(std::u32string(1000000, U'x'), emptyIM);
  CommandMode command = enterCommandMode(moveToStart(line));
  // Both the insert state and the command state hold the million-node list, so both must be
  // replaced before it is released. The test passes only if that release returns normally.
  line = emptyIM;
  command = CEmpty{};
  SUCCEED();
}

}  // namespace
}  // namespace quenlo
