// Plain documents: every combinator gives the text of its annotated counterpart.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "doc_fixtures.hpp"
#include "pretty/pretty.hpp"

namespace {

namespace a = pretty::annotated;
using P = pretty::Doc;
using A = a::Doc<int>;

// The combinators under one name per document kind, so that one table builds each
// case both ways. Annotated texts carry annotations, which render to nothing.
struct PlainKit {
  using D = P;
  // Each plain combinator maps straight onto its pretty namesake, so a case built from this kit
  // renders exactly what the library gives for plain documents.
  static D t(const std::string& s) { return pretty::text(s); }
  static D pt(const std::string& s) { return pretty::ptext(s); }
  // sizedText declares a width of its own for the string; the test case follows it with more text,
  // so that declared width, not the two letters, decides where the next piece starts.
  static D sized(std::int64_t n, const std::string& s) { return pretty::sizedText(n, s); }
  static D zero(const std::string& s) { return pretty::zeroWidthText(s); }
  static D chr(char32_t c) { return pretty::char_(c); }
  static D num(long long n) { return pretty::int_(n); }
  static D big(long long n) { return pretty::integer(karnix::Integer(n)); }
  static D flt(float x) { return pretty::float_(x); }
  static D dbl(double x) { return pretty::double_(x); }
  static D rat(long n, long d) { return pretty::rational(karnix::Rational(karnix::Integer(n), karnix::Integer(d))); }
  static D none() { return pretty::empty(); }
  static std::vector<D> punctuation() {
    using namespace pretty;
    return {semi(), comma(), colon(), space(), equals(), lparen(), rparen(), lbrack(), rbrack(), lbrace(), rbrace()};
  }
  static std::vector<D> wrapped(const D& d) {
    using namespace pretty;
    return {parens(d),           brackets(d),           braces(d),           quotes(d),           doubleQuotes(d),
            maybeParens(true, d), maybeBrackets(false, d), maybeBraces(true, d), maybeQuotes(true, d),
            maybeDoubleQuotes(true, d)};
  }
  // Both alternatives are reduced before first chooses between them, so the caller may pass
  // unreduced documents such as p | q.
  static D first(const D& p, const D& q) { return pretty::first(pretty::reduceDoc(p), pretty::reduceDoc(q)); }
  static D hcat(const std::vector<D>& ds) { return pretty::hcat(ds); }
  static D hsep(const std::vector<D>& ds) { return pretty::hsep(ds); }
  static D vcat(const std::vector<D>& ds) { return pretty::vcat(ds); }
  static D sep(const std::vector<D>& ds) { return pretty::sep(ds); }
  static D cat(const std::vector<D>& ds) { return pretty::cat(ds); }
  static D fsep(const std::vector<D>& ds) { return pretty::fsep(ds); }
  static D fcat(const std::vector<D>& ds) { return pretty::fcat(ds); }
  static D nest(std::int64_t k, const D& d) { return pretty::nest(k, d); }
  static D hang(const D& x, std::int64_t n, const D& y) { return pretty::hang(x, n, y); }
  static std::vector<D> punctuate(const D& p, const std::vector<D>& ds) { return pretty::punctuate(p, ds); }
  static D stimes(long long n, const D& d) { return pretty::stimes(n, d); }
  static D mconcat(const std::vector<D>& ds) { return pretty::mconcat(ds); }
  static D sconcat(const D& d, const std::vector<D>& ds) { return pretty::sconcat(d, ds); }
  static D comma() { return pretty::comma(); }
  // The ribbon ratio is fixed at 1.5 in both kits, so the two sides of each comparison differ only
  // in the kind of document, never in style.
  static std::string renderIn(pretty::Mode m, std::int64_t width, const D& d) {
    return pretty::renderStyle(pretty::Style{m, width, 1.5f}, d);
  }
};

struct AnnotatedKit {
  using D = A;
  // Only t, pt and chr carry annotations, numbered 1 to 3. The other leaves stay bare, so cases
  // mix annotated and unannotated pieces, and the annotations themselves must add no characters to
  // the rendering.
  static D t(const std::string& s) { return a::annotate(1, a::text<int>(s)); }
  static D pt(const std::string& s) { return a::annotate(2, a::ptext<int>(s)); }
  static D sized(std::int64_t n, const std::string& s) { return a::sizedText<int>(n, s); }
  static D zero(const std::string& s) { return a::zeroWidthText<int>(s); }
  static D chr(char32_t c) { return a::annotate(3, a::char_<int>(c)); }
  static D num(long long n) { return a::int_<int>(n); }
  static D big(long long n) { return a::integer<int>(karnix::Integer(n)); }
  static D flt(float x) { return a::float_<int>(x); }
  static D dbl(double x) { return a::double_<int>(x); }
  static D rat(long n, long d) { return a::rational<int>(karnix::Rational(karnix::Integer(n), karnix::Integer(d))); }
  static D none() { return a::empty<int>(); }
  static std::vector<D> punctuation() {
    return {a::semi<int>(),   a::comma<int>(),  a::colon<int>(),  a::space<int>(),
            a::equals<int>(), a::lparen<int>(), a::rparen<int>(), a::lbrack<int>(),
            a::rbrack<int>(), a::lbrace<int>(), a::rbrace<int>()};
  }
  static std::vector<D> wrapped(const D& d) {
    using namespace a;
    return {parens(d),           brackets(d),           braces(d),           quotes(d),           doubleQuotes(d),
            maybeParens(true, d), maybeBrackets(false, d), maybeBraces(true, d), maybeQuotes(true, d),
            maybeDoubleQuotes(true, d)};
  }
  // Mirrors the plain kit: both arguments are reduced before the choice.
  static D first(const D& p, const D& q) { return a::first(a::reduceDoc(p), a::reduceDoc(q)); }
  static D hcat(const std::vector<D>& ds) { return a::hcat(ds); }
  static D hsep(const std::vector<D>& ds) { return a::hsep(ds); }
  static D vcat(const std::vector<D>& ds) { return a::vcat(ds); }
  static D sep(const std::vector<D>& ds) { return a::sep(ds); }
  static D cat(const std::vector<D>& ds) { return a::cat(ds); }
  static D fsep(const std::vector<D>& ds) { return a::fsep(ds); }
  static D fcat(const std::vector<D>& ds) { return a::fcat(ds); }
  static D nest(std::int64_t k, const D& d) { return a::nest(k, d); }
  static D hang(const D& x, std::int64_t n, const D& y) { return a::hang(x, n, y); }
  static std::vector<D> punctuate(const D& p, const std::vector<D>& ds) { return a::punctuate(p, ds); }
  static D stimes(long long n, const D& d) { return a::stimes(n, d); }
  static D mconcat(const std::vector<D>& ds) { return a::mconcat(ds); }
  static D sconcat(const D& d, const std::vector<D>& ds) { return a::sconcat(d, ds); }
  static D comma() { return a::comma<int>(); }
  // Rendering the annotated form must give the same string as the plain one for the same mode and
  // width.
  static std::string renderIn(pretty::Mode m, std::int64_t width, const D& d) {
    return a::renderStyle(a::Style{m, width, 1.5f}, d);
  }
};

// Every combinator, each case a small document that exercises it.
template <class K>
std::vector<typename K::D> cases() {
  using D = typename K::D;
  // Six words of different lengths, long enough that sep, fsep and their siblings must break at
  // the narrow widths below.
  std::vector<D> words;
  for (const char* w : {"alpha", "beta", "gamma", "delta", "epsilon", "zeta"}) words.push_back(K::t(w));
  // Empty documents are placed between and after the texts to check how the list combinators treat
  // empty members, identically in both kinds.
  std::vector<D> withEmpty = {K::t("x"), K::none(), K::t("yy"), K::none()};
  // Both kits build this list from the one template in the same order, so position i holds the
  // same case in each; the test pairs the two lists by index.
  std::vector<D> out = {
      K::t("text"), K::pt("ptext"), K::sized(10, "ab") + K::t("after"), K::zero("zw") + K::t("after"),
      K::chr(U'é'), K::num(-12), K::big(123456789012345), K::flt(0.1f), K::dbl(-2.5e-9), K::rat(-3, 6),
      K::none(), K::t("a") + K::t("b"), K::t("a") & K::t("b"), K::t("ab") | K::nest(5, K::t("c")),
      K::t("ab") ^ K::nest(5, K::t("c")), K::first(K::t("p") | K::t("q"), K::t("r")), K::hcat(withEmpty),
      K::hsep(withEmpty), K::vcat(withEmpty), K::sep(words), K::cat(words), K::fsep(words), K::fcat(words),
      K::nest(3, K::vcat(words)), K::hang(K::t("head"), 2, K::sep(words)), K::hcat(K::punctuate(K::comma(), words)),
      K::stimes(3, K::t("ab")), K::mconcat(withEmpty), K::sconcat(K::t("s"), words)};
  // Appended after the fixed cases in the same order in both kits, so the indices still line up.
  for (const D& d : K::punctuation()) out.push_back(d);
  for (const D& d : K::wrapped(K::sep(words))) out.push_back(d);
  // Each bracketing is also tried around an empty document, and maybeBrackets(false, d) leaves its
  // argument unwrapped.
  for (const D& d : K::wrapped(K::none())) out.push_back(d);
  return out;
}

}  // namespace

TEST(PlainDoc, EveryCombinatorRendersAsItsAnnotatedCounterpart) {
  const std::vector<P> plain = cases<PlainKit>();
  const std::vector<A> annotated = cases<AnnotatedKit>();
  // Pairing by index is meaningless if the lengths differ, so a mismatch stops the test here
  // rather than reading past one list.
  ASSERT_EQ(plain.size(), annotated.size());
  for (pretty::Mode mode : {pretty::Mode::PageMode, pretty::Mode::ZigZagMode, pretty::Mode::LeftMode,
                            pretty::Mode::OneLineMode}) {
    // At width 8, words such as epsilon and the longer cases no longer fit beside each other, so
    // the vertical layouts are compared as well as the flat ones.
    for (std::int64_t width : {100, 20, 8}) {
      for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(PlainKit::renderIn(mode, width, plain[i]), AnnotatedKit::renderIn(mode, width, annotated[i]))
            << "case " << i << " in " << show(mode) << " at " << width;
      }
    }
  }
  // Guards against both kits rendering every case to the same wrong text, e.g. empty strings,
  // which the comparison above would accept.
  EXPECT_EQ(pretty::render(plain[0]), "text");  // the table is not vacuous
}

TEST(PlainDoc, MonoidDisplayEqualityAndRenderers) {
  using namespace pretty;
  EXPECT_EQ(render(text("a") + empty()), "a");
  EXPECT_EQ(render(empty()), "");
  EXPECT_EQ(render(stimes(3, text("ab"))), "ababab");
  // stimes needs a multiplier of at least 1; both zero and a negative count end with the same
  // message.
  for (long long n : {0LL, -1LL})
    EXPECT_EQ(pretty_test::failureOf([&] { stimes(n, text("x")); }), "stimes: positive multiplier expected");
  EXPECT_TRUE(isEmpty(mconcat({})));
  EXPECT_EQ(render(mconcat({empty(), text("x"), empty()})), "x");
  EXPECT_TRUE(isEmpty(mconcat({empty(), empty()})));
  // Nesting empty stays empty, while text("") is a real, zero-length piece and so is not empty.
  EXPECT_TRUE(isEmpty(nest(4, empty())));
  EXPECT_FALSE(isEmpty(text("")));

  // A string literal converts to a document. Equality compares renderings: "l" + "it" renders as
  // lit and is equal, while a trailing space makes them differ.
  Doc literal = "lit";
  EXPECT_EQ(literal, text("l") + text("it"));  // equal when the renderings are
  EXPECT_FALSE(literal == text("lit "));
  EXPECT_EQ(showsPrec(11, text("a") | text("b"), "!"), "a\nb!");
  EXPECT_EQ(showList({text("a"), text("b") | text("c")}), "[a,b\nc]");
  // txtPrinter puts the piece's text in front of the rest it is given.
  EXPECT_EQ(txtPrinter(Chr{U'x'}, "yz"), "xyz");
  EXPECT_EQ(txtPrinter(PStr{"ab"}, "c"), "abc");
  // The general fold sees text pieces only: the indentation, then the text.
  std::vector<std::string> seen = fullRender(
      Mode::PageMode, 100, 1.5f,
      [](const TextDetails& t, std::vector<std::string> rest) {
        // The fold runs from the last piece to the first, so inserting at the front leaves the
        // list in document order. The nest of 2 appears as a Str of two spaces before the PStr
        // itself.
        rest.insert(rest.begin(), show(t));
        return rest;
      },
      std::vector<std::string>{"end"}, nest(2, ptext("p")));
  EXPECT_EQ(seen, (std::vector<std::string>{"Str \"  \"", "PStr \"p\"", "end"}));
  // Fully evaluates the document; the test only needs this to finish without failing.
  fulvane::rnf(sep({text("a"), text("b")}));
}

// Every function that takes a list takes a braced one: of string literals, of documents
// or of both.
TEST(PlainDoc, ListsMayBeBraced) {
  using namespace pretty;
  const Doc x = text("x");
  EXPECT_EQ(render(hsep(punctuate(comma(), {"a", "b"}))), "a, b");
  EXPECT_EQ(render(hsep(punctuate(comma(), {x, x}))), "x, x");
  // Literals and documents may share one braced list; punctuate puts the separator after every
  // element except the last.
  const std::vector<Doc> mixed = punctuate(semi(), {"a", x, "b"});
  EXPECT_EQ(render(hcat(mixed)), "a;x;b");
  // An empty list gives no documents at all, not one empty document.
  EXPECT_TRUE(punctuate(comma(), {}).empty());
  EXPECT_EQ(render(sconcat(x, {"a", "b"})), "xab");
  EXPECT_EQ(render(sconcat("s", {x, "b"})), "sxb");
  // sconcat with no further documents returns its first argument alone.
  EXPECT_EQ(render(sconcat(x, {})), "x");
  EXPECT_EQ(render(mconcat({"a", x})), "ax");
  EXPECT_EQ(showList({"a", x}), "[a,x]");
  // Each group here is short enough to stay on one line at the default style, so & leaves exactly
  // one space between the groups.
  EXPECT_EQ(render(hcat({"a", x}) & hsep({x, "b"}) & sep({"a", "b"}) & cat({x, x}) & fsep({"a", x}) & fcat({x}) &
                   vcat({"v"})),
            "ax x b a b xx a x x v");
}

// Mixed chains of the operators group as C++ groups them (compilers warn about such
// chains, rightly); here + binds tighter than &.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
TEST(PlainDoc, MixedOperatorChainsGroupAsCppGroupsThem) {
  using namespace pretty;
  // b is empty. With the C++ grouping, b + c is just c and a & c gives "a c"; grouped the other
  // way, a & b drops the space beside the empty b, leaving a + c, which is "ac".
  const Doc a = text("a"), b = empty(), c = text("c");
  EXPECT_EQ(render(a & b + c), "a c");   // a & (b + c)
  EXPECT_EQ(render((a & b) + c), "ac");  // the other grouping, asked for explicitly
  EXPECT_EQ(render(a & b + c), render(a & (b + c)));
}
#pragma GCC diagnostic pop
