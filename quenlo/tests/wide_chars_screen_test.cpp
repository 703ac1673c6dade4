// Wide characters (emoji, CJK) measured as terminals draw them, and a line full of
// them edited on a narrow pseudo-terminal: after every key the screen, read back
// through a terminal emulator, shows exactly the prompt and the line, wrapped as the
// terminal wraps it, with the cursor on the right cell.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "backend/wcwidth.hpp"
#include "fs_fixture.hpp"
#include "platform/utf8.hpp"
#include "../cbits/quenlo_wcwidth.h"
#include "support/pty_session.hpp"

namespace quenlo::testing {
namespace {

// The width entry point for the screen against the older one it extends.
TEST(WideWidth, CurrentWideCharactersTakeTwoCells) {
  struct Case {
    char32_t c;
    int older;  // quenlo_wcwidth
    int wide;   // quenlo_wcwidth_wide
  };
  const Case cases[] = {
      {U'a', 1, 1},        {0x00E9, 1, 1},      // narrow stays narrow
      {0x4E00, 2, 2},      {0xAC00, 2, 2},      // wide before as now
      {0x1F600, 1, 2},     {0x1F44D, 1, 2},     // emoji of later versions
      {0x231A, 1, 2},      {0x2614, 1, 2},      // older symbols drawn wide today
      {0x1B001, 1, 2},     {0x1F21A, 1, 2},     // later kana and enclosed ideographs
      {0x0300, 0, 0},      {0x200B, 0, 0},      // marks and format characters take none
      {0x302A, 0, 0},      {0x16FE4, 1, 1},     // wide marks stay as they were
      {0x001B, -1, -1},    {0x00A1, 1, 1},      // controls; ambiguous is narrow here
      {0x3FFFE, 1, 1},     {0x10FFFF, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(k.c)));
    EXPECT_EQ(quenlo_wcwidth(static_cast<int32_t>(k.c)), k.older);
    EXPECT_EQ(quenlo_wcwidth_wide(static_cast<int32_t>(k.c)), k.wide);
    EXPECT_EQ(gWidth(baseGrapheme(k.c)), k.wide < 0 ? 0 : k.wide);
  }
}

constexpr int kCols = 12;
const std::u32string kPrompt = U"> ";

bool wideChar(char32_t c) { return c >= 0x1100 && quenlo_wcwidth_wide(static_cast<int32_t>(c)) == 2; }

// The screen a terminal shows for the prompt and the line from row 0: a character too
// wide for what is left of a row goes to the next one, leaving a blank; the cursor
// stands right after the character before it (on the next row once a row is full).
struct Screen {
  std::vector<std::string> rows;
  std::pair<int, int> cursor;
};

Screen expected(const std::u32string& line, std::size_t cursorAt) {
  const std::u32string all = kPrompt + line;
  const std::size_t cursorIndex = kPrompt.size() + cursorAt;
  Screen s;
  std::vector<std::u32string> rows(1);
  int row = 0, col = 0;
  auto place = [&] {
    if (col == kCols) {
      ++row;
      col = 0;
      rows.emplace_back();
    }
  };
  for (std::size_t i = 0; i <= all.size(); ++i) {
    if (i == cursorIndex) {
      place();
      s.cursor = {row, col};
    }
    if (i == all.size()) break;
    const int w = wideChar(all[i]) ? 2 : 1;
    place();
    if (col + w > kCols) {
      rows.back() += U' ';
      ++row;
      col = 0;
      rows.emplace_back();
    }
    rows.back() += all[i];
    col += w;
  }
  for (const std::u32string& r : rows) {
    std::u32string t = r;
    while (!t.empty() && t.back() == U' ') t.pop_back();
    s.rows.push_back(platform::toUtf8(t));
  }
  return s;
}

std::string describe(const PtySession& p) {
  std::string out;
  for (int r = 0; r < 6; ++r) out += "|" + p.row(r) + "|\n";
  return out + "cursor " + std::to_string(p.cursor().first) + "," + std::to_string(p.cursor().second);
}

bool shows(const PtySession& p, const Screen& want) {
  for (std::size_t r = 0; r < want.rows.size(); ++r) {
    if (p.row(static_cast<int>(r)) != want.rows[r]) return false;
  }
  for (int r = static_cast<int>(want.rows.size()); r < 8; ++r) {
    if (!p.row(r).empty()) return false;
  }
  return p.cursor() == want.cursor;
}

class WideCharsScreen : public ScratchDir {};

// Each row: the keys, then the line and the cursor's index in it that must show.
struct Step {
  const char* keys;
  const char32_t* line;
  std::size_t cursor;
};

TEST_F(WideCharsScreen, EveryKeyLeavesTheLineAndCursorTrue) {
  const Step steps[] = {
      {"a\xF0\x9F\x98\x80" "b \xF0\x9F\x98\x80 c", U"a😀b 😀 c", 7},
      {"\x01", U"a😀b 😀 c", 0},                                   // ctrl-a
      {"Z", U"Za😀b 😀 c", 1},
      {"\x06\x06", U"Za😀b 😀 c", 3},                               // ctrl-f over the emoji
      {"\xE4\xB8\x80", U"Za😀一b 😀 c", 4},
      {"\x05", U"Za😀一b 😀 c", 9},                                 // ctrl-e
      {"\xF0\x9F\x91\x8D\xF0\x9F\x91\x8D\xF0\x9F\x91\x8D", U"Za😀一b 😀 c👍👍👍", 12},
      {"\x02\x02", U"Za😀一b 😀 c👍👍👍", 10},                      // ctrl-b over two emoji
      {"\x04", U"Za😀一b 😀 c👍👍", 10},                             // ctrl-d deletes one
      {"\x7f", U"Za😀一b 😀 c👍", 9},                                // backspace
      {"xy", U"Za😀一b 😀 cxy👍", 11},
      {"\x02\x02\x02\x02\x02", U"Za😀一b 😀 cxy👍", 6},
      {"\x0b", U"Za😀一b ", 6},                                      // ctrl-k kills to the end
      {"\x19", U"Za😀一b 😀 cxy👍", 12},                             // ctrl-y yanks it back
      {"\x01\x06\x06\x06", U"Za😀一b 😀 cxy👍", 3},
      {"\x15", U"一b 😀 cxy👍", 0},                                  // ctrl-u kills before the cursor
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
       U"😀😀😀😀😀一b 😀 cxy👍", 5},                                 // the first row exactly full
      {"\x01q", U"q😀😀😀😀😀一b 😀 cxy👍", 1},                        // now the fifth one moves down
      {"\x06\x06\x06\x06", U"q😀😀😀😀😀一b 😀 cxy👍", 5},
      {"\x06", U"q😀😀😀😀😀一b 😀 cxy👍", 6},
      {"\x05\x02", U"q😀😀😀😀😀一b 😀 cxy👍", 14},
      {"\x17", U"q😀😀😀😀😀一b 😀 👍", 11},                           // ctrl-w kills the word before
  };
  write(".quenlo", "");
  auto p = PtySession::spawn({QUENLO_EXAMPLE_PATH}, {.rows = 24,
                                                      .cols = kCols,
                                                      .env = {{"HOME", path("")},
                                                              {"TERM", "xterm"},
                                                              {"LC_ALL", "C.UTF-8"}}});
  ASSERT_TRUE(p.waitFor("> "));
  for (const Step& step : steps) {
    const Screen want = expected(step.line, step.cursor);
    SCOPED_TRACE(platform::toUtf8(step.line) + " cursor " + std::to_string(step.cursor));
    p.send(step.keys);
    EXPECT_TRUE(p.waitForScreen([&](const PtySession& s) { return shows(s, want); }, std::chrono::seconds(3)))
        << describe(p) << "\nwanted cursor " << want.cursor.first << "," << want.cursor.second;
  }
  p.send("\r\x04");
  EXPECT_TRUE(p.waitFor("EOF"));
  EXPECT_EQ(p.wait(), 0);
}

}  // namespace
}  // namespace quenlo::testing
