// Drawing steps, the cursor model, text output with wrap tracking and the line
// difference redraw, against a symbolic terminal.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "backend/terminfo/draw.hpp"
#include "terminfo_fixture.hpp"

namespace quenlo {
namespace {

using testing::DrawFixture;
using testing::lc;
using testing::tg;

// Builds a TermRows from each row's recorded length and the index of the last row.
TermRows rowsOf(std::map<std::int64_t, std::int64_t> lengths, std::int64_t last) {
  return TermRows{std::move(lengths), last};
}

// ---- drawing steps ----

TEST(TerminfoSteps, OutputIsWrittenOnceInAppendOrderAfterTheStep) {
  DrawFixture f;
  // Output queued during the step is sent only after the step returns, as a single write in the
  // order it was queued.
  runActionT(f.draw, [&](ActionT& t) {
    t.output([](const Actions& a, TermOutput& o) { o += a.nl; });
    t.output([](const Actions& a, TermOutput& o) { o += a.cr; });
    EXPECT_TRUE(f.log.writes().empty()) << "nothing may be written before the step ends";
    // A position set during the step is the one the model keeps afterwards.
    t.pos() = TermPos{3, 4};
    t.output([](const Actions& a, TermOutput& o) { o += a.upA(2); });
  });
  EXPECT_EQ(f.log.writes(), std::vector<std::string>{"<nl><cr><cuu:2>"});
  EXPECT_EQ(f.draw.termPos, (TermPos{3, 4}));
}

TEST(TerminfoSteps, AThrowingStepWritesNothingAndKeepsTheModel) {
  DrawFixture f;
  // Row 0 holds 5 cells with the cursor at its end; the step prints abc and then throws, and the
  // model must still show exactly this.
  f.draw.termRows = rowsOf({{0, 5}}, 0);
  f.draw.termPos = TermPos{0, 5};
  EXPECT_THROW(runActionT(f.draw,
                          [](ActionT& t) {
                            printText(t, tg(U"abc"));
                            throw std::runtime_error("midway");
                          }),
               std::runtime_error);
  EXPECT_TRUE(f.log.writes().empty());
  EXPECT_EQ(f.draw.termPos, (TermPos{0, 5}));
  EXPECT_EQ(f.draw.termRows, rowsOf({{0, 5}}, 0));
}

TEST(TerminfoSteps, StepResultIsReturned) {
  DrawFixture f;
  // runActionT returns whatever the step returns.
  EXPECT_EQ(runActionT(f.draw, [](ActionT&) { return 7; }), 7);
}

// ---- cursor model ----

TEST(TerminfoCursor, LinesLeftNeverNegative) {
  DrawFixture f;
  f.draw.termRows = rowsOf({}, 3);
  // Counts the rows below the cursor up to lastRow 3, clamped at zero: row 1 gives 2, and rows 3
  // and 5 both give 0.
  for (auto [row, left] : {std::pair{1, 2}, {3, 0}, {5, 0}}) {
    f.draw.termPos = TermPos{row, 0};
    // Built directly over the draw state only to query it; nothing is sent.
    ActionT t(f.draw);
    EXPECT_EQ(getLinesLeft(t), left) << "row " << row;
  }
}

TEST(TerminfoCursor, ChangePos) {
  struct Case {
    TermPos from, to;
    std::string out;
  } cases[] = {
      {{0, 5}, {0, 5}, ""},  // leftA 0 sends nothing
      {{0, 5}, {0, 9}, "<cuf:4>"},
      {{0, 9}, {0, 5}, "<cub:4>"},
      {{0, 6}, {0, 5}, "<cub1>"},
      {{0, 5}, {0, 6}, "<cuf1>"},
      {{2, 7}, {0, 3}, "<cr><cuu:2><cuf:3>"},
      {{1, 7}, {0, 3}, "<cr><cuu1><cuf:3>"},
      {{0, 7}, {2, 0}, "<cr><nl><nl>"},
      {{0, 7}, {1, 1}, "<cr><nl><cuf1>"},
  };
  DrawFixture f;
  // Within a row, a one-cell move uses cub1 or cuf1 and a longer one the parametrized form. A
  // change of row goes to column 0 with cr, then up with cuu or down with one nl per row, then
  // right to the column: (2,7) to (0,3) is cr, cuu:2, cuf:3.
  for (const Case& c : cases) {
    f.draw.termPos = c.from;
    // f.step returns the bytes the step collects, while the cursor model is updated as it moves.
    EXPECT_EQ(f.step([&](ActionT& t) { moveToPos(t, c.to); }), c.out)
        << c.from.termRow << "," << c.from.termCol << " -> " << c.to.termRow << "," << c.to.termCol;
    EXPECT_EQ(f.draw.termPos, c.to);
  }
}

TEST(TerminfoCursor, MoveRelativeWalksTheRecordedRows) {
  struct Case {
    std::map<std::int64_t, std::int64_t> lengths;
    TermPos from;
    std::int64_t n;
    TermPos to;
    std::string out;
  } cases[] = {
      {{{0, 80}}, {0, 78}, 2, {1, 0}, "<cr><nl>"},  // the end of a full row is the next row
      {{{0, 10}}, {0, 5}, 5, {0, 10}, "<cuf:5>"},   // the end of a row that is not full
      {{{0, 80}, {1, 30}}, {1, 5}, -10, {0, 75}, "<cr><cuu1><cuf:75>"},
      {{{0, 20}}, {0, 0}, 50, {1, 30}, "<cr><nl><cuf:30>"},  // an absent row stops the walk
      {{{0, 10}}, {0, 5}, 0, {0, 5}, ""},
      {{{0, 10}, {1, 5}}, {1, 0}, 0, {0, 10}, "<cr><cuu1><cuf:10>"},
      {{{0, 80}, {1, 80}, {2, 3}}, {2, 3}, -163, {0, 0}, "<cr><cuu:2>"},
  };
  // moveRelative counts cells along the recorded rows. From (2,3) over rows of 80, 80 and 3 cells,
  // -163 is exactly back to (0,0), sent as cr and cuu:2 with no move right. A position at column 0
  // of a row that follows a row not full is the end of that earlier row, so n = 0 from (1,0) goes
  // to (0,10).
  for (const Case& c : cases) {
    DrawFixture f(80);
    // lastRow is 0 in every case; only the lengths differ.
    f.draw.termRows = rowsOf(c.lengths, 0);
    f.draw.termPos = c.from;
    EXPECT_EQ(f.step([&](ActionT& t) { moveRelative(t, c.n); }), c.out) << "n=" << c.n;
    EXPECT_EQ(f.draw.termPos, c.to) << "n=" << c.n;
  }
}

TEST(TerminfoCursor, Mreplicate) {
  const TermOutput x = TermOutput::cap("<el>") + TermOutput::cap("<cuu1>");
  // mreplicate repeats the output n times, and any count of zero or less gives empty output.
  EXPECT_TRUE(mreplicate(0, x).empty());
  EXPECT_TRUE(mreplicate(-2, x).empty());
  EXPECT_EQ(mreplicate(1, x), x);
  EXPECT_EQ(mreplicate(2, x), x + x);
}

// ---- text output ----

struct PrintCase {
  // The rows and cursor before printing, the text in tg letters, the expected bytes, and the rows
  // and cursor afterwards.
  TermRows rowsBefore;
  TermPos from;
  std::u32string text;
  std::string out;
  TermRows rowsAfter;
  TermPos to;
};

TEST(TerminfoPrintText, TracksTheWrapOfEveryRow) {
  // At width 10, abcdef from column 7 fills row 0 with abc, forces the pending wrap with a space
  // and cub1, then writes def on row 1: rows {0:10, 1:3}, lastRow 1, cursor (1,3). Printing xy at
  // column 6 over three recorded rows sets row 0 to 8 cells and lastRow to 0, and keeps the
  // lengths of rows 1 and 2. Twenty x's end at (2,0) with lastRow 1, since nothing has yet been
  // printed on row 2.
  const PrintCase cases[] = {
      {{}, {0, 0}, U"abc", "abc", rowsOf({{0, 3}}, 0), {0, 3}},
      {{}, {0, 7}, U"abc", "abc <cub1>", rowsOf({{0, 10}}, 0), {1, 0}},
      {{}, {0, 7}, U"abcdef", "abc <cub1>def", rowsOf({{0, 10}, {1, 3}}, 1), {1, 3}},
      {{}, {0, 9}, U"Wx", " \u4e00x", rowsOf({{0, 9}, {1, 3}}, 1), {1, 3}},  // empty piece, one blank
      {{}, {0, 8}, U"abZ", "ab\x1b[1m <cub1>", rowsOf({{0, 10}}, 0), {1, 0}},
      {{},
       {0, 0},
       std::u32string(25, U'x'),
       "xxxxxxxxxx <cub1>xxxxxxxxxx <cub1>xxxxx",
       rowsOf({{0, 10}, {1, 10}, {2, 5}}, 2),
       {2, 5}},
      {{},
       {0, 0},
       std::u32string(20, U'x'),
       "xxxxxxxxxx <cub1>xxxxxxxxxx <cub1>",
       rowsOf({{0, 10}, {1, 10}}, 1),
       {2, 0}},
      {rowsOf({{0, 10}, {1, 10}, {2, 4}}, 2), {0, 6}, U"xy", "xy", rowsOf({{0, 8}, {1, 10}, {2, 4}}, 0), {0, 8}},
      {{}, {0, 10}, U"ab", " <cub1>ab", rowsOf({{0, 10}, {1, 2}}, 1), {1, 2}},
      {rowsOf({{0, 4}}, 3), {0, 4}, U"", "", rowsOf({{0, 4}}, 3), {0, 4}},
  };
  for (const PrintCase& c : cases) {
    // Width 10 for every case, so wraps come every ten cells.
    DrawFixture f(10);
    f.draw.termRows = c.rowsBefore;
    f.draw.termPos = c.from;
    EXPECT_EQ(f.step([&](ActionT& t) { printText(t, tg(c.text)); }), c.out);
    EXPECT_EQ(f.draw.termRows, c.rowsAfter);
    EXPECT_EQ(f.draw.termPos, c.to);
  }
}

TEST(TerminfoPrintText, WithoutDeferredWrapAFullRowSendsNothingMore) {
  auto term = testing::symbolicTerminal();
  // Without xenl the terminal wraps at the margin by itself, so abc runs straight into def, while
  // the model still ends at (1,3).
  term->flags.erase("xenl");
  DrawFixture f(10, term);
  f.draw.termPos = TermPos{0, 7};
  EXPECT_EQ(f.step([](ActionT& t) { printText(t, tg(U"abcdef")); }), "abcdef");
  EXPECT_EQ(f.draw.termPos, (TermPos{1, 3}));
}

TEST(TerminfoPrintText, MarksFollowTheirBaseAndTakeNoCell) {
  DrawFixture f(10);
  // a carries two combining marks, which are written right after it; the two graphemes take two
  // cells, so the cursor ends at column 2.
  const Graphemes g{Grapheme{U'a', U"\u0301\u0302"}, baseGrapheme(U'b')};
  EXPECT_EQ(f.step([&](ActionT& t) { printText(t, g); }), "a\u0301\u0302b");
  EXPECT_EQ(f.draw.termPos, (TermPos{0, 2}));
}

TEST(TerminfoPrintText, AHugeLineIsWrittenInBoundedPiecesThatMakeUpItsRows) {
  DrawFixture f;
  // 5000 rows of output are more than the socket holds, so the writes are read on a thread while
  // the step runs.
  f.log.drainOnThread();
  constexpr std::int64_t kRows = 5000;  // some 400 KB on the terminal
  runActionT(f.draw, [](ActionT& t) { printText(t, tg(std::u32string(kRows * 80 + 7, U'x'))); });
  const std::vector<std::string> writes = f.log.allWrites();

  std::string expected;
  for (std::int64_t r = 0; r < kRows; ++r) expected += std::string(80, 'x') + " <cub1>";
  expected += "xxxxxxx";
  std::string sent;
  for (const std::string& w : writes) {
    // Each full row is 80 x's plus the space and cub1 of its wrap, 87 bytes, so a piece may pass
    // kChunkBytes by less than that.
    EXPECT_LT(w.size(), ActionT::kChunkBytes + 87) << "a piece holds at most one row past the bound";
    sent += w;
  }
  // More than four writes shows the line was split into pieces.
  EXPECT_GT(writes.size(), 4u);
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(f.draw.termPos, (TermPos{kRows, 7}));
  // Rows 0 to 4999 are full, and row 5000 holds the 7 cells left over, so lastRow equals kRows.
  EXPECT_EQ(f.draw.termRows.lastRow, kRows);
  EXPECT_EQ(f.draw.termRows.rowLengths.at(kRows - 1), 80);
  EXPECT_EQ(f.draw.termRows.rowLengths.at(kRows), 7);
}

TEST(TerminfoPrintText, Spaces) {
  const Actions a{};
  // Negative and zero counts must give a default TermOutput, not an empty text piece.
  for (auto [n, out] : {std::pair{-1, ""}, {0, ""}, {1, " "}, {3, "   "}}) {
    TermOutput o;
    spaces(n)(a, o);
    EXPECT_EQ(o, std::string(out).empty() ? TermOutput{} : TermOutput::text(out)) << n;
  }
}

// ---- line difference redraw ----

struct DiffCase {
  // name labels a failure; old and next are lines in lc's notation, where the bar marks the
  // cursor.
  const char* name;
  std::u32string old, next;
  std::string out;
};

// The old line is drawn first from nothing; the diff is then checked, and the model
// must describe the new line exactly as a fresh drawing of it would.
TEST(TerminfoLineDiff, EditsSendOnlyWhatChanged) {
  // Delete under the cursor at column 3 writes c over b, clears the rest with el, and steps back
  // to column 3. A changed prompt at column 4 steps back 3 cells to the first difference, rewrites
  // Qab, and ends back at column 4. Z takes no cell, so moving over it alone sends nothing.
  const DiffCase cases[] = {
      {"unchanged", U"PPabc|", U"PPabc|", ""},
      {"cursor left", U"PPabc|", U"PPab|c", "<cub1>"},
      {"cursor right by two", U"PPa|bc", U"PPabc|", "<cuf:2>"},
      {"cursor to start", U"PPabc|", U"PP|abc", "<cub:3>"},
      {"over a wide grapheme", U"PPaW|", U"PPa|W", "<cub:2>"},
      {"over zero-width only", U"PPaZ|", U"PPa|Z", ""},
      {"typing at the end", U"PPabc|", U"PPabcd|", "d"},
      {"backspace at the end", U"PPabc|", U"PPab|", "<cub1><el>"},
      {"delete under the cursor", U"PPa|bc", U"PPa|c", "c<el><cub1>"},
      {"replace same width", U"PPa|bc", U"PPa|xc", "xc<cub:2>"},
      {"insert in the middle", U"PPa|bc", U"PPax|bc", "xbc<cub:2>"},
      {"changed prompt", U"PPab|", U"PQab|", "<cub:3>Qab"},
      {"moved and changed", U"PPab|c", U"PPx|c", "<cub:2>xc<el><cub1>"},
  };
  for (const DiffCase& c : cases) {
    DrawFixture f(80);
    // The old line is drawn from nothing first, so the model holds its rows and cursor before the
    // diff is taken.
    runActionT(f.draw, [&](ActionT& t) { drawLineDiffT(t, LineChars{}, lc(c.old)); });
    const TermRows rowsBefore = f.draw.termRows;
    const TermPos posBefore = f.draw.termPos;
    EXPECT_EQ(f.step([&](ActionT& t) { drawLineDiffT(t, lc(c.old), lc(c.next)); }), c.out) << c.name;
    if (c.old == c.next) {
      EXPECT_EQ(f.draw.termRows, rowsBefore) << c.name;
      EXPECT_EQ(f.draw.termPos, posBefore) << c.name;
    }
    // A fresh drawing of next gives the cursor and the row 0 length that the diffed model must
    // match.
    DrawFixture fresh(80);
    fresh.step([&](ActionT& t) { drawLineDiffT(t, LineChars{}, lc(c.next)); });
    EXPECT_EQ(f.draw.termPos, fresh.draw.termPos) << c.name;
    EXPECT_EQ(f.draw.termRows.rowLengths.at(0), fresh.draw.termRows.rowLengths.at(0)) << c.name;
  }
}

TEST(TerminfoLineDiff, DrawingAndClearingAWholeLine) {
  DrawFixture f(80);
  // PPabc is written in full, then two steps left put the cursor at column 3, before b.
  EXPECT_EQ(f.step([](ActionT& t) { drawLineDiffT(t, LineChars{}, lc(U"PPa|bc")); }), "PPabc<cub:2>");
  EXPECT_EQ(f.draw.termPos, (TermPos{0, 3}));
  // Clearing goes back to column 0 and erases; row 0 stays recorded with length 0.
  EXPECT_EQ(f.step([](ActionT& t) { drawLineDiffT(t, lc(U"PPa|bc"), LineChars{}); }), "<cub:3><el>");
  EXPECT_EQ(f.draw.termPos, (TermPos{0, 0}));
  EXPECT_EQ(f.draw.termRows, rowsOf({{0, 0}}, 0));
}

TEST(TerminfoLineDiff, CuttingAWrappedLineClearsTheRowsBelow) {
  DrawFixture f(10);
  // At width 10, PP plus 22 x's is 24 cells: rows 0 and 1 are full and row 2 holds 4.
  const std::u32string three = U"PP" + std::u32string(22, U'x') + U"|";  // rows 0..2
  runActionT(f.draw, [&](ActionT& t) { drawLineDiffT(t, LineChars{}, lc(three)); });
  ASSERT_EQ(f.draw.termRows, rowsOf({{0, 10}, {1, 10}, {2, 4}}, 2));
  ASSERT_EQ(f.draw.termPos, (TermPos{2, 4}));
  // Keeping 4 cells, the cursor goes from (2,4) to (0,4), el clears the rest of row 0, nl and el
  // clear rows 1 and 2 in turn, and the cursor returns to (0,4).
  EXPECT_EQ(f.step([](ActionT& t) { drawLineDiffT(t, lc(U"PP" + std::u32string(22, U'x') + U"|"), lc(U"PPxx|")); }),
            "<cr><cuu:2><cuf:4><el><nl><el><nl><el><cr><cuu:2><cuf:4>");
  EXPECT_EQ(f.draw.termPos, (TermPos{0, 4}));
  EXPECT_EQ(f.draw.termRows.lastRow, 0);
  EXPECT_EQ(f.draw.termRows.rowLengths.at(0), 4);
}

TEST(TerminfoLineDiff, LongerTextOnLaterRowsClearsNothing) {
  DrawFixture f(10);
  runActionT(f.draw, [&](ActionT& t) { drawLineDiffT(t, LineChars{}, lc(U"PPabcdef|")); });
  // PPabcdef is 8 cells, so xy fills row 0, the space and cub1 force the wrap, and z lands on row
  // 1; the old line had no row 1, so there is nothing to clear.
  EXPECT_EQ(f.step([](ActionT& t) { drawLineDiffT(t, lc(U"PPabcdef|"), lc(U"PPabcdefxyz|")); }), "xy <cub1>z");
  EXPECT_EQ(f.draw.termPos, (TermPos{1, 1}));
  EXPECT_EQ(f.draw.termRows, rowsOf({{0, 10}, {1, 1}}, 1));
}

}  // namespace
}  // namespace quenlo
