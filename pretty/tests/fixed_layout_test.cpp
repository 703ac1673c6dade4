// The parts of a document without choices are rendered by walking its composition
// nodes instead of reducing them, and the rest is handed to the layout search at the
// first choice: the output must be the reduced form's, piece for piece, failures
// included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "doc_fixtures.hpp"

using namespace pretty_test;

namespace {

// Every piece shown with its kind and width, so that a Chr told from a Str counts,
// then the failure that stopped the rendering, if any.
std::string piecesOf(bool walked, const Style& s, const D& d) {
  std::string out;
  auto visit = [&](const AnnotDetails<int>& p) { out += show(p) + ";"; };
  out += failureOf([&] {
    if (walked)
      detail::renderDoc(s.mode, s.lineLength, s.ribbonsPerLine, d, visit);
    else
      detail::renderReduced(s.mode, s.lineLength, s.ribbonsPerLine, d, visit);
  });
  return out;
}

// Random documents: texts of any width, empty parts (also ones that are empty only
// once reduced), the four operators, nesting either way, list combinators with empty
// elements, annotations, deferred parts and, when asked, choices and failures.
class Generator {
 public:
  Generator(unsigned seed, bool choices) : rng_(seed), choices_(choices) {}

  D doc(int depth) {
    if (depth == 0) return leaf();
    if (choices_ && pick(5) == 0) return choice(depth - 1);
    switch (pick(12)) {
      case 0: return leaf();
      case 1: return doc(depth - 1) + doc(depth - 1);
      case 2: return doc(depth - 1) & doc(depth - 1);
      case 3: return doc(depth - 1) | doc(depth - 1);
      case 4: return doc(depth - 1) ^ doc(depth - 1);
      case 5: return nest(pick(9) - 3, doc(depth - 1));
      case 6: return list(depth - 1);
      case 7: return annotate(pick(100), doc(depth - 1));
      case 8: return parens(doc(depth - 1));
      case 9: {  // left-nested verticals whose middle may be empty
        D middle = pick(2) ? empty<int>() : vcat<int>({empty<int>(), empty<int>()});
        return (doc(depth - 1) | middle) ^ doc(depth - 1);
      }
      case 10: {
        D inner = doc(depth - 1);
        return D::delay([inner] { return inner; });
      }
      default: return nest(pick(4), t("x") | doc(depth - 1)) + doc(depth - 1);
    }
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  D choice(int depth) {
    std::vector<D> items;
    for (int i = pick(3); i >= 0; --i) items.push_back(doc(depth));
    switch (pick(7)) {
      case 0: return sep(items);
      case 1: return cat(items);
      case 2: return fsep(items);
      case 3: return fcat(items);
      case 4: return hang(doc(depth), pick(5), doc(depth));
      case 5: return D(NoDoc{});
      default: {
        D failing = D::delay([]() -> D { throw std::runtime_error("boom"); });
        return D(Beside<int>{doc(depth), false, failing});  // raw: composition would force it
      }
    }
  }

  D leaf() {
    switch (pick(choices_ ? 9 : 8)) {
      case 8: return D(Nest<int>{pick(5) - 2, D()});  // built by hand: a nest of nothing
      case 0: return empty<int>();
      case 1: return t("");
      case 2: return sizedText<int>(pick(5) - 2, "s");
      case 3: return char_<int>(U'c');
      case 4: return zeroWidthText<int>("z");
      default: return t(std::string(static_cast<std::size_t>(1 + pick(6)), static_cast<char>('a' + pick(26))));
    }
  }

  D list(int depth) {
    std::vector<D> items;
    for (int i = pick(4); i >= 0; --i) items.push_back(pick(3) ? doc(depth) : empty<int>());
    switch (pick(3)) {
      case 0: return hcat(items);
      case 1: return hsep(items);
      default: return vcat(items);
    }
  }

  std::mt19937 rng_;
  bool choices_;
};

const std::vector<Style> randomStyles = {
    {Mode::PageMode, 100, 1.5f}, {Mode::PageMode, 8, 1.0f}, {Mode::ZigZagMode, 10, 2.0f},
    {Mode::LeftMode, 100, 1.5f}, {Mode::OneLineMode, 100, 1.5f},
};

// How many random documents to compare: PRETTY_SEEDS asks for more.
unsigned randomSeeds(unsigned byDefault) {
  const char* more = std::getenv("PRETTY_SEEDS");
  return more ? static_cast<unsigned>(std::strtoul(more, nullptr, 10)) : byDefault;
}

}  // namespace

TEST(FixedLayout, WalkingCompositionsGivesTheReducedFormsPieces) {
  const std::vector<Style>& styles = randomStyles;
  // Nests of nothing (built by hand) are among the choices' leaves; the first seed
  // that needs them to be attached as they are is 3419.
  const unsigned seeds = randomSeeds(4000);
  for (unsigned seed = 0; seed < seeds; ++seed) {
    Generator gen(seed, seed % 2 == 1);
    D d;
    try {
      d = gen.doc(static_cast<int>(seed % 7));
    } catch (const std::runtime_error&) {
      continue;  // building looked at a failing part already
    }
    for (const Style& s : styles)
      ASSERT_EQ(piecesOf(true, s, d), piecesOf(false, s, d)) << "seed " << seed << " " << show(s);
  }
}

TEST(FixedLayout, NodesOutOfPlaceAreLeftToTheGeneralRenderer) {
  D beside(Beside<int>{t("a"), false, t("b")});
  D raw(Nest<int>{2, D()});
  const std::vector<std::pair<D, std::string>> cases = {
      {D(TextBeside<int>{NoAnnot{Str{"t"}, 1}, beside}), "best get1 Beside"},
      {t("x") | D(NilAbove<int>{beside}), "best get Beside"},
      {(t("a") + raw) & t("b"), ""},
  };
  for (const auto& [d, message] : cases) {
    const std::string walked = piecesOf(true, style, d);
    EXPECT_EQ(walked, piecesOf(false, style, d));
    EXPECT_NE(walked.find(message), std::string::npos) << walked;
  }
}

namespace {

// Shapes nested n deep that put choices, annotations and line ends below nesting.
std::vector<std::pair<std::string, std::function<D(const D&, int)>>> deepShapes() {
  return {
      {"annotate", [](const D& d, int i) { return annotate(i, d); }},
      {"nest annotate parens", [](const D& d, int i) { return nest(1, annotate(i, parens(d))); }},
      {"nest parens hang", [](const D& d, int) { return nest(2, parens(hang(t("f"), 2, d))); }},
      {"sep last", [](const D& d, int) { return sep<int>({t("a"), d}); }},
      {"sep first", [](const D& d, int) { return sep<int>({d, t("a")}); }},
      {"cat below", [](const D& d, int i) { return nest(i % 2 ? 1 : -1, cat<int>({t("ab"), t("c"), d})); }},
      {"above beside", [](const D& d, int i) { return nest(i % 2 ? 1 : -1, (t("a") | d) + t(")")); }},
  };
}

}  // namespace

TEST(FixedLayout, DeepShapesGiveTheReducedFormsPieces) {
  const std::vector<Style> styles = {{Mode::PageMode, 100, 1.5f}, {Mode::PageMode, 30, 1.0f}, {Mode::LeftMode, 100, 1.5f}};
  for (const auto& [name, level] : deepShapes()) {
    const D d = nested(level, 300);
    for (const Style& s : styles) EXPECT_EQ(piecesOf(true, s, d), piecesOf(false, s, d)) << name << " " << show(s);
  }
}

// A sep or fsep whose nested document comes first (or between others) reduces its
// head's choices and line ends one level at a time; the walk gives those levels'
// pieces as the reduced form does, at a depth where both finish quickly.
TEST(FixedLayout, ListsWithTheNestedDocumentFirstGiveTheReducedFormsPieces) {
  const std::vector<Style> styles = {{Mode::PageMode, 100, 1.5f}, {Mode::PageMode, 30, 1.0f}, {Mode::LeftMode, 100, 1.5f}};
  const std::vector<std::tuple<std::string, std::function<D(const D&, int)>, int>> shapes = {
      {"sep first", [](const D& d, int) { return sep<int>({d, t("a")}); }, 200},
      {"cat first nested", [](const D& d, int i) { return nest(i % 3 - 1, cat<int>({d, t("bc")})); }, 200},
      {"fsep middle", [](const D& d, int) { return fsep<int>({t("a"), d, t("b")}); }, 40},
  };
  for (const auto& [name, level, depth] : shapes) {
    const D d = nested(level, depth);
    for (const Style& s : styles) EXPECT_EQ(piecesOf(true, s, d), piecesOf(false, s, d)) << name << " " << show(s);
  }
}

// Walked with the renderer's own stack, these shapes render 20,000 deep on a 256 KB stack.
TEST(FixedLayout, DeepShapesRenderOnASmallStack) {
  onSmallStack([] {
    for (const auto& [name, level] : deepShapes()) {
      std::size_t pieces = 0;
      renderPieces(Mode::PageMode, 100, 1.5f, nested(level, 20000), [&](const AnnotDetails<int>&) { ++pieces; });
      EXPECT_GT(pieces, 20000u) << name;
    }
  });
}

// fsep [a, d, b] nested measures a one-line alternative at every level, so it goes less
// deep here; before its rest waited on the renderer's stack, this depth took minutes.
TEST(FixedLayout, DeepFillRendersOnASmallStack) {
  onSmallStack([] {
    std::size_t pieces = 0;
    const D d = nested([](const D& inner, int) { return fsep<int>({t("a"), inner, t("b")}); }, 2000);
    renderPieces(Mode::PageMode, 100, 1.5f, d, [&](const AnnotDetails<int>&) { ++pieces; });
    EXPECT_GT(pieces, 4000u);
  });
}

namespace {

// n words of widths 1 to 7 in turn.
std::vector<D> words(int n, int from = 0) {
  std::vector<D> ws;
  for (int i = from; i < from + n; ++i) ws.push_back(t(std::string(static_cast<std::size_t>(1 + i % 7), 'a' + i % 26)));
  return ws;
}

std::vector<D> with(std::vector<D> ws, std::size_t at, const D& d) {
  ws.insert(ws.begin() + static_cast<std::ptrdiff_t>(std::min(at, ws.size())), d);
  return ws;
}

}  // namespace

// Fills of one-line pieces are laid out by column arithmetic; anything else in them, and
// whatever is around them, must come out as the reduced form has it.
TEST(FixedLayout, FillsOfPlainPiecesGiveTheReducedFormsPieces) {
  const std::vector<Style> styles = {
      {Mode::PageMode, 100, 1.5f}, {Mode::PageMode, 20, 1.0f}, {Mode::PageMode, 30, 3.0f}, {Mode::PageMode, 3, 1.0f},
      {Mode::ZigZagMode, 12, 2.0f}, {Mode::LeftMode, 100, 1.5f}, {Mode::OneLineMode, 100, 1.5f},
  };
  // Built afresh for each rendering: a rendering leaves the cells it forced evaluated,
  // and the walk then follows them as they are.
  const std::vector<std::pair<std::string, std::function<D()>>> cases = {
      {"words", [] { return fsep(words(60)); }},
      {"fcat words", [] { return fcat(words(60)); }},
      {"one word", [] { return fsep(words(1)); }},
      {"empty elements", [] { return fsep(with(with(with(words(30), 0, D()), 9, D()), 30, D())); }},
      {"empty texts", [] { return fcat(with(with(words(30), 4, t("")), 5, t(""))); }},
      {"zero and negative widths", [] { return fsep(with(with(words(30), 7, zeroWidthText<int>("z")), 11, sizedText<int>(-3, "n"))); }},
      {"wider than the line", [] { return fsep(with(with(words(20), 0, t(std::string(40, 'W'))), 10, t(std::string(40, 'V')))); }},
      {"multi-line piece", [] { return fsep(with(words(40), 17, t("up") | t("down"))); }},
      {"multi-line first", [] { return fsep(with(words(40), 0, t("up") | t("down"))); }},
      {"choice inside", [] { return fsep(with(words(40), 12, sep<int>({t("s1"), t("s2")}))); }},
      {"nested pieces", [] { return fsep(with(with(words(40), 3, nest(2, t("n"))), 25, nest(-4, t("m")))); }},
      {"annotated pieces", [] { return fsep(with(with(words(40), 6, annotate(1, t("an"))), 20, annotate(2, D()))); }},
      {"deferred piece", [] { return fsep(with(words(40), 9, D::delay([] { return t("late"); }))); }},
      {"nested fill", [] { return nest(5, fsep(words(40))) | nest(-2, fcat(words(30))); }},
      {"fill in a line", [] { return (t("before") & fsep(words(40)) & t("after")) + t(";"); }},
      {"fill below a head", [] { return t("head") | fsep(words(30)) | t("tail"); }},
      {"fill as a head", [] { return fsep({fsep(words(20)), t("x"), fsep(words(20, 3))}); }},
      {"fill in a sep", [] { return sep<int>({t("a"), fsep(words(30)), t("b")}); }},
      {"head nested back", [] { return fsep(with(words(30), 0, nest(-30, t("h")))); }},
      {"head beyond its offset", [] { return fsep(with(words(30), 0, sizedText<int>(-8, "h"))); }},
      {"no layout after", [] { return fsep(words(30)) + D(NoDoc{}); }},
      {"fills in fills", [] { return fsep({t("x"), fcat(words(12)), fsep(words(9, 2)), t("y")}); }},
  };
  for (const auto& [name, make] : cases)
    for (const Style& s : styles) {
      const std::string walked = piecesOf(true, s, make());
      EXPECT_EQ(walked, piecesOf(false, s, make())) << name << " " << show(s);
    }
}

// The same random documents, each rendering given its own copy, so that the walk meets
// none of the cells another rendering forced.
TEST(FixedLayout, FreshRandomDocumentsGiveTheReducedFormsPieces) {
  const unsigned seeds = randomSeeds(2000);
  for (unsigned seed = 0; seed < seeds; ++seed) {
    auto make = [seed] { return Generator(seed, seed % 2 == 1).doc(static_cast<int>(seed % 7)); };
    try {
      make();
    } catch (const std::runtime_error&) {
      continue;  // building looked at a failing part already
    }
    for (const Style& s : randomStyles) {
      const std::string walked = piecesOf(true, s, make());
      ASSERT_EQ(walked, piecesOf(false, s, make())) << "seed " << seed << " " << show(s);
    }
  }
}

namespace {

// The text of the pieces laid out, then the failure that stopped the rendering.
std::string textOf(const Style& s, const D& d) {
  std::string out;
  const std::string failure = failureOf([&] {
    renderPieces(s.mode, s.lineLength, s.ribbonsPerLine, d, [&](const AnnotDetails<int>& p) {
      if (const NoAnnot* piece = std::get_if<NoAnnot>(&p)) appendText(out, piece->text);
    });
  });
  return out + "|" + failure;
}

}  // namespace

// Nests of nothing and NoDoc, built by hand: how reduction attaches them depends on more
// than their leading nests (below an empty or nests-only upper operand, mkNest drops a
// nest of nothing, and the nests before a NoDoc), so the walk leaves such junctions to
// reduction. Each case is the smallest of a random document on which the walk once gave
// other pieces than the reduced form (on the last, the reduction it attaches is the only
// holder of the nest it opens with), with the reduced form's text in page mode; each is
// also rendered in every style after the renderings before it have forced its cells.
TEST(FixedLayout, NestsOfNothingBuiltByHandAttachAsReductionAttachesThem) {
  const D noDoc(NoDoc{});
  const auto nothing = nestOfNothing;
  const std::vector<std::pair<std::function<D()>, std::string>> cases = {
      {[&] { return t("a") | ((nothing(-1) ^ nothing(1)) & nest(2, t("a"))); }, "a\n a|(no failure)"},
      {[&] { return t("x") | ((nothing(1) | nothing(2)) + t("a")); }, "x\n a|(no failure)"},
      {[&] { return t("") | ((nothing(-2) | nothing(1)) + t("a")); }, "\na|(no failure)"},
      {[&] { return (t("a") + ((nothing(-1) ^ nothing(2)) & t("a"))) | t("a"); }, "aa\na|(no failure)"},
      {[&] { return (t("a") + ((nothing(2) | nothing(1)) + t("a"))) ^ t("a"); }, "aa\na|(no failure)"},
      {[&] { return t("x") | hsep<int>({nothing(2) ^ nothing(0), t("a")}); }, "x a|(no failure)"},
      {[&] { return t("x") | vcat<int>({nothing(1) + nothing(1), noDoc}); }, "x |display lay2 NoDoc"},
      {[&] { return (sizedText<int>(-1, "s") | nothing(2)) ^ noDoc; }, "s   |display lay2 NoDoc"},
      {[&] { return (sizedText<int>(1, "s") | nothing(2)) | noDoc; }, "s |display lay2 NoDoc"},
      {[&] { return sep<int>({t("a"), vcat<int>({t(""), nothing(2)}), noDoc}); }, "a\n  |display lay2 NoDoc"},
      {[&] { return vcat<int>({zeroWidthText<int>("z")}) ^ (nothing(1) + noDoc); }, "z\n|display lay NoDoc"},
      {[&] { return vcat<int>({t("a"), empty<int>()}) ^ (nothing(0) + nest(2, t("b") + t("c"))); }, "a bc|(no failure)"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const auto& [make, expected] = cases[i];
    EXPECT_EQ(textOf(style, make()), expected);
    const D held = make();
    for (const Style& s : randomStyles) {
      EXPECT_EQ(piecesOf(true, s, make()), piecesOf(false, s, make())) << show(s);
      EXPECT_EQ(piecesOf(true, s, held), piecesOf(false, s, held)) << show(s) << ", held";
    }
  }
}

// A lone piece below what went before goes out from the walk's stack: after nothing,
// after a line end, after a nest and where it is padded onto the last line (which
// the general pop does), the pieces are still the reduced form's.
TEST(FixedLayout, LonePiecesBelowGiveTheReducedFormsPieces) {
  auto later = [](D d) { return D::delay([d] { return d; }); };
  const D lineEnd(NilAbove<int>{D()});
  const D nothingBeside(Beside<int>{D(), false, D()});  // built by hand: the operators drop empty operands
  const D nothingAbove(Above<int>{D(), true, later(D())});
  const std::vector<D> cases = {
      later(D()) | t("a"),
      nothingBeside | t("a"),
      nothingAbove ^ t("a"),
      nest(2, nothingBeside) | t("a"),
      (t("x") + lineEnd) | t("a"),
      (t("x") + lineEnd) ^ t("a"),
      nest(2, t("x") + lineEnd) | t("a"),
      (t("x") | nest(3, later(D()))) | t("a"),
      (t("x") | later(nest(3, D()))) | t("a"),
      nest(-2, t("x") | later(D())) | t("a"),
      (t("xy") | nest(4, t("z") + lineEnd)) | t("a"),
      (t("abc") | nest(-2, t("y"))) | t("a"),
  };
  for (const D& d : cases)
    for (const Style& s : randomStyles) EXPECT_EQ(piecesOf(true, s, d), piecesOf(false, s, d)) << show(s);
}
