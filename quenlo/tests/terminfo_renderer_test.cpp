// The terminfo renderer's operations and the renderers made for each read, against a symbolic
// terminal; every write is one message of the log.
#include <gtest/gtest.h>

#include <stdexcept>

#include "backend/terminfo/renderer.hpp"
#include "terminfo_fixture.hpp"

namespace quenlo {
namespace {

using testing::DrawFixture;
using testing::lc;
using testing::tg;
using Writes = std::vector<std::string>;

// Pairs a map from row index to the cells written on that row with the index of the last row the
// drawing reached.
TermRows rowsOf(std::map<std::int64_t, std::int64_t> lengths, std::int64_t last) {
  return TermRows{std::move(lengths), last};
}

// Three cases: from row 0 with row 2 recorded as last, one newline per row down to the last plus
// one more (2 − 0 + 1 = 3); from the last row, or from row 3 already past it, a single newline.
TEST(TerminfoTerm, MoveToNextLineLeavesTheDrawing) {
  struct Case {
    std::int64_t row, lastRow;
    std::string out;
  } cases[] = {{0, 2, "<nl><nl><nl>"}, {2, 2, "<nl>"}, {3, 2, "<nl>"}};
  for (const Case& c : cases) {
    DrawFixture f;
    f.draw.termRows = rowsOf({{0, 80}, {1, 80}, {2, 5}}, c.lastRow);
    f.draw.termPos = TermPos{c.row, 4};
    // The line argument plays no part in the output; afterwards the cursor is back at the origin
    // and the row record is emptied.
    f.renderer.moveToNextLine(lc(U"ignored|"));
    EXPECT_EQ(f.log.writes(), Writes{c.out}) << c.row;
    EXPECT_EQ(f.draw.termPos, originTermPos);
    EXPECT_EQ(f.draw.termRows, emptyTermRows);
  }
}

// Clearing first goes down to the last recorded row with newlines, then erases and climbs once per
// row above row 0: from row 1 with last row 2 that is one <nl> and two <el><cuu1> pairs; from row
// 3, past the last row, no <nl> and three pairs; from row 0 alone, just <cr>.
TEST(TerminfoTerm, RepositionClearsTheRowsAndRedrawsInOneWrite) {
  struct Case {
    std::int64_t row, lastRow;
    std::string clearing;
  } cases[] = {
      {1, 2, "<cr><nl><el><cuu1><el><cuu1>"},
      {0, 0, "<cr>"},
      {3, 2, "<cr><el><cuu1><el><cuu1><el><cuu1>"},
  };
  for (const Case& c : cases) {
    for (Layout old : {Layout{80, 24}, Layout{5, 3}}) {  // the old layout plays no part
      DrawFixture f(10);
      f.draw.termRows = rowsOf({{0, 10}, {1, 10}, {2, 5}}, c.lastRow);
      f.draw.termPos = TermPos{c.row, 3};
      f.renderer.reposition(old, lc(U"PPab|c"));
      // After the clearing the prompt and the whole line are written and <cub1> steps back over
      // the c after the cursor, leaving column 4 of row 0, recorded as one row of 5 cells.
      EXPECT_EQ(f.log.writes(), Writes{c.clearing + "PPabc<cub1>"}) << c.row;
      EXPECT_EQ(f.draw.termPos, (TermPos{0, 4}));
      EXPECT_EQ(f.draw.termRows, rowsOf({{0, 5}}, 0));
    }
  }
}

TEST(TerminfoTerm, ClearLayoutKeepsTheRowRecord) {
  DrawFixture f;
  f.layout = Layout{80, 24};
  const TermRows rows = rowsOf({{0, 80}, {1, 7}}, 1);
  f.draw.termRows = rows;
  f.draw.termPos = TermPos{1, 7};
  f.term->affected.clear();
  // The cursor goes to the origin yet the old row record stays as it was; the fixture records 24,
  // the layout's height, with the clear.
  f.renderer.clearLayout();
  EXPECT_EQ(f.log.writes(), Writes{"<clear>"});
  EXPECT_EQ(f.term->affected, std::vector<int>{24});
  EXPECT_EQ(f.draw.termPos, originTermPos);
  EXPECT_EQ(f.draw.termRows, rows);
}

TEST(TerminfoTerm, PrintLinesWritesEachStringWithItsNewline) {
  DrawFixture f;
  f.draw.termPos = TermPos{0, 3};
  f.draw.termRows = rowsOf({{0, 3}}, 0);
  // One write per string, each followed by <nl>; printing changes neither the renderer's position
  // nor its row record.
  f.renderer.printLines({"one", "", "th\x1b[1mree"});
  EXPECT_EQ(f.log.writes(), (Writes{"one<nl>", "<nl>", "th\x1b[1mree<nl>"}));  // not looked into
  f.renderer.printLines({});
  EXPECT_TRUE(f.log.writes().empty());
  EXPECT_EQ(f.draw.termPos, (TermPos{0, 3}));
  EXPECT_EQ(f.draw.termRows, rowsOf({{0, 3}}, 0));
}

TEST(TerminfoTerm, RingBell) {
  DrawFixture f;
  // true gives the bell capability and false the flash; with neither capability present nothing is
  // written and the cursor stays.
  f.renderer.ringBell(true);
  f.renderer.ringBell(false);
  EXPECT_EQ(f.log.writes(), (Writes{"<bel>", "<flash>"}));

  auto bare = testing::symbolicTerminal();
  bare->strs.erase("bel");
  bare->strs.erase("flash");
  DrawFixture g(80, bare);
  g.draw.termPos = TermPos{0, 2};
  g.renderer.ringBell(true);
  g.renderer.ringBell(false);
  EXPECT_TRUE(g.log.writes().empty());
  EXPECT_EQ(g.draw.termPos, (TermPos{0, 2}));
}

TEST(TerminfoTerm, DrawLineDiffIsOneWrite) {
  DrawFixture f(10);
  // At width 10, PP and abcdefgh fill row 0; a space and one step back follow before ij, so the
  // cursor ends at column 2 of row 1.
  f.renderer.drawLineDiff(LineChars{}, lc(U"PPabcdefghij|"));
  EXPECT_EQ(f.log.writes(), Writes{"PPabcdefgh <cub1>ij"});
  EXPECT_EQ(f.draw.termPos, (TermPos{1, 2}));
}

TEST(TerminfoTerm, ControlCharactersOfTheLineAreDrawnInCaretNotation) {
  DrawFixture f;
  using detail::append;
  const LineChars line{append(tg(U"PZ"), Graphemes{baseGrapheme(0x1b), baseGrapheme(U'b'), baseGrapheme(0x7f)}),
                       Graphemes{Grapheme{0x9b, U"\u0301"}, baseGrapheme(U'\t')}};
  // Columns traced: P 1, ^[ 2, b 1, ^? 2 give column 6; after the cursor, M-^[ takes 4 cells and
  // ^I 2, hence <cub:6>.
  f.renderer.drawLineDiff(LineChars{}, line);
  // The prompt's control sequence goes out as it is; the line's controls are visible.
  EXPECT_EQ(f.log.writes(), Writes{"P\x1b[1m^[b^?M-^[\u0301^I<cub:6>"});
  EXPECT_EQ(f.draw.termPos, (TermPos{0, 6}));
  // Moving over a control moves over its two cells.
  f.renderer.drawLineDiff(line,
                               LineChars{append(tg(U"PZ"), Graphemes{baseGrapheme(0x1b)}),
                                         append(Graphemes{baseGrapheme(U'b'), baseGrapheme(0x7f)}, line.second)});
  EXPECT_EQ(f.log.writes(), Writes{"<cub:3>"});
}

TEST(TerminfoTerm, CaretNotationKeepsPlainLinesAsTheyAre) {
  const Graphemes plain = tg(U"abZW");
  // Without control graphemes the notation hands back a sequence sharing with its input.
  EXPECT_TRUE(caretNotation(plain).sharesWith(plain));
}

TEST(TerminfoRendererMaker, EachReadStartsAFreshModel) {
  DrawFixture f(10);
  // The maker is built once and called per read; each renderer it returns keeps its own position
  // and row record.
  const RendererMaker make = terminfoRenderer(f.term, f.actions, f.log.handles());
  const std::unique_ptr<Renderer> first = make(f.layout);
  drawLine(*first, lc(U"PPabcdefghij|"));  // ends on row 1
  // A second read's renderer stands at row 0 with no rows recorded: nothing to clear.
  const std::unique_ptr<Renderer> second = make(f.layout);
  second->reposition(f.layout, lc(U"PPab|c"));
  // The second write starts with a bare <cr>, with no <el> or <cuu1>, although the first renderer
  // had drawn onto row 1.
  EXPECT_EQ(f.log.writes(), (Writes{"PPabcdefgh <cub1>ij", "<cr>PPabc<cub1>"}));
}

}  // namespace
}  // namespace quenlo
