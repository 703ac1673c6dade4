#pragma once
// Rendering the parts of a document that have one layout only (what vcat, hcat, the
// composition operators, nest, annotate and the wrappers build) without reducing
// them: their reduced form leaves nothing to choose, so it is not built. A loop walks
// the composition nodes as they are, keeps the right-hand operands still to place on
// an explicit stack, and hands the line ends, text pieces and nesting of the reduced
// form straight to a display. Nothing is allocated per node, and what has been
// walked is released unless someone else holds it. At the first choice (a Union,
// as sep and fsep make) the rest is reduced from there and left to the layout search.
//
// How the walk follows reduction. Reduction attaches the right operand q of a
// composition at the end of its left operand p:
// - beside: after text, q's leading nesting is dropped and, when asked, one space
//   goes between; after a line end, or when p is empty, q goes on as it is;
// - above: after text, q goes on the same line padded to where it begins when that
//   is right of the current column and overlap is allowed, else on a new line
//   nested by its offset; after a line end, q is nested by its offset;
// - an empty q adds nothing, not even a space or a line end.
// The offset at which q begins is tracked as a running column `at`: the widths and
// nest amounts reduction passes on its way through p. Reduction re-associates a
// vertical whose upper operand is itself vertical (and so on through the lower
// operands of the junctions that produces), so an empty junction in such a chain
// passes its flag on to the junction below it.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "pretty/annotated/combinators.hpp"
#include "pretty/annotated/doc.hpp"

#pragma GCC visibility push(default)
namespace pretty::annotated::detail {

// What an operand reduces to, as far as attaching it is concerned: Empty; nests of
// nothing (only a node built by hand: a junction that drops or adds up leading nests
// finds nothing, one that keeps the operand as it is keeps them); or something.
enum class Reduces { Nothing, OnlyNests, Something };

// An operand still to look at, and the nest amounts passed before it.
template <class A>
struct LookAhead {
  const Doc<A>* doc;
  Int nests;
  bool lower;  // the lower operand of a vertical
};

// Which of those d reduces to; for Something, `nests` is the sum of the nest amounts
// its reduced form starts with. Below an upper operand of nests only, reduction
// nests the lower one back by as much, so those nests cancel.
template <class A>
Reduces reducesTo(const Doc<A>& d, Int& nests, std::vector<LookAhead<A>>& rest) {
  rest.clear();
  nests = 0;
  bool sawNest = false;
  const Doc<A>* p = &d;
  for (;;) {
    const DocNode<A>& n = p->node();
    switch (kindOf(n)) {
      case DocKind::Empty:
        if (rest.empty()) return sawNest ? Reduces::OnlyNests : Reduces::Nothing;
        p = rest.back().doc;
        if (rest.back().lower) nests = rest.back().nests;
        rest.pop_back();
        continue;
      case DocKind::Nest: {
        const auto& k = std::get<Nest<A>>(n);
        sawNest = true;
        nests = addSat(nests, k.amount);
        if (deferredSource(k)) return Reduces::Something;  // what follows the nest is not empty
        p = &k.doc;
        continue;
      }
      case DocKind::Beside:
        rest.push_back({&std::get<Beside<A>>(n).right, nests, false});
        p = &std::get<Beside<A>>(n).left;
        continue;
      case DocKind::Above:
        rest.push_back({&std::get<Above<A>>(n).lower, nests, true});
        p = &std::get<Above<A>>(n).upper;
        continue;
      default:
        return Reduces::Something;
    }
  }
}

// A stack kept in fixed-size chunks linked downwards: it grows without copying what
// it holds, and a deep document's million entries never need one large block (not
// even an array of chunk pointers).
template <class T>
class ChunkedStack {
 public:
  ChunkedStack() = default;
  ChunkedStack(const ChunkedStack&) = delete;
  ChunkedStack& operator=(const ChunkedStack&) = delete;
  ~ChunkedStack() {
    while (size_ > 0) pop_back();
    delete spare_;
  }

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  T& back() { return *slot(inTop_ - 1); }
  void push_back(T value) {
    if (!top_ || inTop_ == kChunk) {
      Chunk* c = spare_ ? std::exchange(spare_, nullptr) : new Chunk;
      c->below = top_;
      top_ = c;
      inTop_ = 0;
    }
    ::new (static_cast<void*>(slot(inTop_))) T(std::move(value));
    ++inTop_;
    ++size_;
  }
  void pop_back() {
    slot(--inTop_)->~T();
    --size_;
    if (inTop_ > 0) return;
    // One spare chunk is kept, so a stack going up and down at a boundary does not churn.
    Chunk* emptied = top_;
    top_ = emptied->below;
    inTop_ = top_ ? kChunk : 0;
    delete spare_;
    spare_ = emptied;
  }

 private:
  // Chunks stay under 1 KB: the allocator serves such blocks from its small lists,
  // where larger requests would first merge every small block freed so far.
  static constexpr std::size_t kChunk = sizeof(T) < 960 ? 960 / sizeof(T) : 1;
  struct Chunk {
    Chunk* below = nullptr;
    alignas(T) unsigned char bytes[sizeof(T) * kChunk];
  };
  T* slot(std::size_t i) { return std::launder(reinterpret_cast<T*>(top_->bytes) + i); }

  Chunk* top_ = nullptr;
  Chunk* spare_ = nullptr;
  std::size_t inTop_ = 0;  // entries in the top chunk
  std::size_t size_ = 0;
};

// A right operand waiting for the end of its left one.
template <class A>
struct PendingOperand {
  Doc<A> rest;
  Int origin;         // `at` where the left operand began
  bool vertical;
  bool flag;          // beside: a space between; above: never overlap
  bool reassociated;  // an above reduced as part of the one below it (see above)
};

// What is left of a document, reduced: d (a composition operand when `operand`,
// else a field of a reduced node) followed by the operands still pending.
template <class A>
Doc<A> reducedRest(const Doc<A>& d, bool operand, ChunkedStack<PendingOperand<A>>& pending, Int at) {
  Doc<A> r = operand ? reduceDoc(d) : d;
  while (!pending.empty()) {
    PendingOperand<A> op = std::move(pending.back());
    pending.pop_back();
    if (!op.vertical) {
      r = docOf(beside(r, op.flag, reduceLater(op.rest)));
      continue;
    }
    // A re-associated junction has the ones below it in its lower operand.
    std::vector<PendingOperand<A>> group;  // the junctions below op that it took along
    for (bool along = op.reassociated; along && !pending.empty(); along = group.back().reassociated) {
      group.push_back(std::move(pending.back()));
      pending.pop_back();
    }
    Doc<A> lower = group.empty() ? op.rest : group.back().rest;
    for (std::size_t i = group.size(); i-- > 0;) {
      const Doc<A>& upper = i == 0 ? op.rest : group[i - 1].rest;
      lower = Doc<A>(Above<A>{upper, group[i].flag, lower});
    }
    r = docOf(aboveNest(r, op.flag, subSat(op.origin, at), reduceLater(lower)));
  }
  return r;
}

// Walks d while it has one layout, calling out.newline(), out.text(piece) and
// out.nest(amount) for the nodes of its reduced form in order. Returns nothing when
// the document is done, else the reduced rest from the first node that needs the
// general renderer: a choice, or a node out of place (which that renderer reports).
template <class A, class Out>
std::optional<Doc<A>> walkFixedLayout(Doc<A> d, Out& out) {
  ChunkedStack<PendingOperand<A>> pending;
  std::vector<LookAhead<A>> scratch;
  Int at = 0;
  std::size_t untouched = 0;  // pending operands from here on have an empty left so far
  bool afterText = false;
  bool operand = true;  // d is a composition operand, not a field of a reduced node
  bool upperOfAbove = false;
  auto emitted = [&](bool text) {
    untouched = pending.size();
    afterText = text;
  };
  auto text = [&](const AnnotDetails<A>& s, Int width) {
    out.text(s);
    at = addSat(at, width);
    emitted(true);
  };
  auto nest = [&](Int n) {
    out.nest(n);
    at = addSat(at, n);
    emitted(false);
  };
  for (;;) {
    const DocNode<A>& n = d.node();
    const bool upper = std::exchange(upperOfAbove, false);
    switch (kindOf(n)) {
      case DocKind::NilAbove:
        out.newline();
        emitted(false);
        d = std::get<NilAbove<A>>(n).doc;
        operand = false;
        continue;
      case DocKind::TextBeside: {
        const auto& t = std::get<TextBeside<A>>(n);
        text(t.details, annotSize(t.details));
        d = t.doc;
        operand = false;
        continue;
      }
      case DocKind::Nest: {
        const auto& k = std::get<Nest<A>>(n);
        if (const Doc<A>* source = deferredSource(k)) {  // walked as the composition it is
          nest(k.amount);
          d = *source;
          operand = true;
          continue;
        }
        if (isEmptyNode(k.doc)) return reducedRest(d, operand, pending, at);
        nest(k.amount);
        d = k.doc;
        operand = false;
        continue;
      }
      case DocKind::Beside: {
        if (!operand) return reducedRest(d, operand, pending, at);
        const auto& b = std::get<Beside<A>>(n);
        pending.push_back({b.right, at, false, b.space, false});
        d = b.left;
        continue;
      }
      case DocKind::Above: {
        if (!operand) return reducedRest(d, operand, pending, at);
        const auto& a = std::get<Above<A>>(n);
        pending.push_back({a.lower, at, true, a.noOverlap, upper});
        upperOfAbove = true;
        d = a.upper;
        continue;
      }
      case DocKind::Empty:
        break;  // the end of an operand
      default:  // a choice
        return reducedRest(d, operand, pending, at);
    }
    // Attach the next right operand that has something in it.
    for (;;) {
      if (pending.empty()) return std::nullopt;
      PendingOperand<A> op = std::move(pending.back());
      pending.pop_back();
      const bool leftEmpty = pending.size() >= untouched;
      untouched = std::min(untouched, pending.size());
      Int nests;
      const Reduces what = reducesTo(op.rest, nests, scratch);
      const bool asItIs = !op.vertical && (leftEmpty || !afterText);
      if (what == Reduces::Nothing || (what == Reduces::OnlyNests && !asItIs)) {
        if (op.reassociated && !pending.empty()) pending.back().flag = op.flag;
        continue;
      }
      d = std::move(op.rest);
      operand = true;
      // Reduction re-associates the lower operand of a re-associated junction too.
      upperOfAbove = op.reassociated;
      if (leftEmpty) break;
      const Int k = subSat(op.origin, at);
      if (!op.vertical) {
        if (afterText) {
          at = subSat(at, nests);  // dropped: they will be passed without counting
          if (op.flag) text(spaceText<A>(), 1);
        }
      } else if (afterText && !op.flag && addSat(k, nests) > 0) {
        const Int pad = addSat(k, nests);
        out.text(NoAnnot{Str{indent(pad)}, pad});
        at = addSat(at, k);
        emitted(true);
      } else {
        if (afterText) {
          out.newline();
          emitted(false);
        }
        if (k != 0) nest(k);
      }
      break;
    }
  }
}

}  // namespace pretty::annotated::detail
#pragma GCC visibility pop
