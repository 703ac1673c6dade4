/*
 * Tests a renderer that draws one edited line using only carriage returns, backspaces, spaces and
 * text, showing one frame of at most U columns of a longer line. The fixture passes the renderer a
 * callback that collects every write, and it exposes the renderer's cursor column (`window.pos`).
 * Each test checks the exact bytes of a drawLineDiff, reposition or fixed operation and the column
 * left afterwards. The fixture's state carries from one call to the next within a test, so each
 * expectation assumes the ones before it.
 */
#include "backend/plain_renderer.hpp"

#include <gtest/gtest.h>

#include "platform/utf8.hpp"

namespace quenlo {
namespace {

// Decodes UTF-8 and splits it into graphemes, so tests can write lines as plain narrow strings.
Graphemes gs(std::string_view utf8) { return stringToGraphemes(platform::decodeUtf8(utf8)); }

// One run of the renderer over a 10-column layout (U = 9) with the prompt "> ".
class PlainRendererTest : public ::testing::Test {
 protected:
  Layout layout{10, 5};
  std::vector<std::string> writes;
  // Declared after `layout` and `writes` so both exist when the renderer is built. The renderer
  // keeps reading `layout`: reassigning it changes the width later draws use, as the reposition
  // test shows.
  DumbRenderer term{layout, [this](const std::string& t) { writes.push_back(t); }};

  // `before` is the text left of the cursor, with the "> " prompt put in front of it; `after` is
  // the text right of the cursor.
  static LineChars line(std::string_view before, std::string_view after) {
    return {gs(std::string("> ") + std::string(before)), gs(after)};
  }
  std::int64_t pos() { return term.window.pos; }
  // Draws from `from` to `to` and gives what was written in one string.
  std::string draw(const LineChars& from, const LineChars& to) {
    // Cleared first so the result and `writes.size()` cover only this one draw.
    writes.clear();
    term.drawLineDiff(from, to);
    std::string all;
    for (const auto& w : writes) all += w;
    return all;
  }
  void setPos(std::int64_t p) { term.window.pos = p; }
};

TEST_F(PlainRendererTest, IncrementalTypingAndCursorMoves) {
  // From an empty line only the prompt is written, which leaves the cursor at column 2.
  EXPECT_EQ(draw(emptyLineChars, line("", "")), "> ");
  EXPECT_EQ(pos(), 2);
  EXPECT_EQ(draw(line("", ""), line("a", "")), "a");
  EXPECT_EQ(draw(line("a", ""), line("ab", "")), "b");
  EXPECT_EQ(draw(line("ab", ""), line("abc", "")), "c");
  EXPECT_EQ(pos(), 5);
  // Typing one character at the end is a single write of that character alone.
  EXPECT_EQ(writes.size(), 1u);
  // Moving the cursor one place left is a single backspace; moving it back right rewrites the
  // character.
  EXPECT_EQ(draw(line("abc", ""), line("ab", "c")), "\b");
  EXPECT_EQ(pos(), 4);
  EXPECT_EQ(draw(line("ab", "c"), line("abc", "")), "c");
  EXPECT_EQ(pos(), 5);
  EXPECT_EQ(draw(line("abc", ""), line("abc", "")), "");
}

TEST_F(PlainRendererTest, MidLineInsertAndDelete) {
  // Puts the cursor after "> ab" without drawing, to match the `from` line below.
  setPos(4);
  // An insert writes X and the rest of the line "c", then backs up over "c" to column 5.
  EXPECT_EQ(draw(line("ab", "c"), line("abX", "c")), "Xc\b");
  EXPECT_EQ(pos(), 5);
  // A delete backs up one column and rewrites "c". A space then blanks the old last column, and
  // two backspaces return the cursor to column 4.
  EXPECT_EQ(draw(line("abX", "c"), line("ab", "c")), "\bc \b\b");
  EXPECT_EQ(pos(), 4);
}

TEST_F(PlainRendererTest, RefitAtTheRightEdgeAndBackAgain) {
  setPos(8);
  // With 10 columns U is 9. Typing g would bring the cursor to column 9, so the whole frame is
  // redrawn from a carriage return instead of writing only g.
  EXPECT_EQ(draw(line("abcdef", ""), line("abcdefg", "")), "\r> abcdefg");
  EXPECT_EQ(pos(), 9);
  // Going past U starts a new frame that holds only "h" at column 0. Eight spaces wipe columns 1
  // to 8 of the old frame, and eight backspaces bring the cursor back to column 1.
  EXPECT_EQ(draw(line("abcdefg", ""), line("abcdefgh", "")), "\rh" + std::string(8, ' ') + std::string(8, '\b'));
  EXPECT_EQ(pos(), 1);
  EXPECT_EQ(draw(line("abcdefgh", ""), line("abcdefg", "")), "\b \b");
  EXPECT_EQ(pos(), 0);
  // Deleting at column 0 returns to the previous frame. The redraw ends with a space that erases
  // the old g, and a backspace leaves the cursor at 8.
  EXPECT_EQ(draw(line("abcdefg", ""), line("abcdef", "")), "\r> abcdef \b");
  EXPECT_EQ(pos(), 8);
}

TEST_F(PlainRendererTest, RefitShowsTheFrameHoldingTheCursor) {
  struct Case {
    std::string before, after, bytes;
    std::int64_t pos;
  };
  const Case cases[] = {
      {"ab", "cdefghijkl", "\r> abcdefg\b\b\b\b\b", 4},
      {"abcdefg", "", "\r> abcdefg", 9},                                     // exactly U wide: whole, cursor at U
      {"abcdefg123456789", "", "\r123456789", 9},  // 2U wide: the last U columns, not an empty frame
      {"", "", "\r> " + std::string(7, ' ') + std::string(7, '\b'), 2},
  };
  for (const Case& c : cases) {
    writes.clear();
    // The Layout passed here is 40 wide, yet every frame fits the fixture's U = 9, so the
    // fixture's layout sets the width. For "ab"+"cdefghijkl", "> abcdefg" fills the frame and five
    // backspaces return to column 4.
    term.reposition(Layout{40, 5}, line(c.before, c.after));
    // Each reposition is exactly one write.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], c.bytes) << c.before;
    EXPECT_EQ(pos(), c.pos) << c.before;
  }
}

TEST_F(PlainRendererTest, FixedOperationsAndTheBell) {
  term.clearLayout();
  term.moveToNextLine(line("x", ""));
  term.printLines({"one", "two"});
  term.ringBell(true);
  term.ringBell(false);
  // clearLayout blanks U = 9 columns between two carriage returns. printLines writes each line
  // with "\r\n" as a write of its own. ringBell(false) writes nothing.
  EXPECT_EQ(writes, (std::vector<std::string>{"\r         \r", "\r\n", "one\r\n", "two\r\n", "\a"}));
  EXPECT_EQ(pos(), 0);
}

TEST_F(PlainRendererTest, RepositionUsesTheNewWidthAndRedrawAfterPrintingStartsFromTheOldPos) {
  setPos(7);
  layout = Layout{6, 5};  // U = 5
  writes.clear();
  term.reposition(Layout{10, 5}, line("abcd", ""));
  // Under U = 5 the line "> abcd" is 6 columns wide with the cursor at 6. The frame starting at
  // column 5 shows "d", four spaces clear the rest, and four backspaces leave the cursor at 1.
  EXPECT_EQ(writes, (std::vector<std::string>{"\rd    \b\b\b\b"}));
  EXPECT_EQ(pos(), 1);
  layout = Layout{10, 5};
  // printLines does not reset the column, so the next draw starts from column 1.
  term.printLines({"x"});
  // pos is still 1, so the prompt and the line after it are drawn from column 1.
  EXPECT_EQ(draw(emptyLineChars, line("", "")), "> ");
  EXPECT_EQ(pos(), 3);
}

TEST_F(PlainRendererTest, ZeroWidthPromptSequencesGoWithTheirFrame) {
  const std::string esc = "\x1b[1m\x02";
  // The escape sequence ending in \x02 is a zero-width part of the prompt. It belongs to the first
  // frame and counts no columns.
  const LineChars styled{gs(esc + "> abcdefghijkl"), Graphemes{}};
  writes.clear();
  term.reposition(Layout{10, 5}, styled);
  // The cursor lies beyond the first frame, so the frame drawn does not contain the escape.
  EXPECT_EQ(writes.at(0).find('\x1b'), std::string::npos);  // its frame was dropped
  const LineChars shortLine{gs(esc + "> ab"), Graphemes{}};
  writes.clear();
  term.reposition(Layout{10, 5}, shortLine);
  EXPECT_EQ(writes.at(0).substr(0, 5), "\r\x1b[1m");
  // "> ab" gives column 4; the escape adds nothing.
  EXPECT_EQ(pos(), 4);
}

}  // namespace
}  // namespace quenlo
