#pragma once
// Building documents and bringing them into reduced form.
//
// Composition only records Beside/Above; reduction turns them into reduced form, in
// which every choice of layout is a Union of a flatter and a less flat alternative.
// Whatever only one layout needs (union alternatives, the rest of a line after a
// piece) is a deferred, memoised Doc, so the layout search builds only what it looks
// at. Loops replace the recursion that follows the length of a document; what follows
// its nesting is deferred, and forcing deferred nodes keeps the native stack bounded.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "karnix/integer.hpp"
#include "karnix/rational.hpp"
#include "platform/lazy.hpp"
#include "pretty/annotated/doc.hpp"

#pragma GCC visibility push(default)
namespace pretty::annotated {

namespace detail {

using Int = std::int64_t;

// Column arithmetic saturates: widths and nest amounts are arbitrary machine integers.
inline Int addSat(Int a, Int b) {
  Int r;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
  return r;
}
inline Int subSat(Int a, Int b) {
  Int r;
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? INT64_MAX : INT64_MIN;
  return r;
}

// `indent`: n spaces, none when n is 0 or less.
std::string indent(Int n);

[[noreturn]] void invariant(const char* message);

// A reduction step: a new node, or an existing document.
template <class A>
using Step = platform::LazyStep<DocNode<A>>;

template <class A>
Doc<A> docOf(Step<A> s) {
  if (s.index() == 0) return Doc<A>(std::move(std::get<0>(s)));
  return Doc<A>(std::move(std::get<1>(s)));
}

// A step that hands on an existing document (never wrapped into a new node).
template <class A>
Step<A> same(Doc<A> d) {
  return Step<A>(std::in_place_index<1>, std::move(d));
}

template <class A>
bool isEmptyNode(const Doc<A>& d) {
  const DocNode<A>* n = d.ifEvaluated();  // most operands are known: no call to force them
  return std::holds_alternative<Empty>(n ? *n : d.node());
}

template <class A>
AnnotDetails<A> spaceText() {
  return NoAnnot{Chr{U' '}, 1};
}

template <class A>
Doc<A> reduceDoc(const Doc<A>& d);
template <class A>
Step<A> reduceStep(const Doc<A>& d);
template <class A>
Step<A> beside(Doc<A> p, bool g, Doc<A> q);
template <class A>
Step<A> above(Doc<A> p, bool g, Doc<A> q);
template <class A>
Step<A> aboveNest(const Doc<A>& p, bool g, Int k, const Doc<A>& q);

// reduceDoc deferred; a document already in reduced form is passed on as it is.
template <class A>
Doc<A> reduceLater(const Doc<A>& d) {
  if (d.isEvaluated()) {
    if (!isComposition(kindOf(d.node()))) return d;
  }
  return Doc<A>::delay([d] { return reduceStep(d); });
}

// The composition whose reduction a nest defers (see `nest`), if it has one. That
// reduction opens with text, a line end or a choice: never Empty, NoDoc or a Nest.
template <class A>
const Doc<A>* deferredSource(const Nest<A>& n) {
  if (!n.source.isEvaluated() || !isComposition(kindOf(n.source.node()))) return nullptr;
  return &n.source;
}

// Whether d is a composition whose reduced form is known, without reducing it, to open
// with text, a line end or a choice: its leftmost operand, followed through evaluated
// compositions, is one of those. Then `nest k d` is Nest k (reduceDoc d) for any k
// other than 0, and the reduction can wait.
template <class A>
bool opensWithText(const Doc<A>& d) {
  if (!d.isEvaluated() || !isComposition(kindOf(d.node()))) return false;
  const Doc<A>* p = &d;
  for (int i = 0; i < 64 && p->isEvaluated(); ++i) {  // a bounded look: deeper, reduce now
    const DocNode<A>& n = p->node();
    switch (kindOf(n)) {
      case DocKind::TextBeside:
      case DocKind::NilAbove:
      case DocKind::Union:
        return true;
      case DocKind::Beside:
        p = &std::get<Beside<A>>(n).left;
        continue;
      case DocKind::Above:
        p = &std::get<Above<A>>(n).upper;
        continue;
      default:
        return false;
    }
  }
  return false;
}

template <class A>
Step<A> mkNest(Int k, Doc<A> p) {
  for (;;) {
    const DocNode<A>& n = p.node();
    if (std::holds_alternative<Empty>(n) || std::holds_alternative<NoDoc>(n)) return same(p);
    if (const auto* nest = std::get_if<Nest<A>>(&n)) {
      k = addSat(k, nest->amount);
      if (const Doc<A>* source = deferredSource(*nest)) {
        // Its reduced form opens with no nest: the amounts are added up here, and the
        // reduction is still left to wait.
        if (k == 0) return same(nest->doc);
        return Nest<A>{k, nest->doc, *source};
      }
      p = nest->doc;
      continue;
    }
    if (k == 0) return same(p);
    return Nest<A>{k, p};
  }
}

template <class A>
Step<A> mkUnion(const Doc<A>& p, const Doc<A>& q) {
  if (isEmptyNode(p)) return same(p);
  return Union<A>{p, q};
}

template <class A>
Step<A> nilBeside(bool g, Doc<A> q) {
  for (;;) {
    const DocNode<A>& n = q.node();
    if (std::holds_alternative<Empty>(n)) return same(q);
    if (const auto* nest = std::get_if<Nest<A>>(&n)) {
      q = nest->doc;  // nesting of the right operand of a horizontal composition is dropped
      continue;
    }
    if (g) return TextBeside<A>{spaceText<A>(), q};
    return same(q);
  }
}

// The composition whose deferred reduction a field is, when its reduction is known
// to open with text, a line end or a choice (as deferredSource requires of a nest).
// Empty when there is none.
template <class A>
Doc<A> fieldSource(const Doc<A>* composition, const Doc<A>& reduced) {
  if (!composition || !reduced.isEvaluated()) return Doc<A>();
  switch (kindOf(reduced.node())) {
    case DocKind::TextBeside:
    case DocKind::NilAbove:
    case DocKind::Union:
      return *composition;
    default:
      return Doc<A>();
  }
}

// The composition behind a field of a line end or a piece, if it has one.
template <class A>
const Doc<A>* walkableSource(const Doc<A>& source) {
  if (!source.isEvaluated() || !isComposition(kindOf(source.node()))) return nullptr;
  return &source;
}

// `composition`, when given, is the composition that q is the deferred reduction of.
template <class A>
Step<A> nilAboveNest(bool g, Int k, Doc<A> q, const Doc<A>* composition = nullptr) {
  Doc<A> sourceNest;  // holds the nest `composition` points into: q may have held it alone
  for (;;) {
    const DocNode<A>& n = q.node();
    if (std::holds_alternative<Empty>(n)) return same(q);
    if (const auto* nest = std::get_if<Nest<A>>(&n)) {
      composition = deferredSource(*nest);  // only a last nest has one
      k = addSat(k, nest->amount);
      if (composition) sourceNest = q;
      q = nest->doc;
      continue;
    }
    Doc<A> source = fieldSource(composition, q);
    if (!g && k > 0) return TextBeside<A>{NoAnnot{Str{indent(k)}, k}, q, std::move(source)};  // the overlap of `$$`
    if (!walkableSource(source)) return NilAbove<A>{docOf(mkNest(k, q))};
    if (k != 0) return NilAbove<A>{Doc<A>(Nest<A>{k, q, std::move(source)})};
    return NilAbove<A>{q, std::move(source)};
  }
}

// Whether d is already known to be empty. A composition whose right operand is the
// empty tail of a list is its left operand alone; seeing that at once keeps nested
// lists from wrapping every node of the inner ones in one more layer per level.
template <class A>
[[gnu::always_inline]] inline bool knownEmpty(const Doc<A>& d) {
  const DocNode<A>* n = d.ifEvaluated();
  return n && std::holds_alternative<Empty>(*n);
}

// Whether d and the nests it starts with are evaluated already: then what follows a
// last piece can be worked out at once, forcing nothing, with no deferred cell.
template <class A>
bool settledThroughNests(const Doc<A>& d) {
  const Doc<A>* p = &d;
  while (p->isEvaluated()) {
    const auto* nest = std::get_if<Nest<A>>(&p->node());
    if (!nest) return true;
    p = &nest->doc;
  }
  return false;
}

// beside deferred: the parts it reaches through nesting are reduced when walked, so
// reduction never recurses as deep as the document is nested. A p already evaluated
// to a node that beside answers in one step is done at once, with no deferred cell.
template <class A>
Doc<A> besideLater(const Doc<A>& p, bool g, const Doc<A>& q) {
  if (p.isEvaluated()) {
    switch (kindOf(p.node())) {
      case DocKind::Empty:
      case DocKind::TextBeside:
      case DocKind::Union:
      case DocKind::NoDoc:
        return docOf(beside(p, g, q));
      default:
        break;
    }
  }
  return Doc<A>::delay([p, g, q] { return beside(p, g, q); });
}

template <class A>
Step<A> besideImpl(Doc<A> p, bool g, Doc<A> q) {
  for (;;) {
    const DocNode<A>& n = p.node();
    switch (kindOf(n)) {
      case DocKind::Empty:
        return same(q);
      case DocKind::NilAbove:
        return NilAbove<A>{besideLater(std::get<NilAbove<A>>(n).doc, g, q)};
      case DocKind::TextBeside: {
        const auto& t = std::get<TextBeside<A>>(n);
        if (knownEmpty(t.doc) && settledThroughNests(q)) return TextBeside<A>{t.details, docOf(nilBeside(g, q))};
        return TextBeside<A>{t.details, Doc<A>::delay([p1 = t.doc, g, q]() -> Step<A> {
                               if (isEmptyNode(p1)) return nilBeside(g, q);
                               return beside(p1, g, q);
                             })};
      }
      case DocKind::Nest: {
        const auto& k = std::get<Nest<A>>(n);
        return Nest<A>{k.amount, besideLater(k.doc, g, q)};
      }
      case DocKind::Union: {
        const auto& u = std::get<Union<A>>(n);
        return Union<A>{Doc<A>::delay([p1 = u.first, g, q] { return beside(p1, g, q); }),
                        Doc<A>::delay([p2 = u.second, g, q] { return beside(p2, g, q); })};
      }
      case DocKind::NoDoc:
        return NoDoc{};
      case DocKind::Beside: {  // a left-nested chain with one Boolean is re-associated to the right
        const auto& b = std::get<Beside<A>>(n);
        if (b.space == g) {
          q = besideLater(b.right, g, q);
          p = b.left;
        } else {
          p = reduceDoc(p);
        }
        continue;
      }
      case DocKind::Above:
        p = reduceDoc(p);
        continue;
      case DocKind::SepHead:
        invariant("beside SepHead");
    }
  }
}

template <class A>
Step<A> beside(Doc<A> p, bool g, Doc<A> q) {
  if (knownEmpty(q)) return same(reduceDoc(p));
  return besideImpl(std::move(p), g, std::move(q));
}

template <class A>
Step<A> above(Doc<A> p, bool g, Doc<A> q) {
  if (knownEmpty(q)) return same(reduceDoc(p));
  for (;;) {
    const DocNode<A>& n = p.node();
    if (const auto* a = std::get_if<Above<A>>(&n)) {
      // Re-associated to the right; each junction keeps its own Boolean.
      q = Doc<A>::delay([q1 = a->lower, g, q] { return above(q1, g, q); });
      g = a->noOverlap;
      p = a->upper;
      continue;
    }
    if (std::holds_alternative<Beside<A>>(n)) return aboveNest(reduceDoc(p), g, 0, q);
    return aboveNest(p, g, 0, q);
  }
}

template <class A>
Step<A> aboveNest(const Doc<A>& p, bool g, Int k, const Doc<A>& q) {
  if (knownEmpty(q) && p.isEvaluated() && !isComposition(kindOf(p.node()))) return same(p);
  const DocNode<A>& n = p.node();
  switch (kindOf(n)) {
    case DocKind::Empty:
      return mkNest(k, q);
    case DocKind::NilAbove:
      return NilAbove<A>{Doc<A>::delay([p1 = std::get<NilAbove<A>>(n).doc, g, k, q] { return aboveNest(p1, g, k, q); })};
    case DocKind::TextBeside: {
      const auto& t = std::get<TextBeside<A>>(n);
      Int k1 = subSat(k, annotSize(t.details));
      if (knownEmpty(t.doc) && settledThroughNests(q)) return TextBeside<A>{t.details, docOf(nilAboveNest(g, k1, q))};
      return TextBeside<A>{t.details, Doc<A>::delay([p1 = t.doc, g, k1, q]() -> Step<A> {
                             if (isEmptyNode(p1)) return nilAboveNest(g, k1, q);
                             return aboveNest(p1, g, k1, q);
                           })};
    }
    case DocKind::Nest: {
      const auto& nest = std::get<Nest<A>>(n);
      Int k1 = subSat(k, nest.amount);
      return Nest<A>{nest.amount, Doc<A>::delay([p1 = nest.doc, g, k1, q] { return aboveNest(p1, g, k1, q); })};
    }
    case DocKind::Union: {
      const auto& u = std::get<Union<A>>(n);
      return Union<A>{Doc<A>::delay([p1 = u.first, g, k, q] { return aboveNest(p1, g, k, q); }),
                      Doc<A>::delay([p2 = u.second, g, k, q] { return aboveNest(p2, g, k, q); })};
    }
    case DocKind::NoDoc:
      return NoDoc{};
    case DocKind::Beside:
      invariant("aboveNest Beside");
    default:
      invariant("aboveNest Above");
  }
}

template <class A>
Step<A> reduceStep(const Doc<A>& d) {
  const DocNode<A>& n = d.node();
  if (const auto* b = std::get_if<Beside<A>>(&n)) return beside(b->left, b->space, reduceLater(b->right));
  if (const auto* a = std::get_if<Above<A>>(&n)) return above(a->upper, a->noOverlap, reduceLater(a->lower));
  return same(d);
}

template <class A>
Doc<A> reduceDoc(const Doc<A>& d) {
  return docOf(reduceStep(d));
}

// Whether d is already known to stay on one line: a few evaluated pieces and nests
// ending in Empty, which oneLiner would rebuild node for node.
template <class A>
bool knownOneLine(const Doc<A>& d) {
  const Doc<A>* p = &d;
  for (int i = 0; i < 16 && p->isEvaluated(); ++i) {
    const DocNode<A>& n = p->node();
    if (n.index() == 0) return true;
    if (n.index() == 2)
      p = &std::get<TextBeside<A>>(n).doc;
    else if (n.index() == 3)
      p = &std::get<Nest<A>>(n).doc;
    else
      return false;
  }
  return false;
}

template <class A>
Step<A> oneLiner(Doc<A> p) {
  for (;;) {
    const DocNode<A>& n = p.node();
    switch (kindOf(n)) {
      case DocKind::Empty:
      case DocKind::NoDoc:
        return same(p);
      case DocKind::NilAbove:
        return NoDoc{};
      case DocKind::TextBeside: {
        if (knownOneLine(p)) return same(p);
        const auto& t = std::get<TextBeside<A>>(n);
        return TextBeside<A>{t.details, Doc<A>::delay([p1 = t.doc] { return oneLiner(p1); })};
      }
      case DocKind::Nest: {
        if (knownOneLine(p)) return same(p);
        const auto& k = std::get<Nest<A>>(n);
        return Nest<A>{k.amount, Doc<A>::delay([p1 = k.doc] { return oneLiner(p1); })};
      }
      case DocKind::Union:
        p = std::get<Union<A>>(n).first;
        continue;
      case DocKind::Beside:
        invariant("oneLiner Beside");
      default:
        invariant("oneLiner Above");
    }
  }
}

template <class A>
Doc<A> composeLater(bool vertical, bool g, const DocList<A>& ys);

// hcat, hsep and vcat of a list: the chain of compositions with the empty elements
// left out, built as it is walked.
template <class A>
Step<A> composeStep(bool vertical, bool g, const DocList<A>& from) {
  DocList<A> ys = from;  // the one copy: the rest moves into the next step
  while (!ys.empty() && isEmptyNode(ys.front())) ys.pop_front();
  if (ys.empty()) return Empty{};
  Doc<A> front = ys.front();
  ys.pop_front();
  // The last element's composition keeps no list: nothing of it is left to take.
  Doc<A> more = ys.empty() ? Doc<A>() : composeLater(vertical, g, ys);
  DocList<A> rest = ys.empty() ? DocList<A>() : std::move(ys);
  if (vertical) return Above<A>{std::move(front), g, std::move(more), std::move(rest)};
  return Beside<A>{std::move(front), g, std::move(more), std::move(rest)};
}

// composeStep deferred.
template <class A>
Doc<A> composeLater(bool vertical, bool g, const DocList<A>& ys) {
  return Doc<A>::delay([vertical, g, ys] { return composeStep(vertical, g, ys); });
}

template <class A>
Doc<A> composeList(bool vertical, bool g, const DocList<A>& ys) {
  return docOf(composeStep(vertical, g, ys));
}

// Wraps a step in `mkNest k` once sep1 or fill1 has passed an empty head: that carries
// the heads' nesting, and drops a nest of nothing (built by hand) even when k is 0.
template <class A>
Step<A> nestStep(std::optional<Int> k, Step<A> s) {
  if (!k) return s;
  return mkNest(*k, docOf(std::move(s)));
}

template <class A>
Step<A> sepNB(bool g, Doc<A> p, Int k, const DocList<A>& ys);
template <class A>
Doc<A> belowRest(bool fill, bool g, const DocList<A>& ys);
template <class A>
Step<A> fillList(bool g, const DocList<A>& ys);
template <class A>
Step<A> fillNB(bool g, Doc<A> p, Int k, DocList<A> ys);
template <class A>
Step<A> fillChoice(bool g, Int k, DocList<A> ys);

// sep1 and fill1 share their walk; `fill` selects the differences.
template <class A>
Step<A> sepOrFill1(bool fill, bool g, Doc<A> p, Int k, DocList<A> ys) {
  std::optional<Int> outer;  // nesting of the empty heads already passed, if any
  for (;;) {
    const DocNode<A>& n = p.node();
    switch (kindOf(n)) {
      case DocKind::Empty:  // the rest, nested by k
        outer = addSat(outer.value_or(0), k);
        k = 0;
        if (ys.empty()) return same(p);
        p = reduceDoc(ys.front());
        ys = ys.tail();
        continue;
      case DocKind::NilAbove: {  // once the head spans lines, the rest goes below it
        Doc<A> rest = std::get<NilAbove<A>>(n).doc;
        return nestStep<A>(outer, NilAbove<A>{Doc<A>::delay([fill, g, rest, k, ys] {
                             return aboveNest(rest, false, k, belowRest(fill, g, ys));
                           })});
      }
      case DocKind::TextBeside: {
        const auto& t = std::get<TextBeside<A>>(n);
        Int k1 = subSat(k, annotSize(t.details));
        Doc<A> rest = Doc<A>::delay([fill, g, p1 = t.doc, k1, ys] {
          return fill ? fillNB(g, p1, k1, ys) : sepNB(g, p1, k1, ys);
        });
        // A sep's piece knows the list it opens, so that the renderer keeps the list's
        // rest on its own stack however deep heads of lists are nested in one another.
        Doc<A> source(SepHead<A>{p, k, g, fill, ys});
        return nestStep<A>(outer, TextBeside<A>{t.details, std::move(rest), std::move(source)});
      }
      case DocKind::Nest: {
        const auto& nest = std::get<Nest<A>>(n);
        Int k1 = subSat(k, nest.amount);
        return nestStep<A>(outer, Nest<A>{nest.amount, Doc<A>::delay([fill, g, p1 = nest.doc, k1, ys] {
                                            return sepOrFill1(fill, g, p1, k1, ys);
                                          })});
      }
      case DocKind::Union: {
        const auto& u = std::get<Union<A>>(n);
        return nestStep<A>(
            outer, Union<A>{Doc<A>::delay([fill, g, p1 = u.first, k, ys] { return sepOrFill1(fill, g, p1, k, ys); }),
                            Doc<A>::delay([fill, g, p2 = u.second, k, ys] {
                              return aboveNest(p2, false, k, belowRest(fill, g, ys));
                            })});
      }
      case DocKind::NoDoc:
        return NoDoc{};
      case DocKind::Beside:
        invariant(fill ? "fill1 Beside" : "sep1 Beside");
      default:
        invariant(fill ? "fill1 Above" : "sep1 Above");
    }
  }
}

// What goes below a head that does not stay on one line: the vcat of the rest for
// sep and cat, the filling of the rest for fsep and fcat.
template <class A>
Doc<A> belowRest(bool fill, bool g, const DocList<A>& ys) {
  if (fill) return Doc<A>::delay([g, ys] { return fillList(g, ys); });
  return reduceLater(composeList(true, false, ys));
}

template <class A>
Step<A> sepList(bool g, const DocList<A>& ys) {
  if (ys.empty()) return Empty{};
  return sepOrFill1(false, g, reduceDoc(ys.front()), 0, ys.tail());
}

template <class A>
Step<A> fillList(bool g, const DocList<A>& ys) {
  if (ys.empty()) return Empty{};
  return sepOrFill1(true, g, reduceDoc(ys.front()), 0, ys.tail());
}

// The rest of a sep below its head, at offset k: the second alternative of sepChoice.
template <class A>
Step<A> sepBelow(Int k, const DocList<A>& ys) {
  Doc<A> below = composeList(true, false, ys);
  return nilAboveNest(false, k, reduceLater(below), isComposition(kindOf(below.node())) ? &below : nullptr);
}

// Where a sep's head ends on the line it began: the whole rest on this line, or the
// rest below at offset k.
template <class A>
Step<A> sepChoice(bool g, Int k, const DocList<A>& ys) {
  Doc<A> oneLine = docOf(oneLiner(docOf(nilBeside(g, reduceDoc(composeList(false, g, ys))))));
  return mkUnion(oneLine, Doc<A>::delay([k, ys] { return sepBelow(k, ys); }));
}

template <class A>
Step<A> sepNB(bool g, Doc<A> p, Int k, const DocList<A>& ys) {
  for (;;) {
    const DocNode<A>& n = p.node();
    if (const auto* nest = std::get_if<Nest<A>>(&n)) {
      p = nest->doc;
      continue;
    }
    if (!std::holds_alternative<Empty>(n)) return sepOrFill1(false, g, p, k, ys);
    return sepChoice(g, k, ys);
  }
}

template <class A>
Step<A> fillNB(bool g, Doc<A> p, Int k, DocList<A> ys) {
  for (;;) {
    const DocNode<A>& n = p.node();
    if (const auto* nest = std::get_if<Nest<A>>(&n)) {
      p = nest->doc;
      continue;
    }
    if (!std::holds_alternative<Empty>(n)) return sepOrFill1(true, g, p, k, ys);
    return fillChoice(g, k, std::move(ys));
  }
}

// The filling of ys (its first element not empty) starting a new line at offset k: the
// second alternative of fillChoice.
template <class A>
Step<A> fillBelow(bool g, Int k, const DocList<A>& ys) {
  return nilAboveNest(false, k, Doc<A>::delay([g, ys] { return fillList(g, ys); }));
}

// Where an fsep's head ends on the line it began: the next element joins this line (as
// a one-liner) and filling goes on after it, or it starts a new line at offset k.
template <class A>
Step<A> fillChoice(bool g, Int k, DocList<A> ys) {
  while (!ys.empty() && isEmptyNode(ys.front())) ys = ys.tail();
  if (ys.empty()) return Empty{};
  // The next element joins this line (as a one-liner) and filling goes on after it...
  Doc<A> y = docOf(oneLiner(reduceDoc(ys.front())));
  if (const auto* nest = std::get_if<Nest<A>>(&y.node())) y = nest->doc;
  Int k1 = g ? subSat(k, 1) : k;
  Doc<A> joined = docOf(nilBeside(g, docOf(sepOrFill1(true, g, y, k1, ys.tail()))));
  // ...or it starts a new line at offset k with the rest.
  return mkUnion(joined, Doc<A>::delay([g, k, ys] { return fillBelow(g, k, ys); }));
}

// A composition node (Beside or Above) of two operands, made in its cell. Where the
// compiler can initialise an aggregate from parentheses, the node is made straight
// in its place; else it is made beside and moved there.
template <class A, class Node>
[[gnu::always_inline]] inline Doc<A> compositionOf(Doc<A> p, bool flag, Doc<A> q) {
#if defined(__cpp_aggregate_paren_init)
  return Doc<A>(platform::Lazy<DocNode<A>>(std::in_place, std::in_place_type<Node>, std::move(p), flag, std::move(q)));
#else
  return Doc<A>(platform::Lazy<DocNode<A>>(std::in_place, Node{std::move(p), flag, std::move(q)}));
#endif
}

// p <> q (or p <+> q) for operands known not to be empty.
template <class A>
[[gnu::always_inline]] inline Doc<A> besideOf(Doc<A> p, bool space, Doc<A> q) {
  return compositionOf<A, Beside<A>>(std::move(p), space, std::move(q));
}

template <class A>
Doc<A> compose(Doc<A> p, bool vertical, bool flag, Doc<A> q) {
  if (isEmptyNode(q)) return p;
  if (isEmptyNode(p)) return q;
  if (vertical) return compositionOf<A, Above<A>>(std::move(p), flag, std::move(q));
  return besideOf(std::move(p), flag, std::move(q));
}

// A one-piece text document, made straight in its cell: the piece's content (the
// character of a Chr, the string of a Str or PStr) is put once into its place, instead
// of being moved through each enclosing type in turn. The string is move-assigned into
// an empty one: a short string's few characters are copied inline, where moving it
// into a new string calls out to copy its whole buffer.
template <class A, class Piece, class Content>
Doc<A> textLeaf(Content&& content, std::int64_t width) {
  platform::Lazy<DocNode<A>> leaf(std::in_place, std::in_place_type<TextBeside<A>>);
  auto& t = *std::get_if<TextBeside<A>>(leaf.unsharedValue());
  NoAnnot& text = t.details.template emplace<NoAnnot>();
  Piece& piece = text.text.template emplace<Piece>();
  if constexpr (std::is_same_v<Piece, Chr>)
    piece.c = content;
  else
    piece.s = std::forward<Content>(content);
  text.width = width;
  return Doc<A>(std::move(leaf));
}

template <class A>
Doc<A> oneChar(char32_t c) {
  return textLeaf<A, Chr>(c, 1);
}

// A document kept for the whole run and shared by every thread, pinned so that
// copying it costs no atomic update.
template <class A>
const Doc<A>* pinnedConstant(Doc<A> d) {
  auto* kept = new Doc<A>(std::move(d));
  kept->pin();
  return kept;
}

// The punctuation constants and empty-argument wrappers are shared constants.
template <class A, char32_t C>
const Doc<A>& constantChar() {
  static const Doc<A>* const d = pinnedConstant(oneChar<A>(C));
  return *d;
}

template <class A, char32_t Open, char32_t Close>
Doc<A> wrap(Doc<A> d) {
  if (isEmptyNode(d)) {
    static const Doc<A>* const both = pinnedConstant(constantChar<A, Open>() + constantChar<A, Close>());
    return *both;
  }
  return besideOf(besideOf(constantChar<A, Open>(), false, std::move(d)), false, constantChar<A, Close>());
}

std::string showDecimal(long long v);

// The columns of a text: its length when it is all ASCII, the common case, seen here
// without a call; else its code points.
inline std::int64_t textColumns(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return codePointCount(s);
  return static_cast<std::int64_t>(s.size());
}

}  // namespace detail

// ---- Text and constants ---------------------------------------------------------------

template <class A = std::monostate>
Doc<A> text(std::string s) {
  std::int64_t w = detail::textColumns(s);
  return detail::textLeaf<A, Str>(std::move(s), w);
}
template <class A = std::monostate>
Doc<A> ptext(std::string s) {
  std::int64_t w = detail::textColumns(s);
  return detail::textLeaf<A, PStr>(std::move(s), w);
}
// Text that counts for n columns whatever its length.
template <class A = std::monostate>
Doc<A> sizedText(std::int64_t n, std::string s) {
  return detail::textLeaf<A, Str>(std::move(s), n);
}
template <class A = std::monostate>
Doc<A> zeroWidthText(std::string s) {
  return sizedText<A>(0, std::move(s));
}
template <class A = std::monostate>
Doc<A> char_(char32_t c) {
  return detail::oneChar<A>(c);
}
template <class A = std::monostate>
Doc<A> int_(long long n) {
  return text<A>(detail::showDecimal(n));
}
template <class A = std::monostate>
Doc<A> integer(const karnix::Integer& n) {
  return text<A>(karnix::show(n));
}
// A ratio as "n % d", the numerator in parentheses when it is negative.
template <class A = std::monostate>
Doc<A> rational(const karnix::Rational& r) {
  return text<A>(karnix::show(r));
}
template <class A = std::monostate>
Doc<A> float_(float x) {
  return text<A>(detail::showFloating(0, x, true));
}
template <class A = std::monostate>
Doc<A> double_(double x) {
  return text<A>(detail::showFloating(0, x, false));
}

template <class A = std::monostate>
Doc<A> semi() { return detail::constantChar<A, U';'>(); }
template <class A = std::monostate>
Doc<A> comma() { return detail::constantChar<A, U','>(); }
template <class A = std::monostate>
Doc<A> colon() { return detail::constantChar<A, U':'>(); }
template <class A = std::monostate>
Doc<A> space() { return detail::constantChar<A, U' '>(); }
template <class A = std::monostate>
Doc<A> equals() { return detail::constantChar<A, U'='>(); }
template <class A = std::monostate>
Doc<A> lparen() { return detail::constantChar<A, U'('>(); }
template <class A = std::monostate>
Doc<A> rparen() { return detail::constantChar<A, U')'>(); }
template <class A = std::monostate>
Doc<A> lbrack() { return detail::constantChar<A, U'['>(); }
template <class A = std::monostate>
Doc<A> rbrack() { return detail::constantChar<A, U']'>(); }
template <class A = std::monostate>
Doc<A> lbrace() { return detail::constantChar<A, U'{'>(); }
template <class A = std::monostate>
Doc<A> rbrace() { return detail::constantChar<A, U'}'>(); }

template <class A = std::monostate>
Doc<A> empty() {
  return Doc<A>();
}

// True exactly for the empty document; evaluates only its outermost alternative.
template <class A>
bool isEmpty(const Doc<A>& d) {
  return detail::isEmptyNode(d);
}

template <class A>
Doc<A>::Doc(const char* literal) : Doc(text<A>(literal)) {}

// ---- Wrappers ----------------------------------------------------------------------------

template <class A>
Doc<A> parens(Doc<A> d) { return detail::wrap<A, U'(', U')'>(std::move(d)); }
template <class A>
Doc<A> brackets(Doc<A> d) { return detail::wrap<A, U'[', U']'>(std::move(d)); }
template <class A>
Doc<A> braces(Doc<A> d) { return detail::wrap<A, U'{', U'}'>(std::move(d)); }
template <class A>
Doc<A> quotes(Doc<A> d) { return detail::wrap<A, U'\'', U'\''>(std::move(d)); }
template <class A>
Doc<A> doubleQuotes(Doc<A> d) { return detail::wrap<A, U'"', U'"'>(std::move(d)); }

template <class A>
Doc<A> maybeParens(bool b, const Doc<A>& d) { return b ? parens(d) : d; }
template <class A>
Doc<A> maybeBrackets(bool b, const Doc<A>& d) { return b ? brackets(d) : d; }
template <class A>
Doc<A> maybeBraces(bool b, const Doc<A>& d) { return b ? braces(d) : d; }
template <class A>
Doc<A> maybeQuotes(bool b, const Doc<A>& d) { return b ? quotes(d) : d; }
template <class A>
Doc<A> maybeDoubleQuotes(bool b, const Doc<A>& d) { return b ? doubleQuotes(d) : d; }

// ---- Lists ---------------------------------------------------------------------------------

template <class A>
Doc<A> hcat(std::vector<Doc<A>> ds) {
  return detail::composeList(false, false, DocList<A>(std::move(ds)));
}
template <class A>
Doc<A> hsep(std::vector<Doc<A>> ds) {
  return detail::composeList(false, true, DocList<A>(std::move(ds)));
}
template <class A>
Doc<A> vcat(std::vector<Doc<A>> ds) {
  return detail::composeList(true, false, DocList<A>(std::move(ds)));
}
// All on one line with single spaces if that fits, else one below the other.
template <class A>
Doc<A> sep(std::vector<Doc<A>> ds) {
  return detail::docOf(detail::sepList(true, DocList<A>(std::move(ds))));
}
template <class A>
Doc<A> cat(std::vector<Doc<A>> ds) {
  return detail::docOf(detail::sepList(false, DocList<A>(std::move(ds))));
}
// Paragraph fill: as many as fit on each line.
template <class A>
Doc<A> fsep(std::vector<Doc<A>> ds) {
  return detail::docOf(detail::fillList(true, DocList<A>(std::move(ds))));
}
template <class A>
Doc<A> fcat(std::vector<Doc<A>> ds) {
  return detail::docOf(detail::fillList(false, DocList<A>(std::move(ds))));
}

template <class A>
Doc<A> hcat(std::initializer_list<Doc<A>> ds) { return hcat(std::vector<Doc<A>>(ds)); }
template <class A>
Doc<A> hsep(std::initializer_list<Doc<A>> ds) { return hsep(std::vector<Doc<A>>(ds)); }
template <class A>
Doc<A> vcat(std::initializer_list<Doc<A>> ds) { return vcat(std::vector<Doc<A>>(ds)); }
template <class A>
Doc<A> sep(std::initializer_list<Doc<A>> ds) { return sep(std::vector<Doc<A>>(ds)); }
template <class A>
Doc<A> cat(std::initializer_list<Doc<A>> ds) { return cat(std::vector<Doc<A>>(ds)); }
template <class A>
Doc<A> fsep(std::initializer_list<Doc<A>> ds) { return fsep(std::vector<Doc<A>>(ds)); }
template <class A>
Doc<A> fcat(std::initializer_list<Doc<A>> ds) { return fcat(std::vector<Doc<A>>(ds)); }

// ---- Nesting, annotation, punctuation ---------------------------------------------------------

template <class A>
Doc<A> nest(std::int64_t k, const Doc<A>& d) {
  // Reducing now would copy d's first line into the nest; nested n deep, rendering
  // would then pass every piece through as many deferred reductions as it is deep.
  // Deferred, the renderer walks d itself.
  if (k != 0 && detail::opensWithText(d)) return Doc<A>(Nest<A>{k, detail::reduceLater(d), d});
  return detail::docOf(detail::mkNest(k, detail::reduceDoc(d)));
}

// d2 beside d1 when it fits, else below it indented by n.
template <class A>
Doc<A> hang(const Doc<A>& d1, std::int64_t n, const Doc<A>& d2) {
  return sep({d1, nest(n, d2)});
}

template <class A>
std::vector<Doc<A>> punctuate(const Doc<A>& p, const std::vector<Doc<A>>& ds) {
  std::vector<Doc<A>> out;
  out.reserve(ds.size());
  for (std::size_t i = 0; i < ds.size(); ++i) out.push_back(i + 1 < ds.size() ? ds[i] + p : ds[i]);
  return out;
}

// d between an AnnotStart and an AnnotEnd carrying a; both take no columns.
// The renderer walks d and the end marker as the composition they reduce like.
template <class A>
Doc<A> annotate(A a, const Doc<A>& d) {
  Doc<A> end(TextBeside<A>{AnnotEnd<A>{std::move(a)}, Doc<A>()});
  Doc<A> rest = Doc<A>::delay([d, end] { return detail::beside(detail::reduceDoc(d), false, end); });
  return Doc<A>(TextBeside<A>{AnnotStart{}, std::move(rest), Doc<A>(Beside<A>{d, false, std::move(end)})});
}

// The reduced form, in which layout walks a document.
using detail::reduceDoc;

// ---- Semigroup and monoid ---------------------------------------------------------------------

template <class A>
Doc<A> mempty() {
  return Doc<A>();
}
// Right-nested: the first `<>` the combination of the rest.
template <class A>
Doc<A> sconcat(const Doc<A>& head, const std::vector<Doc<A>>& rest) {
  if (rest.empty()) return head;
  Doc<A> acc = rest.back();
  for (std::size_t i = rest.size() - 1; i-- > 0;) acc = rest[i] + acc;
  return head + acc;
}
template <class A>
Doc<A> mconcat(const std::vector<Doc<A>>& ds) {
  Doc<A> acc;
  for (std::size_t i = ds.size(); i-- > 0;) acc = ds[i] + acc;
  return acc;
}
template <class A>
Doc<A> mconcat(std::initializer_list<Doc<A>> ds) {
  return mconcat(std::vector<Doc<A>>(ds));
}

[[noreturn]] void throwNonPositiveMultiplier();

// n copies of d joined by `<>`, by repeated doubling.
template <class A>
Doc<A> stimes(long long n, const Doc<A>& d) {
  if (n <= 0) throwNonPositiveMultiplier();
  Doc<A> x = d;
  std::optional<Doc<A>> acc;  // the copies collected so far, joined on the right
  while (n > 1) {
    if (n % 2 == 1) acc = acc ? x + *acc : x;
    x = x + x;
    n /= 2;
  }
  return acc ? x + *acc : x;
}

}  // namespace pretty::annotated
#pragma GCC visibility pop
