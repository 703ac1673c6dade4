/*
 * Exercises graphemes and the line states built from them. stringToGraphemes attaches combining
 * marks to the base before them. It handles ESC sequences and the \x01/\x02 markers specially.
 * Each state is drawn with a prompt, turned into a result string, converted between insert and
 * command mode, moved by cursor motions and printed. The fixtures write lines as "ab|cd" for
 * insert mode and "ab[c]d" for command mode.
 */
#include "line_state.hpp"

#include <gtest/gtest.h>

#include "line_fixtures.hpp"

namespace quenlo {
namespace {

using testing::cm;
using testing::g;
using testing::graphemes;
using testing::im;
using testing::str;
using testing::text;

TEST(Graphemes, StringToGraphemes) {
  // Marks with no base before them are dropped. An ESC followed by text up to a \x02 takes that
  // text, even SOH or another ESC, as its marks, and the \x02 and any mark right after it vanish.
  // An ESC with no closing \x02 stands alone, and a lone \x02 is kept.
  const std::pair<std::u32string, std::vector<Grapheme>> cases[] = {
      {U"", {}},
      {U"\u0301\u0302", {}},
      {U"\u0301a", {g(U'a')}},
      {U"a\u0301\u0302b", {g(U'a', U"\u0301\u0302"), g(U'b')}},
      // Spacing (Mc) and enclosing (Me) marks stand alone.
      {U"\u0903", {g(0x0903)}},
      {U"a\u20DD", {g(U'a'), g(0x20DD)}},
      // SOH vanishes, and so does a mark right after it.
      {U"a\x01\u0301" U"b", {g(U'a'), g(U'b')}},
      {U"\x1b[1m\x02" U"b", {g(0x1B, U"[1m"), g(U'b')}},
      {U"\x1b" U"ab\x02" U"c", {g(0x1B, U"ab"), g(U'c')}},
      {U"\x1bx", {g(0x1B), g(U'x')}},
      {U"\x1b\u0301", {g(0x1B, U"\u0301")}},
      {U"\x1b[\x02\u0301x", {g(0x1B, U"["), g(U'x')}},
      {U"\x02", {g(0x02)}},
      {U"\x01\x1b[1m\x02x", {g(0x1B, U"[1m"), g(U'x')}},
      {U"\x1b\x01\x1bq\x02", {g(0x1B, U"\x01\x1bq")}},
      {U"\x1b" U"A\x02\x1b" U"B", {g(0x1B, U"A"), g(0x1B), g(U'B')}},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(stringToGraphemes(input), detail::listFromVector(std::vector<Grapheme>(expected)))
        << show(stringToGraphemes(input));
  }
  // Converting back drops the \x02 marker but keeps the escape text that was stored as marks.
  EXPECT_EQ(graphemesToString(stringToGraphemes(U"\x1b[1m\x02" U"b")), U"\x1b[1mb");
  EXPECT_EQ(graphemesToString(stringToGraphemes(U"a\u0301b")), U"a\u0301b");
}

TEST(Graphemes, BaseCharFunctions) {
  const auto upper = [](char32_t c) { return c == U'a' ? U'A' : c; };
  // Only the base character changes; the marks stay as they were.
  EXPECT_EQ(modifyBaseChar(upper, g(U'a', U"\u0301")), g(U'A', U"\u0301"));
  EXPECT_EQ(text(mapBaseChars(upper, graphemes(U"bab"))), "bAb");
  EXPECT_TRUE(isCombiningChar(0x0301));
  // Spacing and enclosing marks don't count as combining, which is why they stand alone above.
  EXPECT_FALSE(isCombiningChar(0x0903));
  EXPECT_FALSE(isCombiningChar(0x20DD));
}

TEST(LineStates, Drawing) {
  const Graphemes prompt = graphemes(U"> ");
  const auto drawn = [&](const auto& state) {
    auto [before, after] = lineChars(prompt, state);
    return text(before) + "|" + text(after);
  };
  const InsertMode abc = im(U"ab|c");
  EXPECT_EQ(drawn(abc), "> ab|c");
  // In command mode the cursor is drawn before the grapheme it sits on.
  EXPECT_EQ(drawn(cm(U"a[b]c")), "> a|bc");
  EXPECT_EQ(drawn(CommandMode{CEmpty{}}), "> |");
  // A count replaces the prompt with "(arg: n) ", negative counts included.
  EXPECT_EQ(drawn(ArgMode<InsertMode>{12, abc}), "(arg: 12) ab|c");
  EXPECT_EQ(drawn(ArgMode<InsertMode>{-3, abc}), "(arg: -3) ab|c");
  // Nested counts show the innermost; a count around a message shows the message.
  EXPECT_EQ(drawn(ArgMode<ArgMode<InsertMode>>{4, {5, abc}}), "(arg: 5) ab|c");
  // A message replaces the prompt and the line, and the cursor is drawn after it.
  EXPECT_EQ(drawn(ArgMode<Message>{4, Message{U"hello"}}), "hello|");
  EXPECT_EQ(drawn(Message{U"hello"}), "hello|");

  // Characters are kept newest first, so this list stands for "pwd" typed in that order.
  const Password typed{platform::PList<char32_t>{U'd', U'w', U'p'}, U'*'};
  EXPECT_EQ(drawn(typed), "> ***|");
  EXPECT_EQ(drawn(Password{typed.passwordState, std::nullopt}), "> |");
  // A combining mask draws nothing, the same as having no mask.
  EXPECT_EQ(drawn(Password{typed.passwordState, U'\u0301'}), "> |");
  EXPECT_EQ(drawn(Password{{}, U'*'}), "> |");
  // An ESC mask still takes one grapheme per character: 2 for the prompt plus 3 gives 5.
  EXPECT_EQ(beforeCursor(prompt, Password{typed.passwordState, 0x1B}).size(), 5u);
}

TEST(LineStates, Results) {
  EXPECT_EQ(toResult(im(U"ab|c")), U"abc");
  EXPECT_EQ(toResult(cm(U"a[b]c")), U"abc");
  EXPECT_EQ(toResult(CommandMode{CEmpty{}}), U"");
  EXPECT_EQ(toResult(ArgMode<InsertMode>{7, im(U"x|y")}), U"xy");
  // The mask has no effect on the result.
  EXPECT_EQ(toResult(Password{platform::PList<char32_t>{U'd', U'w', U'p'}, U'\u0301'}), U"pwd");
}

TEST(LineStates, SaveAndRestore) {
  // Restoring with the cursor at the end puts the command cursor on the last grapheme; an empty
  // line becomes CEmpty.
  EXPECT_EQ(str(restore<CommandMode>(im(U"abc|"))), "ab[c]");
  EXPECT_EQ(str(restore<CommandMode>(im(U"a|bc"))), "a[b]c");
  EXPECT_EQ(str(restore<CommandMode>(emptyIM)), "[]");
  EXPECT_EQ(save(CommandMode{CEmpty{}}), emptyIM);
  for (const char32_t* line : {U"[a]", U"a[b]c", U"ab[c]", U"[a]bc", U"[]"}) {
    // Each command line survives a save and restore unchanged, the empty one included.
    EXPECT_EQ(str(restore<CommandMode>(save(cm(line)))), str(cm(line)));
  }
  const auto counted = restore<ArgMode<CommandMode>>(im(U"a|b"));
  // Restoring into a counted state starts the count at 0.
  EXPECT_EQ(counted.arg, 0);
  EXPECT_EQ(str(counted.argState), "a[b]");
  // Saving drops the count and puts the insert cursor before the grapheme the command cursor was
  // on.
  EXPECT_EQ(save(ArgMode<CommandMode>{3, cm(U"a[b]")}), im(U"a|b"));

  // Equality compares the cursor position as well as the text.
  EXPECT_NE(im(U"a|b"), im(U"ab|"));
  EXPECT_EQ(im(U"a|b"), im(U"a|b"));
  EXPECT_EQ(str(listRestore<CommandMode>(graphemes(U"abc"))), "ab[c]");
  EXPECT_EQ(str(listRestore<InsertMode>(graphemes(U"abc"))), "abc|");
  EXPECT_EQ(text(listSave(cm(U"ab[c]"))), "abc");
  // Counts the graphemes after the cursor, here c and d.
  EXPECT_EQ(lengthToEnd(im(U"ab|cd")), 2u);
}

TEST(LineStates, Motions) {
  struct Case {
    std::u32string start, left, right, home, end;
  };
  // Moving past either end leaves the cursor where it is, and every motion leaves an empty line
  // unchanged.
  const Case insertCases[] = {
      {U"ab|cd", U"a|bcd", U"abc|d", U"|abcd", U"abcd|"},
      {U"|ab", U"|ab", U"a|b", U"|ab", U"ab|"},
      {U"ab|", U"a|b", U"ab|", U"|ab", U"ab|"},
      {U"|", U"|", U"|", U"|", U"|"},
  };
  for (const Case& c : insertCases) {
    const InsertMode s = im(c.start);
    EXPECT_EQ(goLeft(s), im(c.left));
    EXPECT_EQ(goRight(s), im(c.right));
    EXPECT_EQ(moveToStart(s), im(c.home));
    EXPECT_EQ(moveToEnd(s), im(c.end));
  }
  // The command cursor stays on a grapheme, so moving right or to the end stops on the last one.
  const Case commandCases[] = {
      {U"a[b]c", U"[a]bc", U"ab[c]", U"[a]bc", U"ab[c]"},
      {U"[a]bc", U"[a]bc", U"a[b]c", U"[a]bc", U"ab[c]"},
      {U"ab[c]", U"a[b]c", U"ab[c]", U"[a]bc", U"ab[c]"},
      {U"[]", U"[]", U"[]", U"[]", U"[]"},
  };
  for (const Case& c : commandCases) {
    const CommandMode s = cm(c.start);
    EXPECT_EQ(str(goLeft(s)), str(cm(c.left)));
    EXPECT_EQ(str(goRight(s)), str(cm(c.right)));
    EXPECT_EQ(str(moveToStart(s)), str(cm(c.home)));
    EXPECT_EQ(str(moveToEnd(s)), str(cm(c.end)));
  }
}

TEST(LineStates, PrintedForms) {
  // A grapheme prints as a quoted string with each mark as a decimal escape.
  EXPECT_EQ(show(g(U'a', U"\u0301")), "\"a\\769\"");
  // The before list prints in its stored order, nearest the cursor first.
  EXPECT_EQ(show(im(U"ab|c")), "IMode [\"b\",\"a\"] [\"c\"]");
  EXPECT_EQ(showsPrec(11, im(U"|")), "(IMode [] [])");
  EXPECT_EQ(show(cm(U"ab[c]d")), "CMode [\"b\",\"a\"] \"c\" [\"d\"]");
  EXPECT_EQ(showsPrec(11, cm(U"[c]")), "(CMode [] \"c\" [])");
  // CEmpty is not parenthesised at precedence 11, while IMode and CMode are.
  EXPECT_EQ(showsPrec(11, CommandMode{CEmpty{}}), "CEmpty");
}

}  // namespace
}  // namespace quenlo
