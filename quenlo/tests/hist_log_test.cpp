#include "command/hist_log.hpp"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>

#include "command/history_search.hpp"
#include "edit_primitives.hpp"
#include "fs_fixture.hpp"
#include "platform/sanitizers.hpp"
#include "platform/utf8.hpp"

#if defined(PLATFORM_ADDRESS_SANITIZER) || defined(PLATFORM_THREAD_SANITIZER)
// The sanitizers' runtime keeps a heap of its own and counts what it holds in use.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();  // NOLINT(bugprone-reserved-identifier)
#define QUENLO_TEST_SANITIZED 1
#endif

namespace quenlo {
namespace {

using Texts = std::vector<std::u32string>;

Graphemes gs(std::u32string_view s) { return stringToGraphemes(s); }

using ScratchHistory = testing::ScratchDir;

Texts texts(const HistLines& lines) {
  Texts out;
  for (const Graphemes& l : lines.toList()) out.push_back(graphemesToString(l));
  return out;
}

// Entries that the stored form keeps as bytes while the editor shows other text.
const std::vector<std::string> kAwkward = {
    "cafe\xCC\x81",        // a combining mark joins its letter
    "\xEF\xBF\xBD" "bad",  // a byte already replaced
    "\xE6\x97\xA5\xE6\x9C\xAC",  // wide characters
    "\xCC\x81lead",        // a leading mark is dropped
    "ab\x01" "cd",         // U+0001 is dropped
    "plain",
};

TEST(HistLog, SteppingShowsEachEntryAsItsGraphemesAndKeepsEdits) {
  const History h = History::fromLines(kAwkward, std::nullopt);
  HistLog at = histLog(h);
  Graphemes shown = gs(U"typed");
  for (const std::string& entry : kAwkward) {
    auto step = prevHistoryM(shown, at);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->first, entryGraphemes(entry));
    shown = step->first;
    at = step->second;
  }
  EXPECT_FALSE(prevHistoryM(shown, at));
  EXPECT_EQ(texts(at.futureHistory), (Texts{U"abcd", U"lead", U"日本", U"\uFFFDbad",
                                            U"cafe\u0301", U"typed"}));

  // Edit the oldest line shown, walk away in both directions and come back.
  at = mirror(at);
  auto newer = prevHistoryM(gs(U"edited"), at);
  ASSERT_TRUE(newer);
  auto back = prevHistoryM(newer->first, mirror(newer->second));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->first, gs(U"edited"));
  // The unchanged entries are still read from the store: the whole side is one run.
  EXPECT_EQ(back->second.futureHistory.segments().size(), 2u);  // the run and "typed"
}

TEST(HistLog, StepBackManyEqualsSteppingOneAtATime) {
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) lines.push_back("line " + std::to_string(i));
  HistLog start = histLog(History::fromLines(lines, std::nullopt));
  // Some edited lines among the stored ones.
  start = prevHistoryM(gs(U"x"), prevHistoryM(gs(U"typed"), start)->second)->second;
  for (std::size_t steps : {1u, 2u, 7u, 38u}) {
    Graphemes shown = gs(U"now");
    HistLog one = start;
    for (std::size_t i = 0; i < steps; ++i) {
      auto step = prevHistoryM(shown, one);
      shown = step->first;
      one = step->second;
    }
    auto [line, many] = stepBack(gs(U"now"), steps, start);
    EXPECT_EQ(line, shown) << steps;
    EXPECT_EQ(texts(many.pastHistory), texts(one.pastHistory)) << steps;
    EXPECT_EQ(texts(many.futureHistory), texts(one.futureHistory)) << steps;
  }
}

TEST(HistLog, SearchMatchesGraphemesNotBytes) {
  const HistLines lines = HistLines::stored(History::fromLines(kAwkward, std::nullopt));
  struct Case {
    std::u32string term;
    std::optional<std::size_t> skipped;
    std::u32string before;  // the text before the cursor at the match
  };
  const Case cases[] = {
      {U"cafe", std::nullopt, U""},      // the e carries a mark
      {U"fe\u0301", 0, U"ca"},
      {U"\uFFFDb", 1, U""},
      {U"本", 2, U"日"},
      {U"lead", 3, U""},
      {U"bc", 4, U"a"},                   // across the dropped U+0001
      {U"ain", 5, U"pl"},
      {U"nowhere", std::nullopt, U""},
  };
  for (const Case& c : cases) {
    auto found = findInHistLines(gs(c.term), lines);
    ASSERT_EQ(found.has_value(), c.skipped.has_value()) << c.term.size();
    if (!found) continue;
    EXPECT_EQ(found->skipped, *c.skipped);
    EXPECT_EQ(graphemesToString(detail::reverse(found->found.before)), c.before);
  }
}

// The byte test that lets a search pass over stored entries without reading them.
TEST(HistLog, ByteTestFindsTheNeedleAnywhereInTheEntry) {
  struct Case {
    std::string_view bytes, needle;
    bool held;
  };
  const Case cases[] = {
      {"deploy --target", "deploy", true},   {"cd deploy", "deploy", true},  // at the start, at the end
      {"deploy", "deploy", true},            {"deplo", "deploy", false},     // whole entry, entry too short
      {"aaab", "aab", true},                 {"abab", "abb", false},         // partial matches before
      {"xyz", "", true},                     {"", "x", false},
      {"x", "x", true},                      {"make target_9", "target_91", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detail::bytesHold(c.bytes, c.needle), c.held) << c.bytes << " / " << c.needle;
  }
}

TEST(History, VersionsShareTheStoreWithoutSeeingEachOther) {
  const History base = History::fromLines({"b", "a"}, std::nullopt);
  const History one = addHistory("one", base);
  const History two = addHistory("two", base);  // an older version: copied
  const History three = addHistory("three", one);
  EXPECT_EQ(historyLines(base), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(historyLines(two), (std::vector<std::string>{"two", "b", "a"}));
  EXPECT_EQ(historyLines(three), (std::vector<std::string>{"three", "one", "b", "a"}));

  // Under a cap the dropped entries are let go now and then; the kept ones stay.
  History capped = stifleHistory(3, emptyHistory);
  for (int i = 0; i < 500; ++i) capped = addHistory(std::to_string(i), capped);
  EXPECT_EQ(historyLines(capped), (std::vector<std::string>{"499", "498", "497"}));
}

// Bytes of the heap in use.
std::int64_t heapInUse() {
#ifdef QUENLO_TEST_SANITIZED
  return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 heap = ::mallinfo2();
  return static_cast<std::int64_t>(heap.uordblks + heap.hblkhd);
#endif
}

// n graphemes, each with a run of marks of its own: a, then three of U+0300..U+036F.
std::string distinctMarks(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += 'a';
    for (std::size_t k = i, d = 0; d < 3; ++d, k /= 112) platform::appendUtf8(out, U'\u0300' + static_cast<char32_t>(k % 112));
  }
  return out;
}

// A line's marks go with it: once a line of distinct marks has been shown, edited and
// left, the heap holds what it held before, however much the line took while shown.
TEST(HistLog, ALineOfDistinctMarksGivesItsMemoryBackWhenLeft) {
  const History h = History::fromLines({distinctMarks(300000), "short"}, std::nullopt);
  const std::int64_t before = heapInUse();
  std::int64_t shown = 0;
  {
    auto up = prevHistoryM(Graphemes{}, histLog(h));
    ASSERT_TRUE(up);
    // Typed at its start, the line is copied, marks and all.
    const InsertMode edited = insertChar(U'!', moveToStart(listRestore<InsertMode>(up->first)));
    shown = heapInUse();
    // The reading must see the line: it takes megabytes while shown.
    ASSERT_GT(shown - before, std::int64_t{1} << 20) << "before " << before << ", shown " << shown;
    const auto older = prevHistoryM(listSave(edited), up->second);
    ASSERT_TRUE(older);
    EXPECT_EQ(older->first, gs(U"short"));
  }
  const std::int64_t after = heapInUse();
  EXPECT_LT(after - before, (shown - before) / 100) << "before " << before << ", shown " << shown << ", after " << after;
}

// A line of more distinct pairs of base and marks than 2^24 loads from a history file,
// shows and takes edits at both ends. Some 17 million graphemes are a minute's work
// under the sanitizers, which skip it.
TEST_F(ScratchHistory, ALineOfMoreDistinctMarkedGraphemesThanTwoToTheTwentyFour) {
#ifdef QUENLO_TEST_SANITIZED
  GTEST_SKIP() << "too large for a sanitizer build";
#endif
  // Bases U+4E00 onwards, each under runs of two marks in turn: few runs, all pairs distinct.
  constexpr std::size_t kBases = 20992;
  constexpr std::size_t kRuns = 800;
  static_assert(kBases * kRuns > (std::size_t{1} << 24));
  std::string entry;
  entry.reserve(kBases * kRuns * 7);
  for (std::size_t r = 0; r < kRuns; ++r) {
    std::string marks;
    platform::appendUtf8(marks, U'\u0300' + static_cast<char32_t>(r % 112));
    platform::appendUtf8(marks, U'\u0300' + static_cast<char32_t>(r / 112));
    for (std::size_t b = 0; b < kBases; ++b) {
      platform::appendUtf8(entry, U'\u4E00' + static_cast<char32_t>(b));
      entry += marks;
    }
  }
  const History h = readHistory(write("history", entry + "\n"));
  auto up = prevHistoryM(Graphemes{}, histLog(h));
  ASSERT_TRUE(up);
  ASSERT_EQ(up->first.size(), kBases * kRuns);
  // The last grapheme goes, another comes in its place, and one goes at the start. The
  // line alone holds its buffer, so the edits at its end go in place.
  InsertMode line = listRestore<InsertMode>(up->first);
  up.reset();
  line = deletePrev(line);
  line = insertChar(U'x', line);
  line = deleteNext(moveToStart(line));
  EXPECT_TRUE(entryMatches(entry.substr(7, entry.size() - 14) + "x", listSave(line)));
}

}  // namespace
}  // namespace quenlo
