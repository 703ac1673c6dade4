// The key maps of the character, password and single-key reads, walked over keys.
#include "public_api/key_reads.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "command_walk_fixture.hpp"
#include "line_fixtures.hpp"
#include "platform/utf8.hpp"

namespace quenlo {
namespace {

// Collects what one walk drew and how much input it left unread. Every effect becomes one text
// entry, in the order the effects arrived.
struct Walked {
  std::vector<std::string> shown;  // "line <before>|<after>", "clear", "unbound"
  std::size_t keysLeft = 0;
};

// Copies the keys into a deque that runWithKeys takes by reference and consumes, so the size left
// afterwards tells how many keys the program never read.
template <class A>
std::optional<A> walk(const CmdM<A>& program, std::vector<Key> keys, Walked& run) {
  std::deque<Key> queue(keys.begin(), keys.end());
  testing::ScriptedContext context;
  auto result = runWithKeys(
      context.editor(), program, queue,
      [&](const Effect& e) {
        if (const auto* lc = std::get_if<LineChange>(&e)) {
          // The prompt "> " is drawn in front and the line is split at the cursor, so a line
          // holding just 'a' with the cursor at the end records "line > a|".
          const auto [before, after] = lc->lineChars(testing::graphemes(U"> "));
          run.shown.push_back("line " + testing::text(before) + "|" + testing::text(after));
        } else if (const auto* p = std::get_if<PrintLines>(&e)) {
          for (const std::string& line : p->lines) run.shown.push_back("print " + line);
        } else {
          // Any effect other than a line change, a print or a clear is recorded as "other", so it
          // makes an exact comparison fail.
          run.shown.emplace_back(std::holds_alternative<ClearScreen>(e) ? "clear" : "other");
        }
      },
      [&](const Key&) { run.shown.emplace_back("unbound"); });
  run.keysLeft = queue.size();
  return result;
}

// A single-key read started on the empty insert-mode line.
CmdM<CharResult> readChar() { return keyCommand(acceptOneChar())(emptyIM); }

TEST(AcceptOneChar, ShowsAndReturnsAPrintableCharacter) {
  Walked run;
  // Only 'a' is consumed, so 'b' stays queued and keysLeft is 1.
  const auto result = walk(readChar(), {simpleChar(U'a'), simpleChar(U'b')}, run);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, CharResult(U'a'));
  EXPECT_EQ(run.shown, std::vector<std::string>{"line > a|"});
  EXPECT_EQ(run.keysLeft, 1u);
}

// Return, Tab, Esc, Left and meta-x each report unbound without ending the read; ctrl-l only
// clears, and the first printable key, 'z', ends it.
TEST(AcceptOneChar, SkipsUnboundKeysAndClearsOnCtrlL) {
  Walked run;
  const std::vector<Key> keys{simpleChar(U'\n'), simpleChar(U'\t'), simpleChar(U'\x1b'), simpleKey(LeftKey{}),
                              metaChar(U'x'),    ctrlChar(U'l'),    simpleChar(U'z')};
  const auto result = walk(readChar(), keys, run);
  EXPECT_EQ(result, std::optional<CharResult>(U'z'));
  EXPECT_EQ(run.shown, (std::vector<std::string>{"unbound", "unbound", "unbound", "unbound", "unbound", "clear",
                                                 "line > z|"}));
}

TEST(AcceptOneChar, EndOfInputAndLoneMark) {
  Walked run;
  // ctrl-d also ends the read, but with a default CharResult instead of a character.
  EXPECT_EQ(walk(readChar(), {ctrlChar(U'd')}, run), std::optional<CharResult>(CharResult()));
  // A combining mark is returned, though nothing can be drawn for it on an empty line.
  Walked markRun;
  EXPECT_EQ(walk(readChar(), {simpleChar(U'\u0301')}, markRun), std::optional<CharResult>(U'\u0301'));
  EXPECT_EQ(markRun.shown, std::vector<std::string>{"line > |"});
}

// acceptAnyChar gives true for every key listed, even meta with the same code as ctrl-d. It gives
// false only for ctrl-d itself, and draws nothing in either case.
TEST(AcceptAnyChar, EveryKeyButCtrlD) {
  const std::vector<std::pair<Key, bool>> cases{
      {simpleChar(U'\x1b'), true}, {simpleKey(FunKey{5}), true}, {metaKey(ctrlKey(simpleKey(UpKey{}))), true},
      {simpleChar(U'\n'), true},   {ctrlChar(U'd'), false},      {metaChar(U'\x04'), true}};
  for (const auto& [key, expected] : cases) {
    Walked run;
    EXPECT_EQ(walk(keyCommand(acceptAnyChar())(emptyIM), {key}, run), std::optional<bool>(expected)) << show(key);
    EXPECT_TRUE(run.shown.empty());
  }
}

// One unmodified key per code point, so "\n" becomes the Return key.
std::vector<Key> keysOf(std::u32string_view text) {
  std::vector<Key> keys;
  for (char32_t c : text) keys.push_back(simpleChar(c));
  return keys;
}

TEST(PasswordLoop, MasksEachCharacterAndReturnsInTypingOrder) {
  Walked run;
  // The mask '*' is drawn once per typed character. The result keeps the order the keys were
  // typed.
  const auto result = walk(passwordLoop(Password{{}, U'*'}), keysOf(U"abcd\n"), run);
  EXPECT_EQ(result, std::optional<PasswordResult>(U"abcd"));
  EXPECT_EQ(run.shown.back(), "line > ****|");
  Walked bare;
  // With no mask character nothing is drawn after the prompt, whatever was typed.
  walk(passwordLoop(Password{{}, std::nullopt}), keysOf(U"ab\n"), bare);
  EXPECT_EQ(bare.shown.back(), "line > |");
}

TEST(PasswordLoop, EditingAndEndOfInput) {
  const Key bs = simpleKey(Backspace{});
  const Key eof = ctrlChar(U'd');
  // Backspace on an empty password does nothing. ctrl-d on an empty password gives no text, but
  // after "abc" it returns what was typed. Return alone gives an empty string.
  const std::vector<std::pair<std::vector<Key>, std::optional<std::u32string>>> cases{
      {{bs, simpleChar(U'x'), simpleChar(U'y'), bs, simpleChar(U'\n')}, U"x"},
      {{eof}, std::nullopt},
      {{simpleChar(U'a'), simpleChar(U'b'), simpleChar(U'c'), eof}, U"abc"},
      {{simpleChar(U'\n')}, U""},
  };
  for (const auto& [keys, expected] : cases) {
    Walked run;
    const auto result = walk(passwordLoop(Password{}), keys, run);
    // The walk itself always finishes; expected is the inner optional, which is empty only in the
    // ctrl-d case.
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, expected);
    EXPECT_EQ(std::count(run.shown.begin(), run.shown.end(), "unbound"), 0);
  }
}

TEST(PasswordLoop, OtherKeysAreUnbound) {
  Walked run;
  walk(passwordLoop(Password{}), {simpleChar(U'\t'), ctrlChar(U'l'), simpleChar(U'\n')}, run);
  // Tab is unbound and ctrl-l clears. The Return that finishes the read adds no entry of its own.
  EXPECT_EQ(run.shown, (std::vector<std::string>{"unbound", "clear"}));
}

TEST(DebugKeysLoop, PrintsEveryKeyWhereThePromptWas) {
  Walked run;
  const auto result =
      walk(keyCommand(debugKeys())(emptyIM), {simpleChar(U'a'), ctrlChar(U'a'), simpleKey(LeftKey{}), ctrlChar(U'd')}, run);
  EXPECT_FALSE(result);  // no key ends it
  std::vector<std::string> expected;
  for (const char* shown : {"a", "ctrl-a", "Left", "ctrl-d"}) {
    // Each key gives three effects: the line is drawn without the prompt, the key's printed form
    // is printed, and the prompt is drawn again.
    expected.insert(expected.end(), {"line |", std::string("print ") + shown, "line > |"});
  }
  EXPECT_EQ(run.shown, expected);
}

}  // namespace
}  // namespace quenlo
