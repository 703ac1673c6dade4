// Where a prompt splits, and which accepted lines join the history.
#include "public_api/prompt.hpp"

#include <gtest/gtest.h>

#include "line_fixtures.hpp"

namespace quenlo {
namespace {

using testing::text;

// The split falls after the last line feed or carriage return that is a grapheme of its own. The
// printed part keeps that break, and the prefix is what goes before the edited line. A prompt with
// no break prints nothing.
TEST(SplitPrompt, AtTheLastLoneLineBreak) {
  const struct {
    std::u32string prompt;
    std::string printed;
  } cases[] = {
      {U"> ", ""},
      {U"first\n> ", "first\n"},
      {U"a\nb\n", "a\nb\n"},
      {U"a\rb", "a\r"},
      {U"\x1b[1m\n\x02> ", ""},  // a control sequence is one grapheme
      {U"a\n\u0301> ", ""},      // a line feed with a mark is no line break
  };
  for (const auto& c : cases) {
    const Graphemes whole = stringToGraphemes(c.prompt);
    const auto [printed, prefix] = splitPrompt(whole);
    EXPECT_EQ(text(printed), c.printed) << text(whole);
    // Joining the two parts gives back the whole prompt.
    EXPECT_EQ(detail::append(printed, prefix), whole);
  }
}

TEST(AddAcceptedLine, BlankLinesSettingAndDuplicateRules) {
  Prefs prefs;
  const History one = addHistory("one", emptyHistory);
  // A line of only whitespace (a no-break space included) or an empty line is not added, nor is
  // any line when the flag is false. Other lines are added with their spaces kept.
  EXPECT_EQ(addAcceptedLine(" \t\u00A0", true, prefs, one), one);
  EXPECT_EQ(addAcceptedLine("", true, prefs, one), one);
  EXPECT_EQ(addAcceptedLine("two", false, prefs, one), one);
  EXPECT_EQ(historyLines(addAcceptedLine(" x ", true, prefs, one)), (std::vector<std::string>{" x ", "one"}));

  const History twice = addHistory("two", addHistory("one", one));  // two, one, one
  // IgnoreConsecutive compares only with the newest entry. IgnoreAll removes every earlier copy
  // and puts the line on top.
  const struct {
    HistoryDuplicates rule;
    std::string line;
    std::vector<std::string> expected;
  } rules[] = {
      {HistoryDuplicates::AlwaysAdd, "two", {"two", "two", "one", "one"}},
      {HistoryDuplicates::IgnoreConsecutive, "two", {"two", "one", "one"}},
      {HistoryDuplicates::IgnoreConsecutive, "one", {"one", "two", "one", "one"}},
      {HistoryDuplicates::IgnoreAll, "one", {"one", "two"}},
  };
  for (const auto& r : rules) {
    prefs.historyDuplicates = r.rule;
    EXPECT_EQ(historyLines(addAcceptedLine(r.line, true, prefs, twice)), r.expected) << r.line;
  }
}

}  // namespace
}  // namespace quenlo
