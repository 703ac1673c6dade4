// History search from vi command mode, walked over keys: the '/' and '?' prompt, and
// 'n' and 'N' searching again in their fixed directions.
#include <gtest/gtest.h>

#include "vi_walk_fixture.hpp"

namespace quenlo {
namespace {

using namespace testing::vi_walk;

const std::vector<std::string> history{"foo bar", "baz", "foobar"};  // newest first

Edited searched(const Keys& keys, const std::vector<std::string>& past = history) {
  return edit(Keys(U"new") + Keys{esc} + keys, {}, past);
}

TEST(ViSearch, SlashAndQuestionMarkThenNAndN) {
  const struct {
    Keys keys;
    const char* shown;
    bool bell;
  } cases[] = {
      {U"/bar\n", "foo |bar", false},
      {U"/bar\nn", "foo|bar", false},
      {U"/bar\nnn", "foo|bar", true},   // no older entry holds it
      {U"/bar\nnnN", "foo |bar", true},  // 'N' goes back towards newer entries
      {U"/bar\n?bar\n", "foo |bar", true},  // no newer entry holds it
      {U"/ba\n", "foo |bar", false},
      {U"/q\n", "ne|w", true},
      {U"/bar\n/q\nn", "foo|bar", true},  // the failed 'q' is not the last search
      {U"/\n", "|foo bar", false},        // the empty text finds the nearest entry
      {U"n", "|foo bar", false},          // as '/' Enter before any search
      {U"3/bar\n", "foo |bar", false},    // the count is dropped
      {U"/Foo\n", "ne|w", true},          // case counts
      {U"/bar\nk", "|baz", false},        // history moves go on from the entry found
      {U"N", "ne|w", true},
  };
  for (const auto& c : cases) {
    const Edited e = searched(c.keys);
    EXPECT_EQ(e.line(), c.shown) << show(c.keys.keys);
    EXPECT_EQ(e.rang(), c.bell) << show(c.keys.keys);
  }
}

TEST(ViSearch, ThePromptEditsItsTextAndOtherKeysCloseIt) {
  Edited e = searched(U"/");
  EXPECT_EQ(e.line(), "/|");
  e = searched(Keys(U"/") + Keys{simpleKey(Backspace{})});
  EXPECT_EQ(e.line(), "/|");  // the prompt stays open
  e = searched(Keys(U"/ab") + Keys{simpleKey(LeftKey{})});
  EXPECT_EQ(e.line(), "/a|b");
  e = searched(Keys(U"?ab") + Keys{simpleKey(LeftKey{}), simpleKey(Delete{}), simpleKey(RightKey{})});
  EXPECT_EQ(e.line(), "?a|");

  // Left then 'x': the text is «axb».
  e = searched(Keys(U"/ab") + Keys{simpleKey(LeftKey{})} + Keys(U"x\n"), {"ab", "zaxbz"});
  EXPECT_EQ(e.line(), "z|axbz");

  // ESC closes the prompt, then acts in command mode (showing the line once more).
  e = searched(Keys(U"/ba") + Keys{esc});
  EXPECT_EQ(std::vector<std::string>(e.shown.end() - 2, e.shown.end()),
            (std::vector<std::string>{"line ne|w", "line ne|w"}));
  EXPECT_FALSE(e.rang());
  // Up closes it and steps back in the history.
  EXPECT_EQ(searched(Keys(U"/ba") + Keys{simpleKey(UpKey{})}).line(), "|foo bar");
  // Enter in the prompt searches; the line read goes on.
  EXPECT_EQ(searched(Keys(U"/baz\n\n")).result, "baz");
}

TEST(ViSearch, DotAfterASearchRepeatsTheChangeBeforeIt) {
  const Edited e = searched(Keys(U"x/baz\n."));
  EXPECT_EQ(e.line(), "|az");
}

}  // namespace
}  // namespace quenlo
