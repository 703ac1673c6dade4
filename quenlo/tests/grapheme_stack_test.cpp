#include "grapheme_stack.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "command/hist_log.hpp"
#include "line_fixtures.hpp"
#include "platform/utf8.hpp"

namespace quenlo {
namespace {

using testing::g;

std::vector<Grapheme> items(const Graphemes& gs) { return std::vector<Grapheme>(gs.begin(), gs.end()); }

// Values sharing buffers are put through random edits beside plain vectors: whatever one
// value does to a shared buffer (appending in place, reusing what lies above its top,
// writing over it when alone), every other value keeps its graphemes, marks included.
// The alphabet is small so that reuse happens often; two of its graphemes differ only
// in their marks.
TEST(GraphemeStack, ValuesSharingBuffersKeepTheirGraphemes) {
  std::mt19937 random(7);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const Grapheme alphabet[] = {g(U'a'), g(U'b'), g(U'a', U"\u0301"), g(U'a', U"\u0300")};
  std::vector<std::pair<Graphemes, std::vector<Grapheme>>> pool{{Graphemes{}, {}}};
  for (int step = 0; step < 2000; ++step) {
    // Some values are dropped, so that buffers are sometimes held by one value alone.
    if (pool.size() > 40) pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(pick(pool.size())));
    const auto& [value, model] = pool[pick(pool.size())];
    std::pair<Graphemes, std::vector<Grapheme>> next;
    switch (pick(6)) {
      case 0:
      case 1: {
        const Grapheme x = alphabet[pick(std::size(alphabet))];
        next = {value.cons(x), model};
        next.second.insert(next.second.begin(), x);
        break;
      }
      case 2:
        if (model.empty()) continue;
        next = {value.tail(), {model.begin() + 1, model.end()}};
        break;
      case 3:
        next = {value.reversed(), {model.rbegin(), model.rend()}};
        break;
      case 4: {
        const auto& [other, otherModel] = pool[pick(pool.size())];
        next = {Graphemes::concat(value, other), model};
        next.second.insert(next.second.end(), otherModel.begin(), otherModel.end());
        break;
      }
      case 5: {
        const auto& [other, otherModel] = pool[pick(pool.size())];
        next = {Graphemes::reverseOnto(value, other), {model.rbegin(), model.rend()}};
        next.second.insert(next.second.end(), otherModel.begin(), otherModel.end());
        break;
      }
    }
    if (next.second.size() > 120) continue;
    pool.push_back(std::move(next));
    for (const auto& [v, m] : pool) {
      ASSERT_EQ(items(v), m) << "step " << step;
      ASSERT_EQ(v.size(), m.size());
      if (!m.empty()) {
        ASSERT_EQ(v.front(), m.front());
      }
    }
  }
}

TEST(GraphemeStack, TypingAndMovingShareOneBuffer) {
  // Typed one by one, a line grows in place: every earlier state is a run of the same buffer.
  Graphemes line;
  std::vector<Graphemes> states;
  for (char32_t c : std::u32string(100, U'x')) {
    line = line.cons(g(c));
    states.push_back(line);
  }
  EXPECT_TRUE(states[10].sharesWith(line.drop(89)));
  // Stepping back onto what was just left takes the same run again.
  EXPECT_TRUE(line.tail().cons(g(U'x')).sharesWith(line));
  // Something else in its place copies: the longer state is left as it was.
  const Graphemes changed = states[50].cons(g(U'y'));
  EXPECT_EQ(changed.front(), g(U'y'));
  EXPECT_EQ(states[51].front(), g(U'x'));
}

TEST(GraphemeStack, SkipCommonAndEquality) {
  const Graphemes shared = testing::graphemes(U"abcdef");
  struct Case {
    Graphemes a, b;
    std::size_t common;
  };
  const Case cases[] = {
      {shared, shared, 6},
      {shared.drop(2), shared.drop(2), 4},
      {Graphemes::concat(shared, testing::graphemes(U"xy")), Graphemes::concat(shared, testing::graphemes(U"xz")), 7},
      {shared, testing::graphemes(U"abcXef"), 3},
      {shared, testing::graphemes(U"abc"), 3},
      {shared.reversed(), testing::graphemes(U"fedcba"), 6},
      {Graphemes{}, shared, 0},
  };
  for (const Case& c : cases) {
    auto i = c.a.begin();
    auto j = c.b.begin();
    EXPECT_EQ(Graphemes::skipCommon(i, j), c.common) << testing::text(c.a) << " / " << testing::text(c.b);
    EXPECT_EQ(c.a == c.b, c.common == c.a.size() && c.common == c.b.size());
    // Past the common beginning the iterators stand on what differs.
    if (i != c.a.end() && j != c.b.end()) {
      EXPECT_NE(*i, *j);
    }
  }
}

TEST(GraphemeMarks, EqualRunsAreEqualAndOutliveTheirSource) {
  Marks acute;
  {
    const std::u32string run = U"\u0301";
    acute = Marks(run);
  }
  Grapheme e = g(U'e');
  e.combiningChars += U'\u0301';
  EXPECT_EQ(e.combiningChars, acute);
  EXPECT_EQ(e, g(U'e', U"\u0301"));
  e.combiningChars += U'\u0302';
  EXPECT_EQ(e.combiningChars.view(), U"\u0301\u0302");
  EXPECT_NE(e.combiningChars, acute);
  EXPECT_EQ(acute.view(), U"\u0301");
  EXPECT_TRUE(Marks().empty());
}

TEST(GraphemeCells, HoldEveryGraphemeAndAreEqualExactlyWhenTheGraphemesAre) {
  // 0xFFFFFFFF is above every code point and cannot stand for itself; tagged, it and
  // 0x7FFFFFFF leave the same bits in their cells.
  const Grapheme samples[] = {
      g(U'a'),  g(0),  g(0x10FFFF), g(0xFFFFFFFF), g(0x7FFFFFFF),
      g(U'e', U"\u0301"), g(U'e', U"\u0301\u0302"), g(U'o', U"\u0301"), g(0x1b, U"[1m"),
      g(0xFFFFFFFF, U"\u0301"), g(0x7FFFFFFF, U"\u0301"),
  };
  for (const Grapheme& x : samples) {
    const Graphemes line{g(U'z'), x, g(U'z')};
    EXPECT_EQ(*std::next(line.begin()), x) << show(x);
    EXPECT_EQ(line.tail().front(), x) << show(x);
    EXPECT_EQ(line.reversed().tail().front(), x) << show(x);
    EXPECT_EQ(std::next(line.begin()).cell().plain(), x.combiningChars.empty() && x.gBaseChar < 0x80000000) << show(x);
    // Made from text, the grapheme gets its base first and its marks after.
    if (x.gBaseChar != 0x1b) {
      std::u32string text = U"z";
      text += x.gBaseChar;
      text += x.combiningChars.view();
      text += U'z';
      EXPECT_EQ(stringToGraphemes(text), line) << show(x);
    }
    for (const Grapheme& y : samples) {
      EXPECT_EQ((line == Graphemes{g(U'z'), y, g(U'z')}), x == y) << show(x) << " / " << show(y);
      // Put back where x stands in a buffer read either way, y takes x's place only when
      // they are equal.
      for (const Graphemes& fromX : {line.tail(), line.reversed().tail()}) {
        const Graphemes onto = fromX.tail().cons(y);
        EXPECT_EQ(onto.front(), y) << show(x) << " / " << show(y);
        EXPECT_EQ(onto.sharesWith(fromX), x == y) << show(x) << " / " << show(y);
      }
    }
  }
}

// Lines on different threads share the same runs of marks and let them go at once.
TEST(GraphemeCells, ThreadsMakingAndDroppingTheSamePairs) {
  const Grapheme marked[] = {g(U'a', U"\u0301"), g(U'b', U"\u0302"), g(U'a', U"\u0302\u0303")};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 3000; ++i) {
        const Grapheme& x = marked[(i + t) % 3];
        const Graphemes line = Graphemes{x, g(U'z')}.cons(x);
        if (line.front() != x || *std::next(line.begin()) != x) ++wrong;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A stored entry without markup is decoded straight into cells, ASCII runs in one go;
// it must read exactly as the whole text would, marks right after such a run, stray
// continuation bytes (more cells than characters) and undecodable bytes included.
TEST(GraphemeStack, EntriesDecodeAsTheWholeText) {
  std::string acrossPieces(65535, 'a');
  acrossPieces += "e\xCC\x81\xCC\x82 z";  // a mark whose bytes straddle the first piece's end
  const std::string cases[] = {
      "",
      "plain",
      "\xCC\x81leading mark",
      "caf\xC3\xA9 e\xCC\x81 \xE4\xB8\x80",
      "bad \xFF byte \xE4\xB8",
      "\x80\x80\x80\x80\x80 more cells than characters",
      "eight ascii\xCC\x81 then a mark",
      acrossPieces,
      std::string(1 << 17, 'b') + "\xE4\xB8\x80",
      "with \x1b[1m\x02 markup",
  };
  for (const std::string& bytes : cases) {
    const Graphemes line = entryGraphemes(bytes);
    EXPECT_EQ(line, stringToGraphemes(platform::decodeUtf8(bytes))) << bytes.size();
    // An entry is compared with a line without being decoded whole: any difference, at
    // either end or in the marks of the last grapheme, tells.
    EXPECT_TRUE(entryMatches(bytes, line)) << bytes.size();
    EXPECT_FALSE(entryMatches(bytes, line.cons(g(U'x'))));
    EXPECT_FALSE(entryMatches(bytes, Graphemes::concat(line, testing::graphemes(U"x"))));
    if (line.empty()) continue;
    EXPECT_FALSE(entryMatches(bytes, line.tail()));
    const Grapheme last = line.reversed().front();
    Grapheme marked = last;
    marked.combiningChars += U'\u0308';
    EXPECT_FALSE(entryMatches(bytes, line.reversed().tail().cons(marked).reversed())) << bytes.size();
  }
}

}  // namespace
}  // namespace quenlo
