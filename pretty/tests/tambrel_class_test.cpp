// The printing class: standard types, precedence, levels, lists and the annotated twin.
#include <gtest/gtest.h>

#include <list>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "pretty/annotated.hpp"
#include "pretty/pretty.hpp"

namespace {

using karnix::Integer;
using karnix::Rational;
using Either = std::variant<std::string, std::vector<int>>;

// The same value through both classes: the texts must agree.
template <class T>
std::string both(const T& x) {
  std::string plain = pretty::prettyShow(x);
  EXPECT_EQ(plain, pretty::annotated::prettyShow(x));
  EXPECT_EQ(plain, pretty::render(pretty::pPrint(x)));
  return plain;
}

Rational prec(long n, long d) { return Rational(Integer(n), Integer(d)); }

// A host type printed at the precedence it is given, through pPrintPrec only.
struct Neg {
  int v;
};

}  // namespace

template <>
struct pretty::Pretty<Neg> {
  static Doc pPrintPrec(PrettyLevel, const Precedence& p, const Neg& n) {
    return prettyParen(p > Rational(Integer(6)), text("-" + std::to_string(n.v)));
  }
};
template <>
struct pretty::annotated::Pretty<Neg> {
  template <class A>
  static Doc<A> pPrintPrec(PrettyLevel, const Precedence& p, const Neg& n) {
    return prettyParen(p > Rational(Integer(6)), text<A>("-" + std::to_string(n.v)));
  }
};

TEST(PrettyClass, StandardTypesPrintAsTheirStandardDisplay) {
  EXPECT_EQ(both(42), "42");
  EXPECT_EQ(both(-5L), "-5");
  EXPECT_EQ(both(18446744073709551615ull), "18446744073709551615");
  EXPECT_EQ(both(1.5), "1.5");
  EXPECT_EQ(both(0.1f), "0.1");
  EXPECT_EQ(both(Integer(-7)), "-7");
  EXPECT_EQ(both(prec(-1, 2)), "(-1) % 2");
  EXPECT_EQ(both(U'x'), "x");  // a single character prints bare
  EXPECT_EQ(both(std::string("ab")), "\"ab\"");
  EXPECT_EQ(both(std::string("a\"b\n")), "\"a\\\"b\\n\"");
  EXPECT_EQ(both(std::string()), "\"\"");
  EXPECT_EQ(both(std::vector<char32_t>{U'h', U'i'}), "\"hi\"");  // a list of characters is a string
  EXPECT_EQ(both(true), "True");
  EXPECT_EQ(both(std::vector<bool>{false, true}), "[False, True]");
  EXPECT_EQ(both(std::vector<std::strong_ordering>{std::strong_ordering::less, std::strong_ordering::equal,
                                                   std::strong_ordering::greater}),
            "[LT, EQ, GT]");
  EXPECT_EQ(both(std::monostate{}), "()");
  EXPECT_EQ(both(std::vector<std::monostate>(2)), "[(), ()]");
}

TEST(PrettyClass, ConstructorsListsAndTuples) {
  EXPECT_EQ(both(std::optional<std::optional<int>>(1)), "Just (Just 1)");
  EXPECT_EQ(both(std::optional<int>(-5)), "Just -5");  // numbers ignore the precedence
  EXPECT_EQ(both(std::optional<Neg>(Neg{5})), "Just (-5)");  // a host type that reads it
  EXPECT_EQ(both(std::optional<int>()), "Nothing");
  EXPECT_EQ(both(Either(std::string("ab"))), "Left \"ab\"");
  EXPECT_EQ(both(Either(std::vector<int>{1, 2})), "Right [1, 2]");
  // Equal alternatives: the constructor follows the index the value holds.
  EXPECT_EQ(both(std::variant<int, int>(std::in_place_index<0>, 3)), "Left 3");
  EXPECT_EQ(both(std::variant<int, int>(std::in_place_index<1>, 3)), "Right 3");
  EXPECT_EQ(both(std::optional<std::variant<int, int>>(std::in_place, std::in_place_index<1>, -2)), "Just (Right -2)");
  EXPECT_EQ(both(std::pair<int, char32_t>(1, U'a')), "(1, a)");
  EXPECT_EQ(both(std::tuple<int, bool, std::string>(1, false, "s")), "(1, False, \"s\")");
  EXPECT_EQ(both(std::vector<int>()), "[]");
  EXPECT_EQ(both(std::vector<std::vector<int>>{{1, 2}, {}}), "[[1, 2], []]");
  EXPECT_EQ(both(std::list<std::string>{"ab", "c"}), "[\"ab\", \"c\"]");
  EXPECT_EQ(both(std::vector<std::optional<int>>{1, std::nullopt}), "[Just 1, Nothing]");
}

TEST(PrettyClass, ConstructorParenthesesFollowTheExactPrecedence) {
  const std::optional<int> just1(1);
  struct Case {
    Rational p;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{{prec(10, 1), "Just 1"},
                                         {prec(21, 2), "(Just 1)"},
                                         {prec(11, 1), "(Just 1)"},
                                         {prec(-3, 1), "Just 1"},
                                         {prec(101, 10), "(Just 1)"}}) {
    EXPECT_EQ(pretty::render(pretty::pPrintPrec(pretty::prettyNormal, c.p, just1)), c.expected) << show(c.p);
    EXPECT_EQ(pretty::annotated::render(pretty::annotated::pPrintPrec<int>(pretty::annotated::prettyNormal, c.p, just1)),
              c.expected);
  }
  for (const Rational& p : {prec(0, 1), prec(11, 1)})
    EXPECT_EQ(pretty::render(pretty::pPrintPrec(pretty::prettyNormal, p, std::optional<int>())), "Nothing");
  // A tuple is in one pair of parentheses at every precedence.
  EXPECT_EQ(pretty::render(pretty::pPrintPrec(pretty::prettyNormal, prec(11, 1), std::pair<int, int>(1, 2))), "(1, 2)");
}

// An argument whose document is empty leaves the constructor alone, in parentheses.
struct Blank {};
template <>
struct pretty::Pretty<Blank> {
  static Doc pPrint(const Blank&) { return empty(); }
};

TEST(PrettyClass, EmptyArgumentAndLevels) {
  EXPECT_EQ(pretty::render(pretty::pPrintPrec(pretty::prettyNormal, prec(11, 1), std::optional<Blank>(Blank{}))),
            "(Just)");
  EXPECT_EQ(show(pretty::PrettyLevel{2}), "PrettyLevel 2");
  EXPECT_EQ(showsPrec(11, pretty::PrettyLevel{3}), "(PrettyLevel 3)");
  EXPECT_EQ(show(pretty::PrettyLevel{-1}), "PrettyLevel (-1)");
  EXPECT_EQ(show(pretty::annotated::PrettyLevel{-1}), "PrettyLevel (-1)");
  EXPECT_LT(pretty::PrettyLevel{-1}, pretty::prettyNormal);
  EXPECT_EQ(pretty::prettyNormal, pretty::PrettyLevel{0});
}

TEST(PrettyClass, LongListsFillAtTheDefaultStyle) {
  std::vector<int> xs;
  for (int i = 1; i <= 40; ++i) xs.push_back(i);
  // Items are filled into 67 columns of text beside the indentation: the ribbon of
  // the default style; later lines start below the first item.
  EXPECT_EQ(both(xs),
            "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,\n"
            " 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36,\n"
            " 37, 38, 39, 40]");
}
