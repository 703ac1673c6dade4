// The vi map through the example host on a pseudo-terminal, chosen by the host's
// preferences file. An ESC is sent on its own and given time: one that arrives with the
// next character in one block reads as a meta key.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "fs_fixture.hpp"
#include "support/pty_session.hpp"

namespace quenlo {
namespace {

using testing::PtySession;

class ViTerminal : public testing::ScratchDir {
 protected:
  PtySession startVi() {
    write(".quenlo", "editMode: Vi\n");
    return PtySession::spawn({QUENLO_EXAMPLE_PATH},
                             {.rows = 24, .cols = 80, .env = {{"HOME", path("")}, {"TERM", "xterm"}}, .workDir = path("")});
  }

  // Sends each piece once the terminal has gone quiet after the one before.
  static void type(PtySession& p, std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces) {
      p.send(piece);
      p.settle();
    }
  }
};

constexpr std::string_view kEsc = "\x1b";
constexpr std::string_view kLeft = "\x1b[D";

TEST_F(ViTerminal, InsertModeCommandModeAndRepetition) {
  PtySession p = startVi();
  ASSERT_TRUE(p.waitFor("> "));

  // Enter takes the whole line wherever the cursor is.
  type(p, {"hello", kLeft, kLeft, "\r"});
  ASSERT_TRUE(p.waitFor("[hello]"));

  // The typed run is recorded when ESC arrives; '.' inserts it before the cursor grapheme.
  ASSERT_TRUE(p.waitFor("> "));
  type(p, {"abc", kEsc, ".", "\r"});
  ASSERT_TRUE(p.waitFor("[ababcc]"));

  // A new line starts with nothing recorded: '.' changes nothing.
  ASSERT_TRUE(p.waitFor("> "));
  type(p, {kEsc, ".", "i", "z", "\r"});
  ASSERT_TRUE(p.waitFor("[z]"));

  // A count shows in place of the prompt and is dropped before a key that takes none.
  ASSERT_TRUE(p.waitFor("> "));
  type(p, {"ab", kEsc, "1", "2"});
  EXPECT_TRUE(p.waitForText("(arg: 12) ab"));
  type(p, {"A"});
  EXPECT_TRUE(p.waitForText("> ab"));
  type(p, {"c\r"});
  ASSERT_TRUE(p.waitFor("[abc]"));

  // Undo in command mode, then ctrl-d on a non-empty line accepts it.
  ASSERT_TRUE(p.waitFor("> "));
  type(p, {"xy", kEsc, "D", "u", "\x04"});
  ASSERT_TRUE(p.waitFor("[xy]"));

  // ctrl-d on the empty line ends input.
  ASSERT_TRUE(p.waitFor("> "));
  type(p, {"\x04"});
  ASSERT_TRUE(p.waitFor("EOF"));
  EXPECT_EQ(p.wait(), 0);
}

TEST_F(ViTerminal, HistoryAndUnboundKeys) {
  PtySession p = startVi();
  ASSERT_TRUE(p.waitFor("> "));
  type(p, {"first\r"});
  ASSERT_TRUE(p.waitFor("[first]"));

  // Up in insert mode; 'q' in command mode rings the bell and changes nothing; 'k' on the
  // oldest line keeps it with the cursor on its first grapheme.
  ASSERT_TRUE(p.waitFor("> "));
  type(p, {"\x1b[A", kEsc, "q", "k"});
  EXPECT_TRUE(p.waitForText("> first"));
  EXPECT_EQ(p.cursor().second, 2);
  EXPECT_NE(p.output().find('\a'), std::string::npos);
  type(p, {"\r"});
  ASSERT_TRUE(p.waitFor("[first]"));
}

TEST_F(ViTerminal, ReplaceModeAndCaseChange) {
  PtySession p = startVi();
  ASSERT_TRUE(p.waitFor("> "));
  // 'r' replaces one grapheme; replace mode overwrites until ESC; '~' swaps case.
  type(p, {"abcd", kEsc, "0", "r", "x", "l", "R", "YZ"});
  EXPECT_TRUE(p.waitForText("> xYZd"));
  type(p, {kEsc, "0", "~", "\r"});
  ASSERT_TRUE(p.waitFor("[XYZd]"));
}

TEST_F(ViTerminal, MotionsOperatorsAndRepetition) {
  PtySession p = startVi();
  ASSERT_TRUE(p.waitFor("> "));
  // 'd' 'w', '.' repeating it, and 'P' putting back the last word killed.
  type(p, {"one two three", kEsc, "0", "d", "w", "."});
  EXPECT_TRUE(p.waitForText("> three"));
  type(p, {"P", "\r"});
  ASSERT_TRUE(p.waitFor("[two three]"));

  // A character search, then 'd' '%' over a brace pair; a count before 'x'.
  ASSERT_TRUE(p.waitFor("> "));
  type(p, {"f(a[b])e", kEsc, "0", "f", "[", "d", "%", "0", "2", "x", "\r"});
  ASSERT_TRUE(p.waitFor("[a)e]"));

  // 'c' 'w' continues in insert mode where the word was.
  ASSERT_TRUE(p.waitFor("> "));
  type(p, {"one two", kEsc, "0", "c", "w", "xyz", kEsc, "\r"});
  ASSERT_TRUE(p.waitFor("[xyz two]"));
}

TEST_F(ViTerminal, HistorySearchPrompt) {
  PtySession p = startVi();
  ASSERT_TRUE(p.waitFor("> "));
  type(p, {"foo bar\r"});
  ASSERT_TRUE(p.waitFor("[foo bar]"));
  ASSERT_TRUE(p.waitFor("> "));
  type(p, {"baz\r"});
  ASSERT_TRUE(p.waitFor("[baz]"));

  // The prompt shows the search character and the text; Enter shows the entry found,
  // the cursor on the match.
  ASSERT_TRUE(p.waitFor("> "));
  type(p, {"new", kEsc, "/", "bar"});
  EXPECT_TRUE(p.waitForText("> /bar"));
  type(p, {"\r"});
  EXPECT_TRUE(p.waitForText("> foo bar"));
  EXPECT_EQ(p.cursor().second, 6);
  // Nothing older holds it: the bell, and the line stays.
  p.takeOutput();
  type(p, {"n"});
  EXPECT_NE(p.output().find('\a'), std::string::npos);
  type(p, {"\r"});
  ASSERT_TRUE(p.waitFor("[foo bar]"));
}

}  // namespace
}  // namespace quenlo
