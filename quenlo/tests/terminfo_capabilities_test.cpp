// The renderer's primitives read from a description: symbolic ones for the rules, and
// the system's own descriptions through the terminfo library.
#include <gtest/gtest.h>

#include <algorithm>

#include "backend/terminfo/capabilities.hpp"
#include "terminfo_fixture.hpp"

namespace quenlo {
namespace {

using testing::rendered;
using testing::symbolicTerminal;

TEST(TerminfoActions, ARequiredCapabilityMissingGivesNoActions) {
  // Each row removes what one required primitive could be built from.
  const std::vector<std::vector<std::string>> removals = {
      {"cub1", "cub"}, {"cuf1", "cuf"}, {"cuu1", "cuu"}, {"el"}, {"clear"}, {"nel"}, {"cr"},
  };
  for (const auto& removed : removals) {
    auto t = symbolicTerminal();
    for (const auto& cap : removed) t->strs.erase(cap);
    // Losing any one required primitive makes getActions give no result; the first removed name
    // labels a failure.
    EXPECT_FALSE(getActions(t)) << removed.front();
  }
}

TEST(TerminfoActions, WithoutAutomaticMarginNothingElseIsRead) {
  auto t = symbolicTerminal();
  t->flags.erase("am");
  EXPECT_FALSE(getActions(t));
  // am is queried first, and its absence ends the reading, so the query log holds only am.
  EXPECT_EQ(t->queried, std::vector<std::string>{"am"});
}

TEST(TerminfoActions, ReadingStopsAtTheFirstMissingCapability) {
  auto t = symbolicTerminal();
  t->strs.erase("el");
  EXPECT_FALSE(getActions(t));
  // el is queried before clear, so when el is missing clear is never asked for and el is the last
  // query.
  EXPECT_EQ(std::count(t->queried.begin(), t->queried.end(), "clear"), 0);
  EXPECT_EQ(t->queried.back(), "el");
}

TEST(TerminfoActions, MovementsFromEitherForm) {
  struct Case {
    std::vector<std::string> removed;
    std::string zero, one, three;
  } cases[] = {
      {{}, "", "<cub1>", "<cub:3>"},
      {{"cub"}, "", "<cub1>", "<cub1><cub1><cub1>"},
      {{"cub1"}, "", "<cub:1>", "<cub:3>"},
  };
  for (const Case& c : cases) {
    auto t = symbolicTerminal();
    for (const auto& cap : c.removed) t->strs.erase(cap);
    auto a = getActions(t);
    ASSERT_TRUE(a);
    // A move of zero sends nothing, whichever forms exist.
    EXPECT_TRUE(a->leftA(0).empty());
    EXPECT_EQ(rendered(*t, a->leftA(1)), c.one);
    EXPECT_EQ(rendered(*t, a->leftA(3)), c.three);
  }
}

TEST(TerminfoActions, OptionalBellsAndWrap) {
  auto t = symbolicTerminal();
  t->strs.erase("bel");
  t->flags.erase("xenl");
  auto a = getActions(t);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->bellAudible.empty());
  EXPECT_EQ(rendered(*t, a->bellVisual), "<flash>");
  // Without xenl no wrap sequence is built at all.
  EXPECT_TRUE(a->wrapLine.empty());

  t->strs.erase("flash");
  t->flags.insert("xenl");
  a = getActions(t);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->bellVisual.empty());
  // With xenl, wrapLine is a space followed by one step left, which completes a pending wrap and
  // brings the cursor back to the start of the new row.
  EXPECT_EQ(a->wrapLine, TermOutput::text(" ") + a->leftA(1));
}

TEST(TerminfoActions, ClearAllCarriesOnlyTheCount) {
  auto t = symbolicTerminal();
  auto a = getActions(t);
  ASSERT_TRUE(a);
  // clearAllA carries the count of affected lines along with the clear capability; the rendered
  // bytes are the same for 1 and for 24.
  EXPECT_EQ(a->clearAllA(24), TermOutput::cap("<clear>", 24));
  EXPECT_EQ(rendered(*t, a->clearAllA(1)), rendered(*t, a->clearAllA(24)));
}

TEST(TerminfoActions, NewlineWithoutNelIsCarriageReturnAndIndex) {
  auto t = symbolicTerminal();
  t->strs.erase("nel");
  t->strs["ind"] = "<ind>";
  auto a = getActions(t);
  ASSERT_TRUE(a);
  // Without nel, the newline is made from cr followed by ind.
  EXPECT_EQ(rendered(*t, a->nl), "<cr><ind>");
}

// ---- the terminfo library ----

TEST(TerminfoLibrary, LoadsASystemDescription) {
  // Relies on the system's terminfo database holding an xterm-256color description.
  auto t = setupTerm("xterm-256color", -1);
  auto a = getActions(t);
  ASSERT_TRUE(a);
  EXPECT_EQ(rendered(*t, a->leftA(1)), "\b");
  EXPECT_EQ(rendered(*t, a->rightA(5)), "\x1b[5C");
  EXPECT_EQ(rendered(*t, a->upA(2)), "\x1b[2A");
  EXPECT_EQ(rendered(*t, a->wrapLine), " \b");  // xterm defers the wrap
  EXPECT_EQ(rendered(*t, a->bellAudible), "\a");
  EXPECT_EQ(t->getNum("cols"), 80);
  EXPECT_EQ(t->getNum("lines"), 24);
}

TEST(TerminfoLibrary, UnknownTerminalIsASetupError) {
  // An unknown name throws SetupTermError rather than giving an empty description.
  EXPECT_THROW(setupTerm("no-such-terminal-quenlo", -1), SetupTermError);
}

TEST(TerminfoLibrary, DescriptionsStayApart) {
  // Two loaded descriptions answer for themselves whichever was loaded last.
  auto xterm = setupTerm("xterm-256color", -1);
  // dumb has no cub1, so getActions fails for it, while xterm's description still answers after
  // dumb was loaded.
  auto dumb = setupTerm("dumb", -1);
  EXPECT_TRUE(xterm->getStr("cub1"));
  EXPECT_FALSE(dumb->getStr("cub1"));
  EXPECT_FALSE(getActions(dumb));
  EXPECT_TRUE(getActions(xterm));
}

}  // namespace
}  // namespace quenlo
