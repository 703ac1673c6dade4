// Composition, reduction and the list combinators.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "doc_fixtures.hpp"

using namespace pretty_test;

// Each text reduces to one TextBeside cell of width 1, so a, b and space are the dumped cells the
// expected forms are built from.
TEST(Combinators, ReducedForms) {
  const std::string a = "TextBeside (NoAnnot (Str \"a\") 1)";
  const std::string b = "TextBeside (NoAnnot (Str \"b\") 1)";
  const std::string space = "TextBeside (NoAnnot (Chr ' ') 1)";
  // The beside-with-space operator reduces to a flat chain: a, then a Chr space, then b, ending in
  // Empty.
  EXPECT_EQ(dump(reduceDoc(t("a") & t("b"))), a + " (" + space + " (" + b + " (Empty)))");
  // Above reduces to the upper text, then NilAbove and a Nest of minus the upper line's width, so
  // the lower line starts back at column 0. Here "ab" has width 2, giving Nest -2.
  EXPECT_EQ(dump(reduceDoc(t("ab") | t("b"))),
            "TextBeside (NoAnnot (Str \"ab\") 2) (NilAbove (Nest -2 (" + b + " (Empty))))");
  // sep reduces to a Union of two alternatives. The first is horizontal, with a space before b.
  // The second is vertical, with b under Nest -1, the negated width of "a".
  EXPECT_EQ(dump(reduceDoc(sep<int>({t("a"), t("b")}))),
            a + " (Union (" + space + " (" + b + " (Empty))) (NilAbove (Nest -1 (" + b + " (Empty)))))");
  // Annotating wraps the text in an AnnotStart piece before it and an AnnotEnd piece carrying the
  // annotation (5) after it.
  EXPECT_EQ(dump(reduceDoc(annotate(5, t("a")))),
            "TextBeside AnnotStart (" + a + " (TextBeside (AnnotEnd 5) (Empty)))");
  // oneLiner keeps the first line of the reduced vcat and puts NoDoc where the lines below were.
  EXPECT_EQ(dump(D(detail::docOf(detail::oneLiner(reduceDoc(vcat<int>({t("a"), t("b")})))))), a + " (NoDoc)");
  // Nesting a composition waits to reduce it, into the same form; nests still add up.
  EXPECT_EQ(dump(nest(2, t("a") & t("b"))), "Nest 2 (" + a + " (" + space + " (" + b + " (Empty))))");
  // The nests are summed: -1 + 3 = 2. The inner Nest -1 comes from above, undoing the width 1 of
  // "a".
  EXPECT_EQ(dump(nest(-1, nest(3, t("a") | t("b")))), "Nest 2 (" + a + " (NilAbove (Nest -1 (" + b + " (Empty)))))");
  // The nests cancel, -3 + 3 = 0, so no Nest node is left. The plain beside operator adds no space
  // cell between a and b.
  EXPECT_EQ(dump(nest(-3, nest(3, t("a") + t("b")))), a + " (" + b + " (Empty))");
  // Past an empty head, sep and fill nest the rest with mkNest, which drops a nest of
  // nothing (built by hand) even when the heads carry no nesting.
  EXPECT_EQ(dump(sep<int>({empty<int>(), nestOfNothing(3)})), "Empty");
  // A trailing empty element does not change this: the whole fcat still reduces to Empty.
  EXPECT_EQ(dump(fcat<int>({empty<int>(), nestOfNothing(2), empty<int>()})), "Empty");
  // The cat contributes no text, so "c" is the whole lower line and starts at column 0 under "ab".
  EXPECT_EQ(render(t("ab") | (cat<int>({empty<int>(), nestOfNothing(3)}) + t("c"))), "ab\nc");
}

// One row of the table below. The name is streamed into the failure message, and expected is the
// text render gives with the default style.
struct RenderCase {
  const char* name;
  D doc;
  std::string expected;
};

TEST(Combinators, RenderingTable) {
  const std::vector<RenderCase> cases = {
      {"$$ overlaps when the upper line ends left", t("ab") | nest(5, t("abcde")), "ab   abcde"},
      {"$+$ never overlaps", t("ab") ^ nest(5, t("abcde")), "ab\n     abcde"},
      {"$$ breaks when the upper line reaches the column", t("abcde") | nest(2, t("a")), "abcde\n  a"},
      {"nest on the right of <> is dropped", t("a") + nest(10, t("b")), "ab"},
      {"nest on the left of <> moves the line", nest(3, t("a")) + t("b"), "   ab"},
      {"negative nest below", t("abcd") | nest(-2, t("x")), "abcd\nx"},
      {"negative nest inside a nest", nest(4, t("a") | nest(-2, t("b"))), "    a\n  b"},
      {"<+> with empty adds no space", (t("a") & empty<int>()) + (empty<int>() & t("b")), "ab"},
      {"hsep skips empties", hsep<int>({empty<int>(), t("a"), empty<int>(), t("b")}), "a b"},
      {"vcat skips empties", vcat<int>({t("a"), empty<int>(), t("b")}), "a\nb"},
      {"empty text keeps its line", vcat<int>({t("a"), t(""), t("b")}), "a\n\nb"},
      {"hcat", hcat<int>({t("a"), nest(3, t("b")), t("c")}), "abc"},
      {"hang fits", hang(t("abcdefgh"), 2, t("x")), "abcdefgh x"},
      {"parens of empty", parens(empty<int>()), "()"},
      {"wrappers", quotes(t("q")) & doubleQuotes(t("d")) & brackets(t("b")) & braces(t("c")), "'q' \"d\" [b] {c}"},
      {"maybe wrappers", maybeParens(true, t("x")) + maybeParens(false, t("y")), "(x)y"},
      {"constants", hcat<int>({semi<int>(), comma<int>(), colon<int>(), space<int>(), equals<int>(), lparen<int>(),
                               rparen<int>(), lbrack<int>(), rbrack<int>(), lbrace<int>(), rbrace<int>()}),
       ";,: =()[]{}"},
      {"numbers", hsep<int>({int_<int>(-42), double_<int>(1.5), double_<int>(0.01), float_<int>(1e7f)}),
       "-42 1.5 1.0e-2 1.0e7"},
      {"integers beyond a machine word",
       integer<int>(karnix::Integer(-1) - (karnix::Integer(1) << 70)) & integer<int>(karnix::Integer(0)),
       "-1180591620717411303425 0"},
      {"chars and ptext", char_<int>(U'\u00e9') + ptext<int>("p"), "\xC3\xA9p"},
      {"fsep skips empties", fsep<int>({empty<int>(), t("a"), empty<int>(), empty<int>(), t("b"), empty<int>()}),
       "a b"},
      {"fcat", fcat<int>({t("a"), t("b")}), "ab"},
      {"sep of one", sep<int>({t("a")}), "a"},
      {"sep of none", sep<int>({}), ""},
      {"string literal", D("lit") & "eral", "lit eral"},
      {"sep's rest below, opening with a nest of nothing (built by hand) above a nest",
       sep<int>({t("a"), nestOfNothing(0) | nest(2, t(std::string(100, 'b')) + t("c"))}),
       "a " + std::string(100, 'b') + "c"},
  };
  // Streaming c.name identifies which row failed, since all rows share one assertion.
  for (const auto& c : cases) EXPECT_EQ(render(c.doc), c.expected) << c.name;
}

TEST(Combinators, SepCatAndHangChooseByWidth) {
  const std::vector<std::pair<D, std::vector<std::string>>> cases = {
      // document, then its rendering at line lengths 3, 2 and 1 (one ribbon per line)
      {sep<int>({t("a"), t("b")}), {"a b", "a\nb", "a\nb"}},
      {cat<int>({t("a"), t("b")}), {"ab", "ab", "a\nb"}},
      {nest(2, sep<int>({t("a"), t("b")})), {"  a\n  b", "  a\n  b", "  a\n  b"}},
      {hang(t("a"), 4, t("b")), {"a b", "a   b", "a   b"}},  // the vertical form stays on one line
      {hang(t("abcdefgh"), 2, t("x")), {"abcdefgh\n  x", "abcdefgh\n  x", "abcdefgh\n  x"}},
  };
  // Lengths 3, 2 and 1 map to indices 0, 1 and 2 through 3 - len. With one ribbon per line, the
  // ribbon is as wide as the line.
  for (const auto& [doc, expected] : cases)
    for (int len : {3, 2, 1}) EXPECT_EQ(renderWith(Mode::PageMode, len, 1.0f, doc), expected[3 - len]) << len;
}

TEST(Combinators, FillPutsAsManyAsFitOnEachLine) {
  // Ten copies of a four-character word. One copy of the vector is used plain and is compared with
  // the annotated version further down.
  std::vector<D> words(10, t("aaaa"));
  // At length 20 a line holds four words: 4·4 + 3 spaces = 19 columns. A fifth word would need 24.
  EXPECT_EQ(renderWith(Mode::PageMode, 20, 1.0f, fsep(words)),
            "aaaa aaaa aaaa aaaa\naaaa aaaa aaaa aaaa\naaaa aaaa");
  // fcat adds no spaces. Three words of width 3 take 9 columns, and a fourth would reach 12 > 10,
  // so the last two words go on the second line.
  EXPECT_EQ(renderWith(Mode::PageMode, 10, 1.0f, fcat(std::vector<D>(5, t("aaa")))), "aaaaaaaaa\naaaaaa");
  // Filling continues at the column of the first element.
  EXPECT_EQ(renderWith(Mode::PageMode, 12, 1.0f, t("x:") & fsep(std::vector<D>(4, t("ab")))),
            "x: ab ab ab\n   ab");
  // Annotations take no columns: the same breaks with and without them.
  std::vector<D> annotated;
  // Each word gets a different annotation, 0 to 9. The fsep built from these must still break
  // exactly where the plain one does.
  for (int i = 0; i < 10; ++i) annotated.push_back(annotate(i, t("aaaa")));
  EXPECT_EQ(renderWith(Mode::PageMode, 20, 1.0f, fsep(annotated)), renderWith(Mode::PageMode, 20, 1.0f, fsep(words)));
  // "zzz" counts as width 0, so "abcd zzz" takes 4 + 1 + 0 = 5 columns and fits. Adding " x" would
  // reach 7, so x wraps.
  EXPECT_EQ(renderWith(Mode::PageMode, 5, 1.0f, fsep<int>({t("abcd"), zeroWidthText<int>("zzz"), t("x")})),
            "abcd zzz\nx");
}

TEST(Combinators, PunctuateAndIsEmpty) {
  // An empty input list gives an empty result rather than a lone separator.
  EXPECT_TRUE(punctuate(comma<int>(), {}).empty());
  auto one = punctuate(comma<int>(), {t("a")});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(render(one[0]), "a");
  auto three = punctuate(comma<int>(), {t("a"), t("b"), t("c")});
  ASSERT_EQ(three.size(), 3u);
  // The comma is attached to every element except the last, so the three renderings concatenate to
  // "a,b,c".
  EXPECT_EQ(render(three[0]) + render(three[1]) + render(three[2]), "a,b,c");

  EXPECT_TRUE(isEmpty(empty<int>()));
  EXPECT_TRUE(isEmpty(nest(4, empty<int>())));
  EXPECT_TRUE(isEmpty(empty<int>() + empty<int>()));
  // An empty text is not empty: it still occupies a line, as the vcat row in the rendering table
  // shows.
  EXPECT_FALSE(isEmpty(t("")));
}

TEST(Combinators, ListsAreEvaluatedOnlyAsFarAsNeeded) {
  int forced = 0;
  // D::delay defers the lambda. forced counts how many times the deferred document is actually
  // built.
  D counted = D::delay([&] {
    ++forced;
    return t("z");
  });
  // Building the hcat must not build counted.
  D doc = hcat<int>({empty<int>(), t("a"), counted});
  EXPECT_EQ(forced, 0);
  // isEmpty can answer from the non-empty "a" without reaching the deferred last element.
  EXPECT_FALSE(isEmpty(doc));
  EXPECT_EQ(forced, 0);
  EXPECT_EQ(render(doc), "az");
  // Rendering needs the last element, and it is built exactly once.
  EXPECT_EQ(forced, 1);
}

TEST(Combinators, InvariantBreachesStopWithTheirMessages) {
  // These Beside and Above nodes are built by hand. The detail functions expect such composition
  // nodes to have been reduced away already, so they stop with an error.
  D beside(Beside<int>{t("a"), false, t("b")});
  D aboveNode(Above<int>{t("a"), false, t("b")});
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { detail::aboveNest(beside, false, 0, t("x")); }, "aboveNest Beside"},
      {[&] { detail::aboveNest(aboveNode, false, 0, t("x")); }, "aboveNest Above"},
      {[&] { detail::oneLiner(beside); }, "oneLiner Beside"},
      {[&] { detail::oneLiner(aboveNode); }, "oneLiner Above"},
      {[&] { detail::sepOrFill1(false, true, beside, 0, DocList<int>()); }, "sep1 Beside"},
      {[&] { detail::sepOrFill1(false, true, aboveNode, 0, DocList<int>()); }, "sep1 Above"},
      {[&] { detail::sepOrFill1(true, true, beside, 0, DocList<int>()); }, "fill1 Beside"},
      {[&] { detail::sepOrFill1(true, true, aboveNode, 0, DocList<int>()); }, "fill1 Above"},
  };
  // failureOf returns the thrown message, which names the function (sep1 or fill1 for the two
  // modes of sepOrFill1) and the node kind met.
  for (const auto& [f, message] : cases) EXPECT_EQ(failureOf(f), message);
}
