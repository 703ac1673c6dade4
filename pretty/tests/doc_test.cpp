// The document model: displays, equality, mapping, the monoid and complete evaluation.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "doc_fixtures.hpp"

using namespace pretty_test;

TEST(DocModel, DisplaysInConstructorAndRecordSyntax) {
  // The default Style shown in record syntax.
  EXPECT_EQ(show(style), "Style {mode = PageMode, lineLength = 100, ribbonsPerLine = 1.5}");
  // Precedence 11 (function application) wraps the display in parentheses, while precedence 10
  // does not, as the Chr lines below show.
  EXPECT_EQ(showsPrec(11, style), "(" + show(style) + ")");
  // The shared value style equals a default-constructed Style.
  EXPECT_EQ(style, Style{});
  EXPECT_EQ(show(Mode::ZigZagMode), "ZigZagMode");
  EXPECT_EQ(show(Mode::OneLineMode), "OneLineMode");

  EXPECT_EQ(showsPrec(11, TextDetails(Chr{U'a'})), "(Chr 'a')");
  EXPECT_EQ(showsPrec(10, TextDetails(Chr{U'a'})), "Chr 'a'");
  // The inner double quote is escaped in the display.
  EXPECT_EQ(show(TextDetails(Str{"x\"y"})), "Str \"x\\\"y\"");
  EXPECT_EQ(show(TextDetails(PStr{"p"})), "PStr \"p\"");

  EXPECT_EQ(show(AnnotDetails<int>(AnnotStart{})), "AnnotStart");
  EXPECT_EQ(show(AnnotDetails<int>(NoAnnot{Str{"ab"}, 2})), "NoAnnot (Str \"ab\") 2");
  // The negative annotation gets its own parentheses inside the constructor's argument.
  EXPECT_EQ(showsPrec(11, AnnotDetails<int>(AnnotEnd<int>{-3})), "(AnnotEnd (-3))");
  EXPECT_EQ(show(Span<std::string>{4, 2, "k"}), "Span {spanStart = 4, spanLength = 2, spanAnnotation = \"k\"}");
  EXPECT_EQ(showsPrec(11, Span<int>{0, 1, 5}), "(Span {spanStart = 0, spanLength = 1, spanAnnotation = 5})");
}

TEST(DocModel, EqualityComparesAlternativeThenFields) {
  EXPECT_NE(AnnotDetails<int>(AnnotStart{}), AnnotDetails<int>(AnnotEnd<int>{0}));
  EXPECT_EQ(AnnotDetails<int>(AnnotEnd<int>{1}), AnnotDetails<int>(AnnotEnd<int>{1}));
  EXPECT_NE(AnnotDetails<int>(NoAnnot{Str{"a"}, 1}), AnnotDetails<int>(NoAnnot{Str{"a"}, 2}));
  // Different alternatives are unequal even when they spell the same text.
  EXPECT_NE(TextDetails(Chr{U'a'}), TextDetails(Str{"a"}));
  EXPECT_EQ((Span<int>{1, 2, 3}), (Span<int>{1, 2, 3}));
  EXPECT_NE((Span<int>{1, 2, 3}), (Span<int>{1, 2, 4}));
}

TEST(DocModel, WidthsCountCodePointsAndSizedTextSetsThemFreely) {
  auto widthOf = [](const D& d) { return annotSize(std::get<TextBeside<int>>(d.node()).details); };
  EXPECT_EQ(widthOf(t("h\xC3\xA9llo")), 5);            // é is two bytes, one code point
  EXPECT_EQ(widthOf(t("\xE6\x97\xA5\xE6\x9C\xAC")), 2);  // two CJK characters
  EXPECT_EQ(widthOf(t("\xFF" "a")), 2);                  // an undecodable byte counts as one
  // sizedText records whatever width it is given, negative ones included, regardless of the
  // string's length.
  EXPECT_EQ(widthOf(sizedText<int>(-4, "abc")), -4);
  EXPECT_EQ(widthOf(zeroWidthText<int>("abc")), 0);
  // A three-character text of width 0 takes no columns: the nested text below joins its line.
  EXPECT_EQ(render(zeroWidthText<int>("abc") | nest(1, t("x"))), "abc x");
  // The declared width 10 passes nest 5, so the nested text cannot join the line and starts column
  // 5 of a new one.
  EXPECT_EQ(render(sizedText<int>(10, "ab") | nest(5, t("x"))), "ab\n     x");
}

TEST(DocModel, MappingChangesOnlyWhatAnnotationEndsCarry) {
  D plain = sep<int>({t("a"), nest(2, t("b"))}) | t("c");
  Doc<std::string> mappedPlain = fmap([](int x) { return std::to_string(x); }, plain);
  // The plain document has no annotations, so mapping over it leaves the rendered text the same.
  EXPECT_EQ(render(mappedPlain), render(plain));

  D annotated = annotate(7, t("x")) & t("y");
  auto seen = [](const auto& d) {
    using B = typename std::decay_t<decltype(d)>::Annotation;
    std::vector<std::string> out;
    // The fold's callbacks arrive from the last piece to the first. Prepending each shown piece
    // therefore rebuilds output order.
    fullRenderAnn(Mode::PageMode, 100, 1.5f, [&](const AnnotDetails<B>& p, int rest) {
      out.insert(out.begin(), show(p));
      return rest;
    }, 0, d);
    return out;
  };
  // Only the AnnotEnd changes, from 7 to 70. Texts, widths and the empty leading piece stay as
  // they were.
  EXPECT_EQ(seen(fmap([](int x) { return x * 10; }, annotated)),
            (std::vector<std::string>{"NoAnnot (Str \"\") 0", "AnnotStart", "NoAnnot (Str \"x\") 1", "AnnotEnd 70",
                                      "NoAnnot (Chr ' ') 1", "NoAnnot (Str \"y\") 1"}));
  // Index 3 is the AnnotEnd piece. fmapConst replaces its annotation with the given constant.
  EXPECT_EQ(seen(fmapConst(std::string("k"), annotated))[3], "AnnotEnd \"k\"");
  EXPECT_EQ(fmap([](int x) { return x + 1; }, Span<int>{1, 2, 3}), (Span<int>{1, 2, 4}));
  EXPECT_EQ(fmap([](int x) { return x + 1; }, AnnotDetails<int>(AnnotEnd<int>{1})), AnnotDetails<int>(AnnotEnd<int>{2}));
}

TEST(DocModel, SemigroupAndMonoid) {
  EXPECT_TRUE(isEmpty(mconcat<int>({})));
  D one = t("solo");
  // With no further documents, sconcat returns the very same cell rather than a new one.
  EXPECT_TRUE(sconcat(one, {}).sameCell(one));
  EXPECT_EQ(render(sconcat(t("a"), {t("b"), t("c")})), "abc");
  EXPECT_EQ(render(mconcat<int>({t("a"), empty<int>(), t("b")})), "ab");
  EXPECT_EQ(render(mconcat({t("a"), t("b")})), "ab");  // the annotation type comes from the list
  EXPECT_EQ(render(stimes(3, t("ab"))), "ababab");
  EXPECT_EQ(render(stimes(1, t("ab"))), "ab");
  D twoLines = t("x") | t("y");
  // Six repetitions of a two-line document must match six explicit beside compositions, line ends
  // included.
  EXPECT_EQ(render(stimes(6, twoLines)), render(twoLines + twoLines + twoLines + twoLines + twoLines + twoLines));
  // Zero and negative counts are rejected with this message.
  for (long long n : {0LL, -1LL})
    EXPECT_EQ(failureOf([&] { stimes(n, t("ab")); }), "stimes: positive multiplier expected");
}

TEST(DocModel, CompleteEvaluationForcesEveryNodeAndSurfacesFailures) {
  int built = 0;
  D counted = D::delay([&] {
    ++built;
    return t("late");
  });
  D doc = fsep<int>({t("a"), counted, t("b")});
  fulvane::rnf(doc);  // both alternatives of every union, so the element is reached
  // Forcing both alternatives of every union reaches the deferred element once, and rendering
  // afterwards reuses it.
  EXPECT_EQ(built, 1);
  EXPECT_EQ(render(doc), "a late b");

  // The failing tail is put in a TextBeside built by hand, so constructing it does not run the
  // thrower. Only complete evaluation reaches it.
  D broken = t("a") + D(TextBeside<int>{NoAnnot{Str{"b"}, 1}, D::delay([]() -> D { throw std::runtime_error("hidden"); })});
  EXPECT_EQ(failureOf([&] { fulvane::rnf(broken); }), "hidden");
  // Complete evaluation also forces deferred annotations, so the annotation's own failure
  // surfaces.
  EXPECT_EQ(failureOf([&] { fulvane::rnf(annotate(platform::Lazy<int>::delay([]() -> int {
                                                    throw std::runtime_error("annotation");
                                                  }),
                                                  text<platform::Lazy<int>>("x")));
            }),
            "annotation");
}
