/*
 * Tests the terminal layer's value types and small helpers: the printed forms of Layout and Event,
 * how Interrupt is caught, matchInit's dropping of a shared prefix, and drawLine and clearLine as
 * diffs against the empty line. The last test builds a file-backed run-term and a terminal
 * run-term over /dev/null and checks that only the second counts as terminal style.
 */
#include "term.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "backend/posix/run_term.hpp"
#include "line_fixtures.hpp"

namespace quenlo {
namespace {

using testing::graphemes;
using testing::text;

// Records the line changes it is asked to draw, and the layout it sees.
struct RecordingTerm : Renderer {
  // Each Renderer call is logged in order as one short string, and the tests compare the whole
  // log.
  std::vector<std::string> calls;
  void reposition(const Layout& previous, const LineChars&) override {
    calls.push_back("reposition " + show(previous));
  }
  void moveToNextLine(const LineChars&) override { calls.push_back("next"); }
  void printLines(const std::vector<std::string>&) override { calls.push_back("print"); }
  void drawLineDiff(const LineChars& shown, const LineChars& next) override {
    calls.push_back("[" + text(shown.first) + "|" + text(shown.second) + "] -> [" + text(next.first) + "|" +
                    text(next.second) + "]");
  }
  void clearLayout() override { calls.push_back("clear"); }
  void ringBell(bool audible) override { calls.push_back(audible ? "bell" : "flash"); }
};

TEST(Term, LayoutPrintedFormAndEquality) {
  EXPECT_EQ(show(Layout{80, 24}), "Layout {width = 80, height = 24}");
  // At precedence 11 the form is wrapped in parentheses, as it would be when it appears as an
  // argument.
  EXPECT_EQ(showsPrec(11, Layout{-1, 2}), "(Layout {width = -1, height = 2})");
  EXPECT_NE((Layout{80, 24}), (Layout{80, 25}));
}

TEST(Term, EventPrintedForms) {
  EXPECT_EQ(show(Event{WindowResize{}}), "WindowResize");
  EXPECT_EQ(show(Event{KeyInput{}}), "KeyInput []");
  EXPECT_EQ(showsPrec(11, Event{KeyInput{{simpleChar(U'a'), metaChar(U'\n')}}}), "(KeyInput [a,meta-Return])");
  EXPECT_EQ(show(Event{ExternalPrint{"say \"hi\"\n"}}), "ExternalPrint \"say \\\"hi\\\"\\n\"");
  EXPECT_EQ(show(Event{ErrorEvent{std::make_exception_ptr(Interrupt{})}}), "ErrorEvent Interrupt");
}

TEST(Term, InterruptIsCaughtByItsTypeOnly) {
  EXPECT_EQ(Interrupt{}, Interrupt{});
  EXPECT_STREQ(Interrupt{}.what(), "Interrupt");
  // Gives true only when the thrown exception is caught as Interrupt; every other type falls
  // through to catch (...).
  const auto caughtAsInterrupt = [](auto thrower) {
    try {
      thrower();
    } catch (const Interrupt&) {
      return true;
    } catch (...) {
      return false;
    }
    // Reached only if thrower returns without throwing.
    return false;
  };
  EXPECT_TRUE(caughtAsInterrupt([] { throw Interrupt{}; }));
  EXPECT_FALSE(caughtAsInterrupt([] { throw std::runtime_error("read failed"); }));
}

TEST(Term, MatchInit) {
  const auto eq = [](char32_t a, char32_t b) { return a == b; };
  const auto list = [](std::u32string_view s) { return platform::PList<char32_t>::fromRange(s.begin(), s.end()); };
  const auto rest = [&](std::u32string_view xs, std::u32string_view ys) {
    // matchInit drops the longest prefix the two lists share under eq and returns both remainders;
    // for abc and abde the shared ab goes, leaving c and de.
    auto [a, b] = matchInit(eq, list(xs), list(ys));
    return std::pair{std::u32string(a.begin(), a.end()), std::u32string(b.begin(), b.end())};
  };
  using P = std::pair<std::u32string, std::u32string>;
  EXPECT_EQ(rest(U"abc", U"abc"), (P{U"", U""}));
  EXPECT_EQ(rest(U"", U"xy"), (P{U"", U"xy"}));
  EXPECT_EQ(rest(U"xy", U""), (P{U"xy", U""}));
  EXPECT_EQ(rest(U"abc", U"abde"), (P{U"c", U"de"}));
  // When the first elements already differ, both lists come back whole.
  EXPECT_EQ(rest(U"xbc", U"abc"), (P{U"xbc", U"abc"}));
}

TEST(Term, DrawAndClearLineDiffAgainstTheEmptyLine) {
  RecordingTerm term;
  const LineChars line{graphemes(U"> ab"), graphemes(U"c")};
  // drawLine is recorded as a diff from the empty line to line, and clearLine as the diff from
  // line back to empty.
  drawLine(term, line);
  clearLine(term, line);
  EXPECT_EQ(term.calls, (std::vector<std::string>{"[|] -> [> ab|c]", "[> ab|c] -> [|]"}));
}

TEST(Term, TerminalStyleFollowsTheOperations) {
  // Over /dev/null: the standard handles stay untouched for the forked terminal tests.
  const auto open = [](platform::IOMode mode) { return platform::Handle::openFile("/dev/null", mode); };
  // Both handles open /dev/null, and the third member is a callable that does nothing.
  const Handles hs{externalHandle(open(platform::IOMode::ReadMode)), externalHandle(open(platform::IOMode::WriteMode)),
                   [] {}};
  const RunTerm file = posixFileRunTerm(hs);
  // The read loop just calls read once, and the renderer maker gives a default RendererMaker.
  const RunTerm terminal = posixRunTerm(
      hs, {}, {}, [](const std::function<void()>& read) { read(); }, [](const Handles&) { return RendererMaker(); });
  EXPECT_FALSE(isTerminalStyle(file));
  EXPECT_TRUE(isTerminalStyle(terminal));
}

}  // namespace
}  // namespace quenlo
