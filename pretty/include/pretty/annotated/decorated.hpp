#pragma once
// Renderers that make annotations visible: the spans of the annotated stretches, and
// the text with the caller's strings or actions around every stretch.
//
// A stretch's annotation is carried by its end marker, and a start marker closes the
// nearest unclosed end marker after it. The pieces are therefore matched from the end
// of the output towards its start; the caller's actions still run front to back.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pretty/annotated/doc.hpp"
#include "pretty/annotated/render.hpp"

#pragma GCC visibility push(default)
namespace pretty::annotated {

namespace detail {

[[noreturn]] void stackUnderflow(const char* message);

// The pieces of a document laid out with the default style's values.
template <class A>
std::vector<AnnotDetails<A>> defaultPieces(const Doc<A>& doc) {
  std::vector<AnnotDetails<A>> pieces;
  renderPieces(style.mode, style.lineLength, style.ribbonsPerLine, doc,
               [&](const AnnotDetails<A>& p) { pieces.push_back(p); });
  return pieces;
}

// For every start marker, the index of the end marker it closes; nothing for a start
// marker with no unclosed end marker after it.
template <class A>
std::vector<std::optional<std::size_t>> matchStarts(const std::vector<AnnotDetails<A>>& pieces) {
  std::vector<std::optional<std::size_t>> closes(pieces.size());
  std::vector<std::size_t> pending;  // end markers, the nearest last
  for (std::size_t i = pieces.size(); i-- > 0;) {
    if (std::holds_alternative<AnnotEnd<A>>(pieces[i])) {
      pending.push_back(i);
    } else if (std::holds_alternative<AnnotStart>(pieces[i]) && !pending.empty()) {
      closes[i] = pending.back();
      pending.pop_back();
    }
  }
  return closes;
}

template <class A>
const A& annotationAt(const std::vector<AnnotDetails<A>>& pieces, std::size_t i) {
  return std::get<AnnotEnd<A>>(pieces[i]).annotation;
}

}  // namespace detail

// The rendered text and one span per annotated stretch, in the order their start
// markers occur; an enclosing stretch comes before those inside it. Offsets and
// lengths are sums of stored widths.
template <class A>
std::pair<std::string, std::vector<Span<A>>> renderSpans(const Doc<A>& doc) {
  const std::vector<AnnotDetails<A>> pieces = detail::defaultPieces(doc);
  // Offsets measured from the end of the output, as the pieces are met from there.
  std::vector<std::int64_t> after(pieces.size() + 1, 0);
  for (std::size_t i = pieces.size(); i-- > 0;) after[i] = detail::addSat(after[i + 1], annotSize(pieces[i]));
  const std::int64_t total = after[0];
  std::vector<std::optional<std::size_t>> closes = detail::matchStarts(pieces);
  std::string text;
  std::vector<Span<A>> spans;
  for (std::size_t i = pieces.size(); i-- > 0;) {
    if (std::holds_alternative<AnnotStart>(pieces[i]) && !closes[i])
      detail::stackUnderflow("renderSpans: stack underflow");
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (const NoAnnot* t = std::get_if<NoAnnot>(&pieces[i])) {
      appendText(text, t->text);
    } else if (std::holds_alternative<AnnotStart>(pieces[i])) {
      const std::size_t end = *closes[i];
      spans.push_back(Span<A>{detail::subSat(total, after[i]), detail::subSat(after[i], after[end]),
                              detail::annotationAt(pieces, end)});
    }
  }
  return {std::move(text), std::move(spans)};
}

// The rendered text with start(a) before and end(a) after every stretch annotated a.
template <class A, class Start, class End>
std::string renderDecorated(Start&& start, End&& end, const Doc<A>& doc) {
  const std::vector<AnnotDetails<A>> pieces = detail::defaultPieces(doc);
  std::vector<std::optional<std::size_t>> closes = detail::matchStarts(pieces);
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (std::holds_alternative<AnnotStart>(pieces[i]) && !closes[i])
      detail::stackUnderflow("renderDecorated: stack underflow");
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (const NoAnnot* t = std::get_if<NoAnnot>(&pieces[i]))
      appendText(out, t->text);
    else if (std::holds_alternative<AnnotStart>(pieces[i]))
      out += start(detail::annotationAt(pieces, *closes[i]));
    else
      out += end(std::get<AnnotEnd<A>>(pieces[i]).annotation);
  }
  return out;
}

// The caller's effect as callbacks: the output, start and end actions in output
// order, then the final action, whose result is returned. A start marker without an
// end marker after it stops the run when it is reached, after the actions before it.
template <class A, class R>
R renderDecoratedM(const std::function<void(const A&)>& start, const std::function<void(const A&)>& end,
                   const std::function<void(const std::string&)>& output, const std::function<R()>& final,
                   const Doc<A>& doc) {
  const std::vector<AnnotDetails<A>> pieces = detail::defaultPieces(doc);
  std::vector<std::optional<std::size_t>> closes = detail::matchStarts(pieces);
  std::string text;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (const NoAnnot* t = std::get_if<NoAnnot>(&pieces[i])) {
      text.clear();
      appendText(text, t->text);
      output(text);
    } else if (std::holds_alternative<AnnotStart>(pieces[i])) {
      if (!closes[i]) detail::stackUnderflow("renderDecorated: stack underflow");
      start(detail::annotationAt(pieces, *closes[i]));
    } else {
      end(std::get<AnnotEnd<A>>(pieces[i]).annotation);
    }
  }
  return final();
}

}  // namespace pretty::annotated
#pragma GCC visibility pop
