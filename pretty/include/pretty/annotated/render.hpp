#pragma once
// Layout search and rendering.
//
// Compositions are walked as they are, without reducing them, and the choices met
// among them settled on the way (fixed_layout.hpp). From a choice that walk cannot
// settle on, `best` resolves every Union greedily, line by line: the first
// alternative is kept when its first line fits, and the layout it measured (a
// memoised Doc) is the very one that is displayed. The chosen layout is walked front
// to back in a loop.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "pretty/annotated/combinators.hpp"
#include "pretty/annotated/doc.hpp"
#include "pretty/annotated/fixed_layout.hpp"

#pragma GCC visibility push(default)
namespace pretty::annotated {

namespace detail {

// The most text one line may carry beside its indentation: L / R in single precision,
// rounded half to even; a quotient outside the 64-bit range is clamped (NaN gives 0).
Int ribbonWidth(Int lineLength, float ribbonsPerLine);

template <class A>
bool fits(Int n, const Doc<A>& start) {
  const Doc<A>* p = &start;
  for (;;) {
    if (n < 0) return false;
    const DocNode<A>& node = p->node();
    switch (kindOf(node)) {
      case DocKind::Empty:
      case DocKind::NilAbove:
        return true;
      case DocKind::TextBeside: {
        const auto& t = std::get<TextBeside<A>>(node);
        n = subSat(n, annotSize(t.details));
        p = &t.doc;
        continue;
      }
      case DocKind::NoDoc:
        return false;
      case DocKind::Nest:
        invariant("fits Nest");
      case DocKind::Union:
        invariant("fits Union");
      case DocKind::Beside:
        invariant("fits Beside");
      default:
        invariant("fits Above");
    }
  }
}

// The layout search of one rendering: the search width and the ribbon stay fixed.
// `get` starts a line with w columns available; `get1` goes on along a line that
// already holds sl columns of text. Both rebuild the document with every Union
// replaced by the alternative chosen, the rest computed when it is needed.
template <class A>
struct Best {
  Int ribbon;

  Step<A> get(Int w, const Doc<A>& p) const { return walk(w, 0, true, p); }
  Step<A> get1(Int w, Int sl, const Doc<A>& p) const { return walk(w, sl, false, p); }

  // The walk holds the node it starts from, and through it every node it passes.
  Step<A> walk(Int w, Int sl, bool lineStart, const Doc<A>& start) const {
    const Doc<A>* p = &start;
    for (;;) {
      const DocNode<A>& n = p->node();
      switch (kindOf(n)) {
        case DocKind::Empty:
        case DocKind::NoDoc:
          return same(*p);
        case DocKind::NilAbove:  // the next line is measured from the current column
          return NilAbove<A>{later(subSat(w, sl), 0, true, std::get<NilAbove<A>>(n).doc)};
        case DocKind::TextBeside: {
          const auto& t = std::get<TextBeside<A>>(n);
          return TextBeside<A>{t.details, later(w, addSat(sl, annotSize(t.details)), false, t.doc)};
        }
        case DocKind::Nest: {
          const auto& k = std::get<Nest<A>>(n);
          if (lineStart) return Nest<A>{k.amount, later(subSat(w, k.amount), 0, true, k.doc)};
          p = &k.doc;  // nesting inside a line is dropped
          continue;
        }
        case DocKind::Union: {
          // The first alternative is kept when its first line fits, and the value
          // measured is the value returned.
          const auto& u = std::get<Union<A>>(n);
          Doc<A> first = later(w, sl, lineStart, u.first);
          if (fits(subSat(std::min(w, ribbon), sl), first)) return same(std::move(first));
          p = &u.second;
          continue;
        }
        case DocKind::Beside:
          invariant(lineStart ? "best get Beside" : "best get1 Beside");
        default:
          invariant(lineStart ? "best get Above" : "best get1 Above");
      }
    }
  }

  Doc<A> later(Int w, Int sl, bool lineStart, const Doc<A>& p) const {
    return Doc<A>::delay([self = *this, w, sl, lineStart, p] { return self.walk(w, sl, lineStart, p); });
  }
};

// The two pieces a page display puts out most, made once: a line end, and the
// indentation of a line at column 0.
template <class A>
[[gnu::always_inline]] inline const AnnotDetails<A>& newlinePiece() {
  static const AnnotDetails<A> piece = NoAnnot{Chr{U'\n'}, 1};
  return piece;
}
template <class A>
const AnnotDetails<A>& noIndentation() {
  static const AnnotDetails<A> piece = NoAnnot{Str{}, 0};
  return piece;
}

template <class A>
AnnotDetails<A> runPiece(char c, Int n) {
  return NoAnnot{Str{n > 0 ? std::string(static_cast<std::size_t>(n), c) : std::string()}, n};
}

// The display of a layout in page or zig-zag mode: k is the current column (at the
// start of a line, its indentation). It receives the line ends, text pieces and
// nesting of the layout in order, and keeps what the layout search measures from:
// the width w still available to the line and the text sl already on it.
template <class A, class Emit>
struct PageDisplay {
  bool zigzag;
  Int gap;
  Int shift;
  Emit& emit;
  Int w;
  Int k = 0;
  Int sl = 0;
  bool atLineStart = true;
  Int ribbon = INT64_MAX;

  bool stopped() const { return false; }
  bool noLayout() { return false; }  // the general renderer reports it

  void newline() {
    emit(newlinePiece<A>());
    atLineStart = true;  // after text, the next line starts at the current column
    w = subSat(w, sl);   // and is measured from there
    sl = 0;
  }
  void nest(Int n) {
    if (!atLineStart) return;  // nesting inside a line is ignored
    k = addSat(k, n);
    w = subSat(w, n);
  }
  void text(const AnnotDetails<A>& s) {
    if (atLineStart) [[unlikely]]
      startLine();
    emit(s);
    const Int width = annotSize(s);
    k = addSat(k, width);
    sl = addSat(sl, width);
  }

 private:
  // The indentation of a line, before its first piece (in zig-zag mode, a line of
  // slashes first when it would run off either side).
  [[gnu::noinline]] void startLine() {
    if (zigzag && k >= gap) {
      emit(newlinePiece<A>());
      emit(runPiece<A>('/', shift));
      emit(newlinePiece<A>());
      k = subSat(k, shift);
    } else if (zigzag && k < 0) {
      emit(newlinePiece<A>());
      emit(runPiece<A>('\\', shift));
      emit(newlinePiece<A>());
      k = addSat(k, shift);
    }
    if (k == 0) {
      emit(noIndentation<A>());
    } else {
      const AnnotDetails<A> indentation = NoAnnot{Str{indent(k)}, k};
      emit(indentation);
    }
    atLineStart = false;
  }
};

// The display of left and one-line modes: no indentation, a separator between lines.
template <class A, class Emit>
struct EasyDisplay {
  AnnotDetails<A> separator;
  Emit& emit;
  bool leftMode = false;

  bool stopped() const { return false; }
  bool noLayout() { return false; }

  void newline() { emit(separator); }
  void nest(Int) {}
  void text(const AnnotDetails<A>& s) { emit(s); }
};

// A choice met while walking a document's compositions: the first alternative when
// its first line fits from where the display stands, as the layout search decides.
template <class A, class Emit, class Stack, class First>
Choice choose(PageDisplay<A, Emit>& out, const FixedWalk<A, Stack>& walk, const First& first) {
  const Int budget = subSat(std::min(out.w, out.ribbon), out.sl);
  if (budget < 0) return Choice::Second;  // nothing fits, and nothing is looked at
  FirstLineMeasure<A> m{budget, out.atLineStart};
  return walk.measure(first, m);
}

// Left mode takes the first alternative when it has a layout; one-line mode the second.
template <class A, class Emit, class Stack, class First>
Choice choose(EasyDisplay<A, Emit>& out, const FixedWalk<A, Stack>& walk, const First& first) {
  if (!out.leftMode) return Choice::Second;
  FirstLineMeasure<A> m{0, false, true};
  return walk.measure(first, m);
}

// Before a plain element of a fill, page mode joins it while the line's budget lasts;
// left mode joins it when a choice follows, one-line mode never.
template <class A, class Emit>
PlainFill plainFill(const PageDisplay<A, Emit>& out) {
  return {PlainFill::Kind::Budget, subSat(std::min(out.w, out.ribbon), out.sl)};
}
template <class A, class Emit>
PlainFill plainFill(const EasyDisplay<A, Emit>& out) {
  return {out.leftMode ? PlainFill::Kind::JoinWhileChoices : PlainFill::Kind::NeverJoin};
}

// Emits a layout in page or zig-zag mode from where `out` stands.
//
// Given a search, d is the reduced document and the search runs as the walk goes:
// up to the first union the layout search would only copy the nodes it passes, so
// they are displayed as they are; at a union the search measures the first
// alternative as a memoised layout, and the walk goes on through the alternative
// chosen (that very layout when it fits). Without a search, d is a chosen layout.
template <class A, class Emit>
void display(PageDisplay<A, Emit>& out, const Best<A>* search, Doc<A> d) {
  for (;;) {
    const DocNode<A>& n = d.node();
    const bool atLineStart = out.atLineStart;
    if (search) {
      switch (kindOf(n)) {
        case DocKind::Union: {
          const auto& u = std::get<Union<A>>(n);
          Doc<A> first = search->later(out.w, out.sl, atLineStart, u.first);
          if (fits(subSat(std::min(out.w, search->ribbon), out.sl), first)) {
            d = std::move(first);
            search = nullptr;
          } else {
            d = u.second;
          }
          continue;
        }
        case DocKind::Beside:
          invariant(atLineStart ? "best get Beside" : "best get1 Beside");
        case DocKind::Above:
          invariant(atLineStart ? "best get Above" : "best get1 Above");
        default:
          break;
      }
    }
    // `lay` at the start of a line, `lay2` further along it.
    switch (kindOf(n)) {
      case DocKind::Empty:
        return;
      case DocKind::NilAbove:
        out.newline();
        d = std::get<NilAbove<A>>(n).doc;
        continue;
      case DocKind::TextBeside:
        out.text(std::get<TextBeside<A>>(n).details);
        d = std::get<TextBeside<A>>(n).doc;
        continue;
      case DocKind::Nest:
        out.nest(std::get<Nest<A>>(n).amount);
        d = std::get<Nest<A>>(n).doc;
        continue;
      case DocKind::Union:
        invariant(atLineStart ? "display lay Union" : "display lay2 Union");
      case DocKind::NoDoc:
        invariant(atLineStart ? "display lay NoDoc" : "display lay2 NoDoc");
      case DocKind::Beside:
        invariant(atLineStart ? "display lay Beside" : "display lay2 Beside");
      default:
        invariant(atLineStart ? "display lay Above" : "display lay2 Above");
    }
  }
}

template <class A, class Emit>
void display(Mode mode, Int gap, Int shift, const Best<A>* search, Int width, Doc<A> d, Emit& emit) {
  PageDisplay<A, Emit> out{mode == Mode::ZigZagMode, gap, shift, emit, width};
  display(out, search, std::move(d));
}

template <class A, class Emit>
void display(Mode mode, Int gap, Int shift, Doc<A> chosen, Emit& emit) {
  display<A>(mode, gap, shift, nullptr, 0, std::move(chosen), emit);
}

template <class A>
bool nonEmptySet(Doc<A> p) {
  for (;;) {
    const DocNode<A>& n = p.node();
    switch (kindOf(n)) {
      case DocKind::NoDoc:
        return false;
      case DocKind::Empty:
      case DocKind::NilAbove:
      case DocKind::Union:
        return true;
      case DocKind::TextBeside:
        p = std::get<TextBeside<A>>(n).doc;
        continue;
      case DocKind::Nest:
        p = std::get<Nest<A>>(n).doc;
        continue;
      case DocKind::Beside:
        invariant("nonEmptySet Beside");
      default:
        invariant("nonEmptySet Above");
    }
  }
}

// Left and one-line modes: no search, no indentation; `leftMode` picks the chooser.
template <class A, class Emit>
void easyDisplay(bool leftMode, Doc<A> d, Emit& emit) {
  EasyDisplay<A, Emit> out{leftMode ? newlinePiece<A>() : spaceText<A>(), emit};
  for (;;) {
    const DocNode<A>& n = d.node();
    switch (kindOf(n)) {
      case DocKind::Empty:
        return;
      case DocKind::NilAbove:
        out.newline();
        d = std::get<NilAbove<A>>(n).doc;
        continue;
      case DocKind::TextBeside:
        out.text(std::get<TextBeside<A>>(n).details);
        d = std::get<TextBeside<A>>(n).doc;
        continue;
      case DocKind::Nest:
        d = std::get<Nest<A>>(n).doc;
        continue;
      case DocKind::Union: {
        const auto& u = std::get<Union<A>>(n);
        d = leftMode && nonEmptySet(u.first) ? u.first : u.second;
        continue;
      }
      case DocKind::NoDoc:
        invariant("easyDisplay: NoDoc");
      case DocKind::Beside:
        invariant("easyDisplay Beside");
      default:
        invariant("easyDisplay Above");
    }
  }
}

}  // namespace detail

namespace detail {

// Renders a document: compositions are walked as they are, and from the first node
// that walk leaves to the search, the rest is reduced and laid out by the search.
template <class A, class Visit>
void renderDoc(Mode mode, std::int64_t lineLength, float ribbonsPerLine, Doc<A> doc, Visit& visit) {
  if (mode == Mode::LeftMode || mode == Mode::OneLineMode) {
    EasyDisplay<A, Visit> out{mode == Mode::LeftMode ? newlinePiece<A>() : spaceText<A>(), visit,
                              mode == Mode::LeftMode};
    if (std::optional<Doc<A>> rest = walkFixedLayout(std::move(doc), out))
      easyDisplay(mode == Mode::LeftMode, std::move(*rest), visit);
    return;
  }
  const std::int64_t ribbon = ribbonWidth(lineLength, ribbonsPerLine);
  const std::int64_t width = mode == Mode::PageMode ? lineLength : INT64_MAX;
  const std::int64_t gap = subSat(lineLength, ribbon);
  PageDisplay<A, Visit> out{mode == Mode::ZigZagMode, gap, gap / 2, visit, width};
  out.ribbon = ribbon;
  if (std::optional<Doc<A>> rest = walkFixedLayout(std::move(doc), out)) {
    const Best<A> search{ribbon};
    // The walk holds only what it has not passed yet, so the layout is freed as it goes.
    display(out, &search, std::move(*rest));
  }
}

// The same output from reduction, the layout search and the display alone.
template <class A, class Visit>
void renderReduced(Mode mode, std::int64_t lineLength, float ribbonsPerLine, Doc<A> doc, Visit& visit) {
  Doc<A> reduced = reduceDoc(doc);
  doc = Doc<A>();
  if (mode == Mode::LeftMode || mode == Mode::OneLineMode) {
    easyDisplay(mode == Mode::LeftMode, std::move(reduced), visit);
    return;
  }
  const std::int64_t ribbon = ribbonWidth(lineLength, ribbonsPerLine);
  const std::int64_t gap = subSat(lineLength, ribbon);
  const Best<A> search{ribbon};
  display(mode, gap, gap / 2, &search, mode == Mode::PageMode ? lineLength : INT64_MAX, std::move(reduced), visit);
}

}  // namespace detail

// Every piece of the chosen layout, front to back: the pieces of the document and the
// newlines, indentation and fold markers that the layout adds. Each piece is handed
// over as soon as it is laid out, so a large document streams; a document passed by
// value is released as it is laid out, unless someone else holds it.
template <class A, class Visit>
void renderPieces(Mode mode, std::int64_t lineLength, float ribbonsPerLine, Doc<A> doc, Visit&& visit) {
  detail::renderDoc(mode, lineLength, ribbonsPerLine, std::move(doc), visit);
}

// The general renderer: consumer(p1, consumer(p2, ... consumer(pn, end))) over the
// pieces p1..pn of the chosen layout; each call receives the result for all later pieces.
template <class A, class Consumer, class R>
R fullRenderAnn(Mode mode, std::int64_t lineLength, float ribbonsPerLine, Consumer&& consumer, R end,
                const Doc<A>& doc) {
  std::vector<AnnotDetails<A>> pieces;
  renderPieces(mode, lineLength, ribbonsPerLine, doc, [&](const AnnotDetails<A>& p) { pieces.push_back(p); });
  R acc = std::move(end);
  for (std::size_t i = pieces.size(); i-- > 0;) acc = consumer(pieces[i], std::move(acc));
  return acc;
}

// The same fold over the text of the pieces only; annotation markers pass the rest on.
template <class A, class Consumer, class R>
R fullRender(Mode mode, std::int64_t lineLength, float ribbonsPerLine, Consumer&& consumer, R end,
             const Doc<A>& doc) {
  return fullRenderAnn(
      mode, lineLength, ribbonsPerLine,
      [&](const AnnotDetails<A>& p, R rest) -> R {
        if (const NoAnnot* t = std::get_if<NoAnnot>(&p)) return consumer(t->text, std::move(rest));
        return rest;
      },
      std::move(end), doc);
}

template <class A>
std::string renderStyle(const Style& s, Doc<A> doc) {
  std::string out;
  renderPieces(s.mode, s.lineLength, s.ribbonsPerLine, std::move(doc), [&](const AnnotDetails<A>& p) {
    if (const NoAnnot* t = std::get_if<NoAnnot>(&p)) appendText(out, t->text);
  });
  return out;
}

template <class A>
std::string render(Doc<A> doc) {
  return renderStyle(style, std::move(doc));
}

// The chooser of left mode: p when it has a layout, else q.
template <class A>
Doc<A> first(const Doc<A>& p, const Doc<A>& q) {
  return detail::nonEmptySet(p) ? p : q;
}

// Display is the rendering with the default style; the precedence is ignored.
template <class A>
std::string showsPrec(int, const Doc<A>& doc, const std::string& rest = std::string()) {
  return render(doc) + rest;
}
template <class A>
std::string show(const Doc<A>& doc) {
  return render(doc);
}
template <class A>
std::string showList(const std::vector<Doc<A>>& docs) {
  std::string out = "[";
  for (std::size_t i = 0; i < docs.size(); ++i) {
    if (i) out += ",";
    out += render(docs[i]);
  }
  return out + "]";
}
template <class A>
std::string showList(std::initializer_list<Doc<A>> docs) {
  return showList(std::vector<Doc<A>>(docs));
}
template <class A>
std::ostream& operator<<(std::ostream& os, const Doc<A>& doc) {
  return os << render(doc);
}

// Documents are equal when they render to the same text.
template <class A>
bool operator==(const Doc<A>& p, const Doc<A>& q) {
  return render(p) == render(q);
}

}  // namespace pretty::annotated
#pragma GCC visibility pop
