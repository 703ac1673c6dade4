// Spans and decorated rendering of annotated documents.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "doc_fixtures.hpp"

using namespace pretty_test;

namespace {
using S = Span<int>;
// A start marker with no end marker after it.
D danglingStart() { return D(TextBeside<int>{AnnotStart{}, t("z")}); }
}  // namespace

// A span is given as start, length and annotation. Starts count characters across line breaks: in
// "x\nyz", "x" and the newline put the start at 2. sizedText's declared width of 10 moves the next
// start to 10, although "ab" has two characters. Under nest 2, the stretch "a\n  b" starts at 2
// and is 5 long.
TEST(Decorated, SpansOfAnnotatedStretches) {
  struct Case {
    D doc;
    std::string text;
    std::vector<S> spans;
  };
  const std::vector<Case> cases = {
      {D(), "", {}},
      {annotate(1, t("abc")), "abc", {{0, 3, 1}}},
      {t("x") | annotate(2, t("yz")), "x\nyz", {{2, 2, 2}}},
      {sizedText<int>(10, "ab") + annotate(3, t("c")), "abc", {{10, 1, 3}}},
      // The enclosing stretch comes first.
      {annotate(1, t("x") + annotate(2, t("yz"))), "xyz", {{0, 3, 1}, {1, 2, 2}}},
      {nest(2, annotate(4, t("a") | t("b"))), "  a\n  b", {{2, 5, 4}}},
      // An end marker without a start is dropped.
      {t("a") + D(TextBeside<int>{AnnotEnd<int>{9}, D()}), "a", {}},
  };
  for (const Case& c : cases) {
    // renderSpans returns the rendered text together with the spans it collected.
    auto [text, spans] = renderSpans(c.doc);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(spans, c.spans) << c.text;
  }
  EXPECT_EQ(show(S{1, 2, 3}), "Span {spanStart = 1, spanLength = 2, spanAnnotation = 3}");
  // danglingStart leaves an AnnotStart with no matching end, so rendering stops with this message.
  EXPECT_EQ(failureOf([] { renderSpans(danglingStart()); }), "renderSpans: stack underflow");
}

TEST(Decorated, StringsAroundStretches) {
  auto open = [](int a) { return "<" + std::to_string(a) + ">"; };
  auto close = [](int a) { return "</" + std::to_string(a) + ">"; };
  // Each annotated stretch is wrapped in the open and close strings built from its annotation. An
  // unannotated text such as "y" is left bare.
  EXPECT_EQ(renderDecorated(open, close, annotate(1, t("x")) + t("y")), "<1>x</1>y");
  // The inner stretch closes before the outer one, so the tags nest.
  EXPECT_EQ(renderDecorated(open, close, annotate(1, t("a") & annotate(2, t("b")))), "<1>a <2>b</2></1>");
  EXPECT_EQ(failureOf([&] { renderDecorated(open, close, t("a") + danglingStart()); }),
            "renderDecorated: stack underflow");
}

TEST(Decorated, CallbacksRunInOutputOrderThenTheFinalAction) {
  std::vector<std::string> log;
  std::function<void(const int&)> start = [&](const int& a) { log.push_back("start " + std::to_string(a)); };
  std::function<void(const int&)> end = [&](const int& a) { log.push_back("end " + std::to_string(a)); };
  std::function<void(const std::string&)> output = [&](const std::string& s) { log.push_back("out " + s); };
  std::function<int()> final = [&] {
    log.push_back("final");
    return 7;
  };
  EXPECT_EQ(renderDecoratedM(start, end, output, final, annotate(1, t("x"))), 7);
  // The callbacks arrive in output order. An empty output comes first, then the start, text and
  // end of the annotated stretch. The final action runs last, and its value, 7, is the result.
  EXPECT_EQ(log, (std::vector<std::string>{"out ", "start 1", "out x", "end 1", "final"}));
  // A dangling start stops the run where it is reached, after what precedes it.
  log.clear();
  EXPECT_EQ(failureOf([&] { renderDecoratedM(start, end, output, final, t("a") + danglingStart()); }),
            "renderDecorated: stack underflow");
  // Only the outputs before the dangling start are logged. No start callback runs, and the final
  // action is never reached.
  EXPECT_EQ(log, (std::vector<std::string>{"out ", "out a"}));
}
