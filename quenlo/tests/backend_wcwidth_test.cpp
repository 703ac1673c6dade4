// Code-point widths of the C unit and its two Unicode 5.0 tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../cbits/quenlo_wcwidth.h"

namespace {

// One closed range of code points, both ends included, the shape each row of the included tables
// has.
struct Interval {
  std::int32_t first;
  std::int32_t last;
};

// Filled from the included rows; the first test checks its row count, code-point sum, end rows and
// ordering, so any change to the included rows must keep those numbers.
const std::vector<Interval> kCombining = {
#include "../cbits/width_combining.inc"
};
const std::vector<Interval> kAmbiguous = {
#include "../cbits/width_ambiguous.inc"
};

// Each row adds last minus first plus one, so a one-point row such as {0xA1, 0xA1} counts 1.
std::int64_t codePoints(const std::vector<Interval>& t) {
  std::int64_t n = 0;
  for (const Interval& i : t) n += i.last - i.first + 1;
  return n;
}

// A linear scan over every row, so the full sweep below costs rows times code points.
bool inTable(const std::vector<Interval>& t, std::int32_t c) {
  for (const Interval& i : t)
    if (i.first <= c && c <= i.last) return true;
  return false;
}

// Each row must be non-empty and start at least two past the previous row's end: {1, 3} then {4,
// 6} fails because the two touch and belong in one row, while {1, 3} then {5, 6} passes.
void expectSortedDisjointMaximal(const std::vector<Interval>& t) {
  for (std::size_t k = 0; k < t.size(); ++k) {
    EXPECT_LE(t[k].first, t[k].last) << k;
    if (k > 0) {
      EXPECT_GT(t[k].first, t[k - 1].last + 1) << "row " << k << " touches the one before";
    }
  }
}

// Row count, code-point count, first and last rows, and the shape of a table.
void expectTable(const std::vector<Interval>& t, std::size_t rows, std::int64_t points, Interval first, Interval last) {
  // ASSERT rather than EXPECT, so front() and back() below never run on a table of the wrong size.
  ASSERT_EQ(t.size(), rows);
  EXPECT_EQ(codePoints(t), points);
  expectSortedDisjointMaximal(t);
  EXPECT_EQ(t.front().first, first.first);
  EXPECT_EQ(t.front().last, first.last);
  EXPECT_EQ(t.back().first, last.first);
  EXPECT_EQ(t.back().last, last.last);
}

TEST(WidthTables, HoldTheUnicode50SetsWithTheirCounts) {
  expectTable(kCombining, 142, 1187, {0x300, 0x36F}, {0xE0100, 0xE01EF});
  // Beyond the counts, single code points are checked as members and non-members, so a regenerated
  // table must keep each of them on the same side.
  for (std::int32_t c : {0x06DE, 0x302E, 0x302F, 0x1160, 0x11FF, 0x200B}) {
    EXPECT_TRUE(inTable(kCombining, c)) << std::hex << c;
  }
  for (std::int32_t c : {0x00AD, 0x180E, 0x1885, 0x1886, 0x1A1B, 0xA802}) {
    EXPECT_FALSE(inTable(kCombining, c)) << std::hex << c;
  }

  // The last row ends at 0x10FFFD, which the single-point cases rely on: width 1 plain and 2 in
  // the CJK variant.
  expectTable(kAmbiguous, 156, 138162, {0xA1, 0xA1}, {0x100000, 0x10FFFD});
  for (std::int32_t c : {0xE000, 0xF8FF, 0x2614, 0x2615}) EXPECT_TRUE(inTable(kAmbiguous, c)) << std::hex << c;
  for (std::int32_t c : {0x00AD, 0x0300, 0x036F}) EXPECT_FALSE(inTable(kAmbiguous, c)) << std::hex << c;
}

// The functions agree with the tables over every code point, so the lookup finds
// each row (first and last rows included) and nothing in the gaps.
TEST(WidthTables, LookupsAgreeWithTablesEverywhere) {
  // Starts at 1 and skips the C0 and C1 controls, because NUL has width 0 and controls give -1,
  // and neither case is a table question; ASSERT stops the sweep at the first mismatch.
  for (std::int32_t c = 1; c <= 0x10FFFF; ++c) {
    bool control = c < 32 || (c >= 0x7F && c <= 0x9F);
    if (control) continue;
    // Outside the controls, a plain width of 0 must mean exactly membership in the combining
    // table.
    ASSERT_EQ(quenlo_wcwidth(c) == 0, inTable(kCombining, c)) << std::hex << c;
    // The CJK variant may differ only on ambiguous points, which become 2; every other point must
    // match the plain width.
    int expectedCjk = inTable(kAmbiguous, c) ? 2 : quenlo_wcwidth(c);
    ASSERT_EQ(quenlo_wcwidth_cjk(c), expectedCjk) << std::hex << c;
  }
}

TEST(WidthFunctions, SingleCodePoints) {
  struct Case {
    std::int32_t ucs;
    int plain;
    int cjk;
  };
  // Each case gives a code point with its plain and CJK widths; -1 marks a control or a negative
  // value, and 0 marks NUL and combining points.
  const Case cases[] = {
      {0x0000, 0, 0},    {0x001B, -1, -1},  {0x007F, -1, -1},  {0x009F, -1, -1}, {-5, -1, -1},
      {0x00A0, 1, 1},    {0x00AD, 1, 1},    {0x00A1, 1, 2},    {0xFFFD, 1, 2},   {0x0300, 0, 0},
      {0x200B, 0, 0},    {0x1100, 2, 2},    {0x115F, 2, 2},    {0x1160, 0, 0},   {0x3000, 2, 2},
      {0x303F, 1, 1},    {0x302A, 0, 0},    {0x3099, 0, 0},    {0xD7A3, 2, 2},   {0xD7A4, 1, 1},
      {0x2329, 2, 2},    {0xFF60, 2, 2},    {0xFF61, 1, 1},    {0x3FFFD, 2, 2},  {0x3FFFE, 1, 1},
      {0x10FFFD, 1, 2},  {0x10FFFF, 1, 1},  {0x0041, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quenlo_wcwidth(c.ucs), c.plain) << std::hex << c.ucs;
    EXPECT_EQ(quenlo_wcwidth_cjk(c.ucs), c.cjk) << std::hex << c.ucs;
  }
}

TEST(WidthFunctions, StringsStopAtNulAndAtN) {
  const std::int32_t s[] = {'a', 0x3000, 0x00A1, 0x1B, 'b'};
  // With n of 0 nothing is counted and the result is 0.
  EXPECT_EQ(quenlo_wcswidth(s, 0), 0);
  // 'a' gives 1, 0x3000 gives 2 and 0xA1 gives 1, for 4; the CJK count makes 0xA1 2, for 5.
  EXPECT_EQ(quenlo_wcswidth(s, 3), 4);
  EXPECT_EQ(quenlo_wcswidth_cjk(s, 3), 5);
  // A single control within the first n makes the whole result -1.
  EXPECT_EQ(quenlo_wcswidth(s, 4), -1);  // the control is within the first n
  EXPECT_EQ(quenlo_wcswidth_cjk(s, 5), -1);
  const std::int32_t nulFirst[] = {0, 0x1B};
  // A NUL ends the count before the control after it is reached, so these give 0 and 1 instead of
  // -1.
  EXPECT_EQ(quenlo_wcswidth(nulFirst, 2), 0);
  const std::int32_t nulInside[] = {'a', 0, 0x1B};
  EXPECT_EQ(quenlo_wcswidth(nulInside, 3), 1);
}

}  // namespace
