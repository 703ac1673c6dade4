// Layout search and rendering: modes, ribbons, the piece fold, display and deep documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "doc_fixtures.hpp"

using namespace pretty_test;

namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A rendering summarised: its text without layout, and its widest line.
struct Shape {
  std::string letters;
  std::size_t widest = 0;
  std::size_t lines = 1;
  bool operator==(const Shape&) const = default;
};

Shape shapeOf(const std::string& out) {
  Shape s;
  std::size_t column = 0;
  for (char c : out) {
    if (c == '\n') {
      ++s.lines;
      column = 0;
      continue;
    }
    s.widest = std::max(s.widest, ++column);
    if (c != ' ') s.letters.push_back(c);
  }
  return s;
}

}  // namespace

TEST(Render, FourModes) {
  const std::string slashes(16, '/');
  const std::string backslashes(16, '\\');
  struct Case {
    Mode mode;
    D doc;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {Mode::PageMode, vcat<int>({t("ab"), nest(2, t("b"))}), "ab\n  b"},
      {Mode::LeftMode, vcat<int>({t("ab"), nest(2, t("b"))}), "ab\nb"},
      {Mode::OneLineMode, vcat<int>({t("ab"), nest(2, t("b"))}), "ab b"},
      {Mode::LeftMode, sep<int>({t("a"), t("b")}), "a b"},
      {Mode::OneLineMode, sep<int>({t("a"), t("b")}), "a b"},  // the vertical form joined by spaces
      {Mode::OneLineMode, cat<int>({t("a"), t("b")}), "a b"},
      {Mode::LeftMode, D(Union<int>{D(NoDoc{}), t("second")}), "second"},
      {Mode::PageMode, D(Union<int>{D(NoDoc{}), t("second")}), "second"},
      {Mode::PageMode, D(Union<int>{D(detail::docOf(detail::oneLiner(reduceDoc(t("a") | t("b"))))), t("c")}), "c"},
      {Mode::ZigZagMode, nest(40, t("a")) | t("b"),
       "\n" + slashes + "\n" + std::string(24, ' ') + "a\n\n" + backslashes + "\nb"},
      {Mode::ZigZagMode, nest(33, t("a")), "\n" + slashes + "\n" + std::string(17, ' ') + "a"},
      {Mode::ZigZagMode, nest(32, t("a")), std::string(32, ' ') + "a"},
      // One fold per line; later lines are placed relative to the folded one.
      {Mode::ZigZagMode, t("x") ^ nest(80, t("a")) ^ t("y"),
       "x\n\n" + slashes + "\n" + std::string(64, ' ') + "a\n\n" + backslashes + "\ny"},
  };
  for (const auto& c : cases) EXPECT_EQ(renderStyle(Style{c.mode, 100, 1.5f}, c.doc), c.expected) << show(c.mode);
}

TEST(Render, RibbonAndLineLengthLimitTheFlatAlternative) {
  EXPECT_EQ(detail::ribbonWidth(100, 1.5f), 67);
  EXPECT_EQ(detail::ribbonWidth(5, 2.0f), 2);  // halfway goes to the even neighbour
  EXPECT_EQ(detail::ribbonWidth(7, 2.0f), 4);
  EXPECT_EQ(detail::ribbonWidth(10, 0.0f), INT64_MAX);
  EXPECT_EQ(detail::ribbonWidth(-10, 0.0f), INT64_MIN);

  auto pair = [](int a, int b) { return sep<int>({t(std::string(a, 'a')), t(std::string(b, 'b'))}); };
  EXPECT_EQ(render(pair(33, 33)), std::string(33, 'a') + " " + std::string(33, 'b'));  // 67 wide
  EXPECT_EQ(render(pair(33, 34)), std::string(33, 'a') + "\n" + std::string(34, 'b'));
  // At indentation 40 the line length binds first: 60 columns of text fit, 61 do not.
  EXPECT_EQ(render(nest(40, pair(29, 30))), std::string(40, ' ') + std::string(29, 'a') + " " + std::string(30, 'b'));
  EXPECT_EQ(render(nest(40, pair(29, 31))),
            std::string(40, ' ') + std::string(29, 'a') + "\n" + std::string(40, ' ') + std::string(31, 'b'));

  EXPECT_FALSE(detail::fits(-1, D()));
  EXPECT_TRUE(detail::fits(0, D()));
  EXPECT_TRUE(detail::fits(2, reduceDoc(t("ab") | t("cde"))));  // only the first line counts
  EXPECT_FALSE(detail::fits(1, t("ab")));
}

TEST(Render, CustomConsumerFoldsOverThePiecesFromTheRight) {
  D doc = vcat<int>({t("ab"), nest(2, annotate(7, t("b")))});
  // Each call sees the result for all later pieces: here, how many follow.
  std::vector<std::string> seen;
  int total = fullRenderAnn(
      Mode::PageMode, 100, 1.5f,
      [&](const AnnotDetails<int>& p, int later) {
        seen.insert(seen.begin(), show(p) + "/" + std::to_string(later));
        return later + 1;
      },
      0, doc);
  EXPECT_EQ(total, 7);
  EXPECT_EQ(seen, (std::vector<std::string>{"NoAnnot (Str \"\") 0/6", "NoAnnot (Str \"ab\") 2/5",
                                            "NoAnnot (Chr '\\n') 1/4", "NoAnnot (Str \"  \") 2/3", "AnnotStart/2",
                                            "NoAnnot (Str \"b\") 1/1", "AnnotEnd 7/0"}));
  std::string texts = fullRender(
      Mode::OneLineMode, 0, 0.0f, [](const TextDetails& td, std::string rest) { return show(td) + ";" + rest; },
      std::string("end"), doc);
  EXPECT_EQ(texts, "Str \"ab\";Chr ' ';Str \"b\";end");
}

TEST(Render, DisplayAndEqualityGoThroughRendering) {
  D doc = sep<int>({t("a"), t("b")}) | t("c");
  EXPECT_EQ(render(D()), "");
  EXPECT_EQ(show(doc), render(doc));
  EXPECT_EQ(showsPrec(11, doc, "!"), "a b\nc!");
  EXPECT_EQ(showList<int>({t("a"), t("b") | t("c")}), "[a,b\nc]");
  EXPECT_EQ(showList({t("a"), t("b")}), "[a,b]");
  std::ostringstream os;
  os << doc;
  EXPECT_EQ(os.str(), "a b\nc");
  EXPECT_EQ(t("ab"), t("a") + t("b"));
  EXPECT_NE(t("ab"), t("a") & t("b"));
  EXPECT_EQ(first(D(NoDoc{}), t("q")).sameCell(t("q")), false);
  EXPECT_EQ(render(first(D(NoDoc{}), t("q"))), "q");
}

TEST(Render, SearchBuildsOnlyWhatItLooksAtAndShowsWhatItMeasured) {
  int firstBuilt = 0;
  int secondBuilt = 0;
  auto alternatives = [&](std::string flat) {
    return D(Union<int>{D::delay([&firstBuilt, flat] {
                          ++firstBuilt;
                          return t(flat);
                        }),
                        D::delay([&secondBuilt] {
                          ++secondBuilt;
                          return t("x");
                        })});
  };
  EXPECT_EQ(render(alternatives("ab")), "ab");
  EXPECT_EQ(firstBuilt, 1);  // measured once, displayed without building it again
  EXPECT_EQ(secondBuilt, 0);
  EXPECT_EQ(render(alternatives(std::string(101, 'w'))), "x");
  EXPECT_EQ(secondBuilt, 1);
}

TEST(Render, InvariantBreachesStopWithTheirMessages) {
  D beside(Beside<int>{t("a"), false, t("b")});
  D aboveNode(Above<int>{t("a"), false, t("b")});
  D unionNode(Union<int>{t("a"), t("b")});
  D nestNode(Nest<int>{1, t("a")});
  D noDoc(NoDoc{});
  auto afterText = [](const D& d) { return D(TextBeside<int>{NoAnnot{Str{"t"}, 1}, d}); };
  auto display = [](const D& d) {
    auto ignore = [](const AnnotDetails<int>&) {};
    detail::display(Mode::PageMode, 33, 16, d, ignore);
  };
  auto easy = [](const D& d) {
    auto ignore = [](const AnnotDetails<int>&) {};
    detail::easyDisplay(true, d, ignore);
  };
  detail::Best<int> best{67};
  auto searchAndDisplay = [&best](const D& d) {
    auto ignore = [](const AnnotDetails<int>&) {};
    detail::display(Mode::PageMode, 33, 16, &best, 100, d, ignore);
  };
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { detail::fits(5, nestNode); }, "fits Nest"},
      {[&] { detail::fits(5, unionNode); }, "fits Union"},
      {[&] { detail::fits(5, beside); }, "fits Beside"},
      {[&] { detail::fits(5, aboveNode); }, "fits Above"},
      {[&] { best.get(100, beside); }, "best get Beside"},
      {[&] { best.get(100, aboveNode); }, "best get Above"},
      {[&] { best.get1(100, 0, beside); }, "best get1 Beside"},
      {[&] { best.get1(100, 0, aboveNode); }, "best get1 Above"},
      {[&] { searchAndDisplay(beside); }, "best get Beside"},
      {[&] { searchAndDisplay(afterText(aboveNode)); }, "best get1 Above"},
      {[&] { display(aboveNode); }, "display lay Above"},
      {[&] { display(beside); }, "display lay Beside"},
      {[&] { render(noDoc); }, "display lay NoDoc"},
      {[&] { display(unionNode); }, "display lay Union"},
      {[&] { display(afterText(aboveNode)); }, "display lay2 Above"},
      {[&] { display(afterText(beside)); }, "display lay2 Beside"},
      {[&] { display(afterText(noDoc)); }, "display lay2 NoDoc"},
      {[&] { display(afterText(unionNode)); }, "display lay2 Union"},
      {[&] { renderWith(Mode::OneLineMode, 0, 0.0f, noDoc); }, "easyDisplay: NoDoc"},
      {[&] { easy(beside); }, "easyDisplay Beside"},
      {[&] { easy(aboveNode); }, "easyDisplay Above"},
      {[&] { easy(D(Union<int>{aboveNode, t("b")})); }, "nonEmptySet Above"},
      {[&] { easy(D(Union<int>{beside, t("b")})); }, "nonEmptySet Beside"},
  };
  for (const auto& [f, message] : cases) EXPECT_EQ(failureOf(f), message);
  // Output before the fault has already been produced.
  std::string out;
  EXPECT_EQ(failureOf([&] {
              renderPieces(Mode::PageMode, 100, 1.5f, t("ok") | noDoc, [&](const AnnotDetails<int>& p) {
                if (const NoAnnot* n = std::get_if<NoAnnot>(&p)) appendText(out, n->text);
              });
            }),
            "display lay NoDoc");
  EXPECT_EQ(out, "ok\n");
}

// Documents whose length or nesting runs into the hundreds of thousands are built,
// rendered and freed with loops and bounded forcing, never deep native recursion.
TEST(Render, DeepAndLongDocumentsNeitherOverflowNorGoQuadratic) {
  constexpr int kLines = 20000;
  {
    std::vector<D> lines;
    for (int i = 0; i < kLines; ++i) lines.push_back(t("line"));
    EXPECT_EQ(render(vcat(lines)).size(), kLines * 5 - 1u);
  }
  {
    // Deep enough that a recursive walk or destructor would exhaust the stack.
    constexpr int kChain = 300000;
    D chain;
    for (int i = 0; i < kChain; ++i) chain = chain + t("a");  // left-nested
    EXPECT_TRUE(renderWith(Mode::LeftMode, 0, 0.0f, chain) == std::string(kChain, 'a'));
    // Alternating operators cannot be re-associated: each level is reduced inside the
    // next, as deep as the chain (and quadratic in its length, so kept short here).
    constexpr int kMixed = 1000;
    D mixed = t("a");
    for (int i = 0; i < kMixed; ++i) mixed = i % 2 ? mixed + t("a") : mixed & t("a");
    EXPECT_EQ(renderWith(Mode::OneLineMode, 0, 0.0f, mixed).size(), kMixed * 3 / 2 + 1u);
    D right;
    for (int i = 0; i < kLines; ++i) right = t("a") | right;  // right-nested
    EXPECT_EQ(render(right).size(), kLines * 2 - 1u);
  }
  {
    constexpr int kDepth = 10000;
    // Inner levels that fit share a line; the rest goes one per line.
    D last = t("x");
    for (int i = 0; i < kDepth; ++i) last = sep<int>({t("a"), last});
    Shape shape = shapeOf(render(last));
    EXPECT_TRUE(shape.letters == repeat("a", kDepth) + "x");
    EXPECT_EQ(shape.widest, 67u);
    EXPECT_EQ(shape.lines, kDepth - 33u + 1);
    // Nested as the first element, every level adds a layer around the lines below it.
    constexpr int kFirstDepth = 600;
    D firstNested = t("x");
    for (int i = 0; i < kFirstDepth; ++i) firstNested = sep<int>({firstNested, t("a")});
    shape = shapeOf(render(firstNested));
    EXPECT_TRUE(shape.letters == "x" + repeat("a", kFirstDepth));
    EXPECT_EQ(shape.lines, kFirstDepth - 33u + 1);
    D deepNest = t("x");
    for (int i = 0; i < kDepth; ++i) deepNest = nest(1, t("a") | deepNest);
    EXPECT_TRUE(renderWith(Mode::LeftMode, 0, 0.0f, deepNest) == repeat("a\n", kDepth) + "x");
  }
  {
    std::vector<D> words(5000, t("word"));
    Shape shape = shapeOf(render(fsep(words)));
    EXPECT_TRUE(shape.letters == repeat("word", 5000));
    EXPECT_EQ(shape.widest, 64u);  // 13 words a line: a 14th would take 69 of the 67 columns
    EXPECT_EQ(shape.lines, (5000 + 12) / 13u);
  }
}

// On a thread with a 256 KB stack, long and deep documents render in time linear in
// their size: forcing never starts threads or needs more stack as documents grow.
TEST(Render, SmallStackThreadsRenderLongAndDeepDocuments) {
  onSmallStack([] {
    constexpr int kLines = 10000;
    std::vector<D> lines(kLines, t("line"));
    EXPECT_EQ(render(vcat(lines)).size(), kLines * 5 - 1u);
    std::vector<D> words(kLines, t("word"));
    EXPECT_EQ(shapeOf(render(fsep(words))).widest, 64u);
    constexpr int kDepth = 5000;  // each level nests one more forcing inside the last
    D deepNest = t("x");
    for (int i = 0; i < kDepth; ++i) deepNest = nest(1, t("a") | deepNest);
    EXPECT_TRUE(render(deepNest) == [&] {
      std::string out;
      for (int i = 1; i <= kDepth; ++i) out += std::string(static_cast<std::size_t>(i), ' ') + "a\n";
      return out + std::string(kDepth, ' ') + "x";
    }());
    D nestedSep = t("x");
    for (int i = 0; i < kDepth; ++i) nestedSep = sep<int>({t("a"), nestedSep});
    EXPECT_EQ(shapeOf(render(nestedSep)).lines, kDepth - 33u + 1);
    D chain;
    for (int i = 0; i < 20 * kDepth; ++i) chain = chain + t("a");
    EXPECT_EQ(render(chain).size(), 20u * kDepth);
  });
}

// A million levels of nesting, and a million texts chained to the left, render on a
// 256 KB stack: walking them keeps its own stack of what is still to place.
TEST(Render, MillionDeepNestingAndMillionLongLeftChainOnASmallStack) {
  onSmallStack([] {
    constexpr int kMillion = 1000000;
    D deepNest = t("x");
    for (int i = 0; i < kMillion; ++i) deepNest = nest(1, t("a") | deepNest);
    EXPECT_EQ(renderWith(Mode::LeftMode, 0, 0.0f, std::move(deepNest)).size(), 2u * kMillion + 1);
    D chain;
    for (int i = 0; i < kMillion; ++i) chain = chain + t("a");
    EXPECT_EQ(render(std::move(chain)).size(), std::size_t{kMillion});
  });
}

// Text attached after the end of a nested document: each level's closing bracket goes
// at the end of the last line of everything inside it. Walked with the renderer's own
// stack, in time linear in the depth, on a 256 KB stack as well.
TEST(Render, ClosingTextAfterDeepNestingStaysLinear) {
  constexpr int kDepth = 200000;
  auto nestedParens = [](int depth) {
    D d = t("x");
    for (int i = 0; i < depth; ++i) d = nest(1, parens(d));
    return d;
  };
  const std::string line = " " + std::string(kDepth, '(') + "x" + std::string(kDepth, ')');
  onSmallStack([&] { EXPECT_TRUE(render(nestedParens(kDepth)) == line); });
  EXPECT_TRUE(render(nestedParens(kDepth)) == line);
  // Lines below the text inside: the nesting of an operand beside text is dropped, so
  // only the outermost level indents, and the opening brackets shift the inner lines.
  D d = t("x");
  for (int i = 0; i < 3; ++i) d = nest(1, parens(d | t("y")));
  EXPECT_EQ(render(d), " (((x\n    y)\n  y)\n y)");
  EXPECT_EQ(renderWith(Mode::LeftMode, 100, 1.5f, d), "(((x\ny)\ny)\ny)");
}

namespace {

// Choices nested n deep: each level's sep holds the rest, whose one-line form is
// measured (and, in left mode, walked whole) where the level's head ends.
const std::vector<std::pair<std::string, std::function<D(const D&, int)>>>& deepChoices() {
  static const std::vector<std::pair<std::string, std::function<D(const D&, int)>>> shapes = {
      {"sep [a, d]", [](const D& d, int) { return sep<int>({t("a"), d}); }},
      {"Cons i (d)", [](const D& d, int i) { return sep<int>({t("Cons"), int_<int>(i), parens(d)}); }},
      {"nest 2 (parens (hang f 2 d))", [](const D& d, int) { return nest(2, parens(hang(t("f"), 2, d))); }},
      {"fsep [a, d, b]", [](const D& d, int) { return fsep<int>({t("a"), d, t("b")}); }},
      {"sep [d, a]", [](const D& d, int) { return sep<int>({d, t("a")}); }},
  };
  return shapes;
}

}  // namespace

// A document the caller keeps while it is rendered holds no more afterwards than
// before: the layouts measured and the reductions made on the way belong to the
// rendering, not to the document, in every mode and at any depth. (Kept in the
// document, they made it many times its size, and in left mode grow with the square
// of the depth.)
TEST(Render, HeldDocumentsHoldNoMoreAfterRendering) {
  const std::vector<Style> styles = {
      {Mode::PageMode, 100, 1.5f}, {Mode::PageMode, 2000, 1.5f}, {Mode::ZigZagMode, 100, 1.5f},
      {Mode::LeftMode, 100, 1.5f}, {Mode::OneLineMode, 100, 1.5f},
  };
  onSmallStack([&] {
    for (const auto& [name, level] : deepChoices())
      for (const Style& s : styles) {
        const D d = nested(level, 400);
        const std::size_t before = cellsReached(d);
        EXPECT_FALSE(renderStyle(s, d).empty());
        EXPECT_LE(cellsReached(d), 2 * before) << name << " " << show(s);
      }
  });
}

// Left mode takes a choice's first alternative when it has a layout at all, which
// the one-line form of the rest of each of these choices does: the whole document
// is one line, found by one walk of it. On a 256 KB stack, in every mode.
TEST(Render, DeepChoicesRenderInEveryModeOnASmallStack) {
  constexpr int kDepth = 2000;
  onSmallStack([] {
    const D d = nested(deepChoices()[0].second, kDepth);
    EXPECT_TRUE(renderWith(Mode::LeftMode, 100, 1.5f, d) == repeat("a ", kDepth) + "x");
    EXPECT_TRUE(renderWith(Mode::OneLineMode, 100, 1.5f, d) == repeat("a ", kDepth) + "x");
    EXPECT_EQ(shapeOf(render(d)).lines, kDepth - 33u + 1);
    EXPECT_EQ(shapeOf(renderWith(Mode::ZigZagMode, 100, 1.5f, d)).widest, 67u);
    std::string cons;
    for (int i = kDepth; i-- > 0;) cons += "Cons " + std::to_string(i) + " (";
    cons += "x" + std::string(kDepth, ')');
    EXPECT_TRUE(renderWith(Mode::LeftMode, 100, 1.5f, nested(deepChoices()[1].second, kDepth)) == cons);
  });
}

TEST(Render, ThreadsRenderingOneDocumentShareItsEvaluation) {
  std::vector<D> words;
  for (int i = 0; i < 3000; ++i) words.push_back(t(std::to_string(i)));
  D doc = vcat<int>({fsep(words), hang(t("tail"), 2, sep(words))});
  const std::string expected = render(fsep(words)) + "\n" + render(hang(t("tail"), 2, sep(words)));
  std::vector<std::string> outputs(6);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < outputs.size(); ++i)
    threads.emplace_back([&, i] { outputs[i] = render(doc); });
  for (auto& th : threads) th.join();
  for (const auto& out : outputs) EXPECT_TRUE(out == expected);
}
