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

}  // namespace

TEST(FixedLayout, WalkingCompositionsGivesTheReducedFormsPieces) {
  const std::vector<Style> styles = {
      {Mode::PageMode, 100, 1.5f}, {Mode::PageMode, 8, 1.0f}, {Mode::ZigZagMode, 10, 2.0f},
      {Mode::LeftMode, 100, 1.5f}, {Mode::OneLineMode, 100, 1.5f},
  };
  // Nests of nothing (built by hand) are among the choices' leaves; the first seed
  // that needs them to be attached as they are is 3419. PRETTY_SEEDS asks for more.
  const char* more = std::getenv("PRETTY_SEEDS");
  const unsigned seeds = more ? static_cast<unsigned>(std::strtoul(more, nullptr, 10)) : 4000;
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

D nested(const std::function<D(const D&, int)>& level, int depth) {
  D d = t("x");
  for (int i = 0; i < depth; ++i) d = level(d, i);
  return d;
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
