// Paste and yank-pop over a kill ring held in a context cell.
#include "emacs/yank.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "command_walk_fixture.hpp"
#include "line_fixtures.hpp"

namespace quenlo {
namespace {

using testing::g;
using testing::graphemes;
using testing::im;
using testing::str;
using testing::text;


// The record of one paste-and-rotate run.
struct Walked {
  std::vector<std::string> shown;  // "line a|b" per redraw, "unbound" per unbound key
  std::optional<InsertMode> result;
  // The keys left unread when the run returned.
  std::deque<Key> left;
};

// Kills are pushed in the order given, so the last one is the current entry.
KillRing ringOf(std::initializer_list<std::u32string_view> kills) {
  KillRing ring;
  for (auto k : kills) ring = push(graphemes(k), ring);
  return ring;
}

// Runs rotatePaste from start, with the ring in the context. Each line change is recorded as the
// text before the cursor, a bar, then the text after.
Walked paste(const KillRing& ring, const InsertMode& start, std::vector<Key> keys) {
  testing::ScriptedContext ctx;
  ctx.ring = ring;
  Walked run;
  run.left.assign(keys.begin(), keys.end());
  run.result = runWithKeys(
      ctx.editor(), rotatePaste(start), run.left,
      [&](const Effect& e) {
        const auto [before, after] = std::get<LineChange>(e).lineChars(Graphemes{});
        run.shown.push_back(text(before) + "|" + text(after));
      },
      [&](const Key&) { run.shown.emplace_back("unbound"); });
  EXPECT_EQ(ctx.ring, ring) << "the ring cell is only read";
  return run;
}

const Key metaY = metaChar(U'y');
const Key other = simpleChar(U'x');

TEST(RotatePaste, CyclesNewestFirstAndLeavesTheNextKey) {
  // The paste is shown before any key is read, and each meta-y redraws, giving four redraws for
  // three keys. After one the rotation wraps back to the newest entry. The other key ends the run
  // with the current paste kept.
  const Walked run = paste(ringOf({U"one", U"two", U"three"}), emptyIM, {metaY, metaY, metaY, other});
  EXPECT_EQ(run.shown, (std::vector<std::string>{"three|", "two|", "one|", "three|"}));
  ASSERT_TRUE(run.result);
  EXPECT_EQ(str(*run.result), "three|");
  EXPECT_EQ(run.left, std::deque<Key>{other});  // handed on, not consumed
}

TEST(RotatePaste, ReplacesOnlyThePastedText) {
  // Rotating swaps XY for Z between a and b and leaves the rest of the line as it was.
  const Walked run = paste(ringOf({U"Z", U"XY"}), im(U"a|b"), {metaY, other});
  EXPECT_EQ(run.shown, (std::vector<std::string>{"aXY|b", "aZ|b"}));
  EXPECT_EQ(str(*run.result), "aZ|b");
}

TEST(RotatePaste, EmptyRingOneEntryAndEmptyEntry) {
  const Walked none = paste(KillRing{}, im(U"a|b"), {metaY});
  EXPECT_TRUE(none.shown.empty());
  EXPECT_EQ(str(*none.result), "a|b");
  EXPECT_EQ(none.left, std::deque<Key>{metaY});  // no key waited for: meta-y goes to the map

  // With one entry, rotating redraws the same text.
  const Walked single = paste(ringOf({U"k"}), emptyIM, {metaY, other});
  EXPECT_EQ(single.shown, (std::vector<std::string>{"k|", "k|"}));

  // The newest entry is empty, so the first redraw shows the line unchanged; meta-y then brings in
  // k.
  const Walked blank = paste(ringOf({U"k", U""}), im(U"a|"), {metaY, other});
  EXPECT_EQ(blank.shown, (std::vector<std::string>{"a|", "ak|"}));
}

TEST(RotatePaste, KeepsGraphemesWhole) {
  KillRing ring = push(Graphemes{g(U'e', U"\u0301")}, KillRing{});
  const Walked run = paste(ring, im(U"a|"), {other});
  // The pasted é stays one grapheme with its mark.
  EXPECT_EQ(detail::reverse(run.result->before), (Graphemes{g(U'a'), g(U'e', U"\u0301")}));
}

}  // namespace
}  // namespace quenlo
