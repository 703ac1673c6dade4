#include "command/completion_commands.hpp"

#include <gtest/gtest.h>

#include "command_walk_fixture.hpp"

namespace quenlo {
namespace {

using testing::im;
using testing::ScriptedContext;
using testing::str;
using testing::Walked;

using Ctx = StateLayer<Undo, ScriptedContext>;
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
  Ctx ctx{initialUndo, base};

  Walked press(std::u32string_view line, const std::vector<Key>& keys) {
    const auto program = keyCommand(completionCmd<Ctx>(tab))(im(line));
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
  EXPECT_EQ(get<Undo>(s.ctx).pastUndo, (platform::PList<InsertMode>{im(U"xy|z"), emptyIM}));
  s.press(U"xy|z", {tab});
  EXPECT_EQ(get<Undo>(s.ctx).pastUndo.size(), 2U);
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
  const auto undone = testing::walkIn(s.ctx, commandUndo<Ctx>(im(U"x abc |")), {},
                                      [](const InsertMode& st) { return str(st); });
  EXPECT_EQ(undone.result, "x ab|");
}

}  // namespace
}  // namespace quenlo
