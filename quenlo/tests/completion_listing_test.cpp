/*
 * Checks how candidates are laid out in columns and paged. makeLines turns ListedWord forms and a
 * Layout into printed rows. pagingCompletion is walked with walkIn over candidates whose display
 * texts are padded numbers, and each effect comes back as a short text that is compared with
 * printedRange and the prompt texts below. The context's row count sets the page height, and its
 * preferences switch paging, the question limit and immediate listing.
 */
#include "command/completion_listing.hpp"

#include <gtest/gtest.h>

#include "command_walk_fixture.hpp"

namespace quenlo {
namespace {

using testing::im;
using testing::ScriptedContext;
using testing::typed;
using testing::Walked;

std::vector<ListedWord> words(const std::vector<std::string>& texts) {
  std::vector<ListedWord> out;
  for (const auto& t : texts) out.push_back(listedWord(t));
  return out;
}

struct LayoutCase {
  const char* name;
  std::int64_t width;
  std::vector<std::string> words;
  std::vector<std::string> lines;
};

TEST(CompletionListing, MakeLinesFillsColumnsDownWithoutTrailingBlanks) {
  // A column is the widest word plus two cells. In the first case that is 3 + 2 = 5, so 20 cells
  // hold four columns, and seven words fill them downward in two rows, the shorter row ending at
  // "fox" with no padding. With widest + 2 at 10, both 10 and 11 cells leave room for one column.
  const std::vector<LayoutCase> cases = {
      {"seven words in four columns of 5", 20,
       {"one", "two", "six", "ten", "red", "fox", "cat"},
       {"one  six  red  cat", "two  ten  fox"}},
      {"widest + 2 equals the width", 10, {"abcdefgh", "ab", "c"}, {"abcdefgh", "ab", "c"}},
      {"widest + 2 one less than the width", 11, {"abcdefgh", "ab", "c"}, {"abcdefgh", "ab", "c"}},
      {"one row when all fit", 80, {"a", "b", "c", "d", "e"}, {"a  b  c  d  e"}},
      {"three columns of three rows", 9, {"1", "2", "3", "4", "5", "6", "7"}, {"1  4  7", "2  5", "3  6"}},
      {"wide characters take two cells", 12, {"日本", "ab", "cd", "ef"}, {"日本  cd", "ab    ef"}},
      {"marks take no cell", 12, {"e\xcc\x81", "ab", "cd"}, {"e\xcc\x81   ab  cd"}},
      {"width zero", 0, {"a", "b"}, {"a", "b"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(makeLines(words(c.words), Layout{c.width, 24}), c.lines) << c.name;
  }
}

TEST(CompletionListing, ControlCharactersAreShownAndMeasuredInCaretNotation) {
  EXPECT_EQ(caretNotation("a\x1b[31mb\x7f\tc"), "a^[[31mb^?^Ic");
  EXPECT_EQ(caretNotation("\xc2\x9b" "x"), "M-^[x");
  const ListedWord w = listedWord("\x1b[2J");
  EXPECT_EQ(w.text, "^[[2J");
  // The width counts the five cells of the caret text, not the four bytes it was made from.
  EXPECT_EQ(w.width, 5);
  // The caret form is padded by its width: "^[" takes the two cells it shows in.
  EXPECT_EQ(makeLines(words({"\x1b", "ab", "cd"}), Layout{12, 24}), std::vector<std::string>{"^[  ab  cd"});
}

// Candidates whose display texts are the numbers 1..n, zero-padded to 8 digits so
// that a 10-column layout shows one per line.
std::vector<Completion> numbered(int n) {
  std::vector<Completion> out;
  for (int i = 1; i <= n; ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08d", i);
    out.push_back(Completion{buf, buf, true});
  }
  return out;
}

// The text describe gives for one print effect holding the candidates from through to, joined by
// '|'.
std::string printedRange(int from, int to) {
  std::string out = "print ";
  for (int i = from; i <= to; ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08d", i);
    out += (i > from ? "|" : "") + std::string(buf);
  }
  return out;
}

const Key tab = simpleChar(U'\t');
// The pager prompt is a line change with the cursor after it. blank empties that line before more
// is printed, and lineShown is the edited line restored.
const std::string more = "line ----More----|";
const std::string blank = "line |";
const std::string lineShown = "line ab|";

Walked listing(ScriptedContext& ctx, int n, const std::vector<Key>& keys) {
  const auto program = pagingCompletion(tab, ctx.preferences, numbered(n), im(U"ab|"));
  return testing::walkIn(ctx, program, keys, [](const InsertMode& s) { return testing::str(s); });
}

TEST(CompletionListing, PagerShowsAScreenfulAtATime) {
  ScriptedContext ctx;
  ctx.size = Layout{10, 24};
  // Space prints the rest of the 30 lines, which fit on the second page.
  Walked run = listing(ctx, 30, typed(U" "));
  EXPECT_EQ(run.shown, (std::vector<std::string>{printedRange(1, 23), more, blank, printedRange(24, 30), lineShown}));
  EXPECT_EQ(run.result, "ab|");
  // Enter and Down print one line each and ask again; q leaves the rest unprinted.
  run = listing(ctx, 30, {simpleChar(U'\n'), simpleKey(DownKey{}), simpleChar(U'x'), simpleChar(U'q')});
  // x is no pager key, so it is reported unbound and no new prompt is drawn. q then restores the
  // line without blanking the prompt first.
  EXPECT_EQ(run.shown, (std::vector<std::string>{printedRange(1, 23), more, blank, printedRange(24, 24), more, blank,
                                                 printedRange(25, 25), more, "unbound", lineShown}));
  EXPECT_EQ(run.result, "ab|");
}

TEST(CompletionListing, PageHeightOfZeroOrLessPromptsAtOnce) {
  ScriptedContext ctx;
  ctx.size = Layout{10, 1};
  const Walked run = listing(ctx, 3, {simpleChar(U' '), simpleChar(U'\n'), simpleChar(U'q')});
  EXPECT_EQ(run.shown, (std::vector<std::string>{"print ", more, blank, "print ", more, blank, printedRange(1, 1),
                                                 more, lineShown}));
}

TEST(CompletionListing, WithoutPagingEverythingIsPrintedInOneEffect) {
  ScriptedContext ctx;
  ctx.size = Layout{10, 5};
  ctx.preferences.completionPaging = false;
  // Five rows would page twelve lines, but with paging off they come as one print.
  const Walked run = listing(ctx, 12, {});
  EXPECT_EQ(run.shown, (std::vector<std::string>{printedRange(1, 12), lineShown}));
}

TEST(CompletionListing, QuestionAboveThePromptLimit) {
  ScriptedContext ctx;
  ctx.size = Layout{10, 200};
  // 100 candidates under the default limit of 100: no question.
  EXPECT_EQ(listing(ctx, 100, {}).shown, (std::vector<std::string>{printedRange(1, 100), lineShown}));
  // 101: the question; capital Y only rings, y lists.
  const std::string question = "line Display all 101 possibilities? (y or n)|";
  Walked run = listing(ctx, 101, {simpleChar(U'Y'), simpleChar(U'y')});
  // Y is unbound and leaves the question up; y then prints all 101 lines, which fit within one
  // page of 199.
  EXPECT_EQ(run.shown, (std::vector<std::string>{question, "unbound", printedRange(1, 101), lineShown}));
  run = listing(ctx, 101, typed(U"n"));
  EXPECT_EQ(run.shown, (std::vector<std::string>{question, lineShown}));
  EXPECT_EQ(run.result, "ab|");
  // A limit of 0 asks for any listing; no limit never asks.
  ctx.preferences.completionPromptLimit = 0;
  EXPECT_EQ(listing(ctx, 2, {}).shown.front(), "line Display all 2 possibilities? (y or n)|");
  ctx.preferences.completionPromptLimit.reset();
  EXPECT_EQ(listing(ctx, 500, {}).shown.front(), printedRange(1, 199));
}

TEST(CompletionListing, SecondPressWhenNotListingImmediately) {
  ScriptedContext ctx;
  ctx.size = Layout{10, 24};
  ctx.preferences.listCompletionsImmediately = false;
  Walked run = listing(ctx, 2, {tab});
  EXPECT_EQ(run.shown, (std::vector<std::string>{"bell", printedRange(1, 2), lineShown}));
  // Another key ends the listing unprinted and is offered again.
  run = listing(ctx, 2, typed(U"x"));
  EXPECT_EQ(run.shown, std::vector<std::string>{"bell"});
  EXPECT_EQ(run.result, "ab|");
  // The key that ended the listing is left unread for whatever runs next.
  EXPECT_EQ(run.left, std::deque<Key>{simpleChar(U'x')});
}

}  // namespace
}  // namespace quenlo
