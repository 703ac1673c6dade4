#include "command/completion_commands.hpp"

#include <gtest/gtest.h>

#include <cctype>

#include "command_walk_fixture.hpp"
#include "host_session_fixture.hpp"

namespace quenlo {
namespace {

using testing::im;
using testing::PtySession;
using testing::ScriptedContext;
using testing::str;
using testing::Walked;

const Key tab = simpleChar(U'\t');

// Completes the word before the cursor (up to a blank) with the candidates that start with it.
CompletionFunc offering(std::vector<Completion> all) {
  return completeWord(std::nullopt, U" ", [all](const std::string& word) {
    std::vector<Completion> found;
    for (const Completion& c : all) {
      if (c.replacement.starts_with(word)) found.push_back(c);
    }
    return found;
  });
}

Completion word(std::string text, bool finished = true) { return Completion{text, text, finished}; }

struct Session {
  ScriptedContext base;
  ScriptedContext& ctx = base;

  Walked press(std::u32string_view line, const std::vector<Key>& keys) {
    const auto program = keyCommand(completionCmd(tab))(im(line));
    return testing::walkIn(ctx, program, keys, [](const InsertMode& s) { return str(s); });
  }
};

TEST(CompletionCommand, NoCandidateRingsAndKeepsTheLine) {
  Session s;
  const Walked run = s.press(U"xy|z", {tab});
  EXPECT_EQ(run.shown, std::vector<std::string>{"bell"});
  EXPECT_EQ(run.result, "xy|z");
  EXPECT_EQ(s.base.asked, (std::vector<std::pair<std::string, std::string>>{{"yx", "z"}}));
  // The line was still recorded for undo, once.
  EXPECT_EQ(s.ctx.editor().undo.pastUndo, (platform::PList<InsertMode>{im(U"xy|z"), emptyIM}));
  s.press(U"xy|z", {tab});
  EXPECT_EQ(s.ctx.editor().undo.pastUndo.size(), 2U);
}

TEST(CompletionCommand, OneCandidateReplacesTheWord) {
  struct Case {
    const char* name;
    std::u32string line;
    Completion candidate;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"finished: a blank follows", U"ab|", word("abc"), "abc |"},
      {"unfinished: no blank", U"ab|", word("abc", false), "abc|"},
      {"text after the cursor stays", U"x ab| y", word("abc"), "x abc | y"},
  };
  for (const auto& c : cases) {
    Session s;
    s.base.completer = [&](std::string_view left, std::string_view) {
      const auto blank = left.find(' ');
      return CompletionResult{std::string(blank == left.npos ? "" : left.substr(blank)), {c.candidate}};
    };
    const Walked run = s.press(c.line, {tab});
    EXPECT_EQ(run.shown, std::vector<std::string>{"line " + c.shown}) << c.name;
    EXPECT_EQ(run.result, c.shown) << c.name;
  }
}

TEST(CompletionCommand, ALeadingMarkDoesNotJoinTheGraphemeBeforeTheCursor) {
  EXPECT_EQ(str(useCompletion(im(U"e|"), Completion{"\xcc\x81x", "", false})), "ex|");
}

TEST(CompletionCommand, ListStyleInsertsTheCommonPrefixThenLists) {
  Session s;
  s.base.completer = offering({word("apple"), word("apply"), word("banana")});
  Walked run = s.press(U"ap|", {tab});
  EXPECT_EQ(run.shown, std::vector<std::string>{"line appl|"});
  EXPECT_EQ(run.result, "appl|");
  // Nothing more in common: the candidates are listed and the line shown again.
  run = s.press(U"appl|", {tab});
  EXPECT_EQ(run.shown, (std::vector<std::string>{"line appl|", "print apple  apply", "line appl|"}));
  EXPECT_EQ(run.result, "appl|");
}

TEST(CompletionCommand, CommonPrefixShorterThanTheWordIsNotListed) {
  Session s;
  s.base.completer = [](std::string_view, std::string_view) {
    return CompletionResult{"", {word("Foo"), word("foo")}};
  };
  const Walked run = s.press(U"fo|", {tab});
  EXPECT_EQ(run.shown, std::vector<std::string>{"line |"});
  EXPECT_EQ(run.result, "|");
}

TEST(CompletionCommand, CommonPrefixStopsBeforeADifferingMark) {
  EXPECT_EQ(commonPrefix(U"e\u0301a", U"e\u0300a"), U"e");
  EXPECT_EQ(commonPrefix(U"abc", U"ab"), U"ab");
  EXPECT_EQ(commonPrefix(U"", U"ab"), U"");
  const InsertMode partial = makePartialCompletion(im(U"|"), {word("e\xcc\x81" "a"), word("e\xcc\x80" "a")});
  EXPECT_EQ(str(partial), "e|");
}

TEST(CompletionCommand, MenuStyleCyclesWithTheKey) {
  Session s;
  s.base.preferences.completionType = CompletionType::MenuCompletion;
  s.base.completer = offering({word("cat"), word("car")});
  // k shows c1, k shows c2, k keeps c2 and ends the menu.
  Walked run = s.press(U"c|", {tab, tab, tab});
  EXPECT_EQ(run.shown, (std::vector<std::string>{"line cat |", "line car |", "line car |"}));
  EXPECT_EQ(run.result, "car |");
  EXPECT_TRUE(run.left.empty());
  // Another key ends the menu with the candidate shown and is not swallowed.
  run = s.press(U"c|", {tab, simpleChar(U'\n')});
  EXPECT_EQ(run.result, "cat |");
  EXPECT_EQ(run.left, std::deque<Key>{simpleChar(U'\n')});
}

TEST(CompletionCommand, UndoBringsBackTheLineBeforeCompletion) {
  Session s;
  s.base.completer = offering({word("abc")});
  ASSERT_EQ(s.press(U"x ab|", {tab}).result, "x abc |");
  const auto undone = testing::walkIn(s.ctx, commandUndo(im(U"x abc |")), {},
                                      [](const InsertMode& st) { return str(st); });
  EXPECT_EQ(undone.result, "x ab|");
}

// ---- through the example host on a terminal, completing file names ----

class CompletionTerminal : public testing::LineHostSession {};

TEST_F(CompletionTerminal, CompletesListsAndUndoes) {
  write("apple.txt", "");
  write("apply.txt", "");
  write("banana", "");
  makeDir("e");
  write("e/a\x1b[7mb", "");
  write("e/a\x01" "c", "");
  auto p = startHost();
  ASSERT_TRUE(p.waitFor("> "));
  p.send("zz\t");  // nothing to offer: the bell
  ASSERT_TRUE(p.waitFor("\a"));
  p.send("\x15ls b\t");  // one candidate, finished: a blank follows
  ASSERT_TRUE(p.waitForScreen(
      [](const PtySession& s) { return s.row(0) == "> ls banana" && s.cursor().second == 12; }));
  p.send("ap\t");  // the common prefix, nothing listed
  ASSERT_TRUE(p.waitForText("> ls banana appl"));
  p.send("\t");  // nothing more in common: listed below, the line shown again
  ASSERT_TRUE(p.waitForText("apple.txt  apply.txt"));
  EXPECT_TRUE(p.waitForScreen([](const PtySession& s) {
    const auto [row, col] = s.cursor();
    return row > 0 && s.row(row - 1) == "apple.txt  apply.txt" && s.row(row) == "> ls banana appl" && col == 16;
  }));
  p.send("\x1f\x1f");  // undo twice: back before the common prefix
  p.send("\r");
  EXPECT_TRUE(p.waitFor("[ls banana ap]"));
  // Control characters in names are listed in caret notation.
  ASSERT_TRUE(p.waitFor("> "));
  p.send("e/\t\t");
  EXPECT_TRUE(p.waitForText("a^[[7mb"));
  EXPECT_TRUE(p.waitForText("a^Ac"));
}

TEST_F(CompletionTerminal, AsksFirstAndPagesALongList) {
  makeDir("d");
  for (int i = 0; i < 101; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "d/long-file-name-for-the-pager-%03d", i);
    write(name, "");
  }
  auto p = startHost();
  ASSERT_TRUE(p.waitFor("> "));
  p.send("d/\t");
  ASSERT_TRUE(p.waitForText("> d/long-file-name-for-the-pager-"));
  p.send("\t");
  ASSERT_TRUE(p.waitForText("Display all 101 possibilities? (y or n)"));
  p.send("Y");  // only y and n answer
  ASSERT_TRUE(p.waitFor("\a"));
  // Two columns of 51 rows (names in folder order): 23 rows, then the pager.
  const auto listed = [&p] {
    std::size_t n = 0;
    const std::string& out = p.output();
    for (std::size_t at = 0; (at = out.find("pager-", at)) != std::string::npos; ++at) {
      if (at + 6 < out.size() && std::isdigit(static_cast<unsigned char>(out[at + 6]))) ++n;
    }
    return n;
  };
  const std::size_t before = listed();
  p.send("y");
  ASSERT_TRUE(p.waitForText("----More----"));
  EXPECT_EQ(p.rows()[23], "----More----");
  EXPECT_EQ(listed() - before, 46U);
  p.send(" ");  // the next page
  p.settle();
  ASSERT_TRUE(p.waitForText("----More----"));
  EXPECT_EQ(listed() - before, 92U);
  p.send("\r");  // one more row
  p.settle();
  EXPECT_EQ(listed() - before, 94U);
  p.send("q");  // the rest stays unprinted and the line comes back
  ASSERT_TRUE(p.waitForText("> d/long-file-name-for-the-pager-"));
  EXPECT_EQ(listed() - before, 94U);
  EXPECT_EQ(p.rows()[23], "> d/long-file-name-for-the-pager-");
}

}  // namespace
}  // namespace quenlo
