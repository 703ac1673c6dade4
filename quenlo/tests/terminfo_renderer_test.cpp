// The renderer's Term operations and the evaluator of its drawing, against a symbolic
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

TermRows rowsOf(std::map<std::int64_t, std::int64_t> lengths, std::int64_t last) {
  return TermRows{std::move(lengths), last};
}

TEST(TerminfoTerm, MoveToNextLineLeavesTheDrawing) {
  struct Case {
    std::int64_t row, lastRow;
    std::string out;
  } cases[] = {{0, 2, "<nl><nl><nl>"}, {2, 2, "<nl>"}, {3, 2, "<nl>"}};
  for (const Case& c : cases) {
    DrawFixture f;
    f.draw.termRows = rowsOf({{0, 80}, {1, 80}, {2, 5}}, c.lastRow);
    f.draw.termPos = TermPos{c.row, 4};
    terminfoTerm()->moveToNextLine(f.draw, lc(U"ignored|"));
    EXPECT_EQ(f.log.writes(), Writes{c.out}) << c.row;
    EXPECT_EQ(f.draw.termPos, originTermPos);
    EXPECT_EQ(f.draw.termRows, emptyTermRows);
  }
}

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
      terminfoTerm()->reposition(f.draw, old, lc(U"PPab|c"));
      EXPECT_EQ(f.log.writes(), Writes{c.clearing + "PPabc<cub1>"}) << c.row;
      EXPECT_EQ(f.draw.termPos, (TermPos{0, 4}));
      EXPECT_EQ(f.draw.termRows, rowsOf({{0, 5}}, 0));
    }
  }
}

TEST(TerminfoTerm, ClearLayoutKeepsTheRowRecord) {
  DrawFixture f;
  f.context.setLayout(Layout{80, 24});
  const TermRows rows = rowsOf({{0, 80}, {1, 7}}, 1);
  f.draw.termRows = rows;
  f.draw.termPos = TermPos{1, 7};
  f.term->affected.clear();
  terminfoTerm()->clearLayout(f.draw);
  EXPECT_EQ(f.log.writes(), Writes{"<clear>"});
  EXPECT_EQ(f.term->affected, std::vector<int>{24});
  EXPECT_EQ(f.draw.termPos, originTermPos);
  EXPECT_EQ(f.draw.termRows, rows);
}

TEST(TerminfoTerm, PrintLinesWritesEachStringWithItsNewline) {
  DrawFixture f;
  f.draw.termPos = TermPos{0, 3};
  f.draw.termRows = rowsOf({{0, 3}}, 0);
  terminfoTerm()->printLines(f.draw, {"one", "", "th\x1b[1mree"});
  EXPECT_EQ(f.log.writes(), (Writes{"one<nl>", "<nl>", "th\x1b[1mree<nl>"}));  // not looked into
  terminfoTerm()->printLines(f.draw, {});
  EXPECT_TRUE(f.log.writes().empty());
  EXPECT_EQ(f.draw.termPos, (TermPos{0, 3}));
  EXPECT_EQ(f.draw.termRows, rowsOf({{0, 3}}, 0));
}

TEST(TerminfoTerm, RingBell) {
  DrawFixture f;
  terminfoTerm()->ringBell(f.draw, true);
  terminfoTerm()->ringBell(f.draw, false);
  EXPECT_EQ(f.log.writes(), (Writes{"<bel>", "<flash>"}));

  auto bare = testing::symbolicTerminal();
  bare->strs.erase("bel");
  bare->strs.erase("flash");
  DrawFixture g(80, bare);
  g.draw.termPos = TermPos{0, 2};
  terminfoTerm()->ringBell(g.draw, true);
  terminfoTerm()->ringBell(g.draw, false);
  EXPECT_TRUE(g.log.writes().empty());
  EXPECT_EQ(g.draw.termPos, (TermPos{0, 2}));
}

TEST(TerminfoTerm, DrawLineDiffIsOneWrite) {
  DrawFixture f(10);
  terminfoTerm()->drawLineDiff(f.draw, LineChars{}, lc(U"PPabcdefghij|"));
  EXPECT_EQ(f.log.writes(), Writes{"PPabcdefgh <cub1>ij"});
  EXPECT_EQ(f.draw.termPos, (TermPos{1, 2}));
}

TEST(TerminfoTerm, ControlCharactersOfTheLineAreDrawnInCaretNotation) {
  DrawFixture f;
  using detail::append;
  const LineChars line{append(tg(U"PZ"), Graphemes{baseGrapheme(0x1b), baseGrapheme(U'b'), baseGrapheme(0x7f)}),
                       Graphemes{Grapheme{0x9b, U"\u0301"}, baseGrapheme(U'\t')}};
  terminfoTerm()->drawLineDiff(f.draw, LineChars{}, line);
  // The prompt's control sequence goes out as it is; the line's controls are visible.
  EXPECT_EQ(f.log.writes(), Writes{"P\x1b[1m^[b^?M-^[\u0301^I<cub:6>"});
  EXPECT_EQ(f.draw.termPos, (TermPos{0, 6}));
  // Moving over a control moves over its two cells.
  terminfoTerm()->drawLineDiff(f.draw, line,
                               LineChars{append(tg(U"PZ"), Graphemes{baseGrapheme(0x1b)}),
                                         append(Graphemes{baseGrapheme(U'b'), baseGrapheme(0x7f)}, line.second)});
  EXPECT_EQ(f.log.writes(), Writes{"<cub:3>"});
}

TEST(TerminfoTerm, CaretNotationKeepsPlainLinesAsTheyAre) {
  const Graphemes plain = tg(U"abZW");
  EXPECT_TRUE(caretNotation(plain).sharesWith(plain));
}

TEST(TerminfoTerm, OperationsNeedTheDrawingContext) {
  testing::LayoutContext other(Layout{80, 24});
  EXPECT_THROW(terminfoTerm()->ringBell(other, true), std::logic_error);
}

TEST(TerminfoEval, EachEvalStartsAFreshModel) {
  DrawFixture f;
  EvalTerm et = evalDraw(f.term, f.actions, f.log.handles());
  for (int read = 0; read < 2; ++read) {
    et.eval(f.context, [&](CommandMonad& renderer) {
      auto& d = dynamic_cast<Draw&>(renderer);
      EXPECT_EQ(d.termPos, originTermPos);
      EXPECT_EQ(d.termRows, emptyTermRows);
      drawLine(*et.term, renderer, lc(U"PPabc|"));
      CommandMonad* lifted = nullptr;
      et.liftE(renderer, [&](CommandMonad& loop) { lifted = &loop; });
      EXPECT_EQ(lifted, &f.context);
      EXPECT_EQ(renderer.layout(), (Layout{80, 24}));
    });
  }
  EXPECT_EQ(f.log.writes(), (Writes{"PPabc", "PPabc"}));
}

}  // namespace
}  // namespace quenlo
