#pragma once
// Rendering the parts of a document that have one layout only (what vcat, hcat, the
// composition operators, nest, annotate and the wrappers build) without reducing
// them: their reduced form leaves nothing to choose, so it is not built. A loop walks
// the composition nodes as they are, keeps the right-hand operands still to place on
// an explicit stack, and hands the line ends, text pieces and nesting of the reduced
// form straight to a display. Nothing is allocated per node, and what has been
// walked is released unless someone else holds it.
//
// Choices (the Unions that sep and fsep make) are settled on the way, as the layout
// search settles them: the first alternative is measured up to the end of its first
// line, walking on into the operands still pending through a view of the stack that
// leaves it as it was, and a choice on that line is settled by measuring in turn. A
// field that is the deferred reduction of a composition (a nest's, a line end's or a
// piece's `source`) is walked as that composition, so nesting below choices stays on
// the explicit stack too. A piece opening the head of a sep or fsep says so (its
// `source` is a SepHead): the list's rest then waits on the stack while the head is
// walked, and the choice at the head's end is made when the head ends, so that heads
// nested in heads are not reduced one level at a time. That choice is not built either:
// its first alternative, the rest joining the head's line, is measured and walked as
// the rest's own compositions, kept to one line (a stretch marked on the stack, in which
// every choice takes its first alternative and a line end leaves no layout); its second
// is the rest below. Measures take the same ways, so a document the caller holds is
// left as it was, none of the reductions it keeps for a sep's rest made: rendering it
// keeps nothing of what was measured, and left mode, which walks a whole one-line form
// to see that it has a layout, walks it once. What the walk cannot settle, or a node
// out of place, is reduced from there and left to the general renderer.
//
// Two shapes are walked without building their per-element nodes: the rest of an
// hcat, hsep or vcat is taken from its list element by element, and an fsep or fcat
// of one-line texts is filled by column arithmetic (see fillPlainPieces).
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
// passes its flag on to the junction below it. A q that only nodes built by hand
// make (nests of nothing, say) is attached by reduction itself.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "pretty/annotated/combinators.hpp"
#include "pretty/annotated/doc.hpp"

#pragma GCC visibility push(default)
namespace pretty::annotated::detail {

// What an operand reduces to, as far as attaching it is concerned: Empty; something
// that opens with a piece, a line end, a choice or no layout, after some nesting; or a
// shape that only nodes built by hand make, which reduction itself must attach (see
// reducesToSlowly).
enum class Reduces { Nothing, Something, ByHand };

// The first node down d's left operands that is not a composition: a piece, a line
// end, a choice, a nest or an empty node. With Force, every node on the way is
// forced; without, null when one of them is not evaluated yet.
template <class A, bool Force>
[[gnu::always_inline]] inline const DocNode<A>* leftmostNode(const Doc<A>& d) {
  for (const Doc<A>* p = &d;;) {
    const DocNode<A>* n = Force ? &p->node() : p->ifEvaluated();
    if (!n) return nullptr;
    const DocKind kind = kindOf(*n);
    if (kind == DocKind::Beside)
      p = &std::get_if<Beside<A>>(n)->left;
    else if (kind == DocKind::Above)
      p = &std::get_if<Above<A>>(n)->upper;
    else
      return n;
  }
}
// Most operands lead down their left sides to a piece, a line end or a choice, with
// no nest or empty node on the way: that is something, with no nests.
template <class A>
bool leadsToSomething(const DocNode<A>* n) {
  return n && !std::holds_alternative<Empty>(*n) && !std::holds_alternative<Nest<A>>(*n);
}

template <class A>
Reduces reducesToSlowly(const Doc<A>& d, Int& nests);

// Which of those d reduces to; for Something, `nests` is the sum of the nest amounts
// its reduced form starts with. The common case, with the left operands evaluated
// already, is looked at in place; the rest out of line.
template <class A>
[[gnu::always_inline]] inline Reduces reducesTo(const Doc<A>& d, Int& nests) {
  if (!leadsToSomething(leftmostNode<A, false>(d))) return reducesToSlowly(d, nests);
  nests = 0;
  return Reduces::Something;
}

// Only nodes built by hand make an operand whose leftmost operand reduces to nothing, or
// a nest of nothing, of no layout or of a composition. What reduction makes of them
// depends on more than their leading nests (a vertical drops the nests of a lower operand
// of nests only, and mkNest drops those before a NoDoc), so the walk leaves attaching
// them to reduction.
template <class A>
Reduces reducesToSlowly(const Doc<A>& d, Int& nests) {
  nests = 0;
  if (isEmptyNode(d)) return Reduces::Nothing;
  const DocNode<A>* n = leftmostNode<A, true>(d);
  if (std::holds_alternative<Empty>(*n)) return Reduces::ByHand;  // below a composition
  for (bool nested = false;; nested = true) {
    switch (kindOf(*n)) {
      case DocKind::Nest: {
        const auto& k = std::get<Nest<A>>(*n);
        nests = addSat(nests, k.amount);
        if (deferredSource(k)) return Reduces::Something;  // its reduction opens with text
        n = &k.doc.node();
        continue;
      }
      case DocKind::NoDoc:
        return nested ? Reduces::ByHand : Reduces::Something;
      case DocKind::TextBeside:
      case DocKind::NilAbove:
      case DocKind::Union:
        return Reduces::Something;
      default:
        return Reduces::ByHand;
    }
  }
}

// A stack kept in fixed-size chunks linked downwards: it grows without copying what
// it holds, and a deep document's million entries never need one large block (not
// even an array of chunk pointers). Each chunk is a block of kBlockBytes from the
// cells' slabs (see PendingStack for the size chosen).
template <class T, std::size_t kBlockBytes = platform::detail::kCellBlockMax>
class ChunkedStack {
 public:
  using value_type = T;
  ChunkedStack() = default;
  ChunkedStack(const ChunkedStack&) = delete;
  ChunkedStack& operator=(const ChunkedStack&) = delete;
  ~ChunkedStack() {
    while (size_ > 0) pop_back();
    freeChunk(spare_);
  }

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  T& back() { return *slot(inTop_ - 1); }

  // An entry, read from the top down without popping.
  class Cursor {
   public:
    const T& operator*() const {
      return *std::launder(reinterpret_cast<const T*>(static_cast<const Chunk*>(chunk_)->bytes) + index_);
    }
    void down() {
      if (index_ > 0) {
        --index_;
      } else {
        chunk_ = static_cast<const Chunk*>(chunk_)->below;
        index_ = kChunk - 1;
      }
    }

   private:
    friend class ChunkedStack;
    Cursor(const void* chunk, std::size_t index) : chunk_(chunk), index_(index) {}
    const void* chunk_;  // a Chunk, declared below
    std::size_t index_;
  };
  // The top entry; only for a stack that is not empty.
  Cursor top() const { return Cursor(top_, inTop_ - 1); }
  [[gnu::always_inline]] void push_back(T&& value) {
    pushMade([&]() -> T&& { return std::move(value); });
  }
  // Pushes the entry that make() returns, made straight in its slot: no temporary to
  // move there and destroy.
  template <class Make>
  [[gnu::always_inline]] void pushMade(Make&& make) {
    if (!top_ || inTop_ == kChunk) [[unlikely]]
      addChunk();
    ::new (static_cast<void*>(slot(inTop_))) T(make());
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
    if (top_) fetchAhead();
    freeChunk(spare_);
    spare_ = emptied;
  }

 private:
  static constexpr std::size_t kChunk =
      sizeof(T) + sizeof(void*) <= kBlockBytes ? (kBlockBytes - sizeof(void*)) / sizeof(T) : 1;
  struct Chunk {
    Chunk* below = nullptr;
    alignas(T) unsigned char bytes[sizeof(T) * kChunk];
  };
  // A chunk takes a whole block of kBlockBytes, so that it is one of the blocks that
  // size's cells free.
  static constexpr std::size_t kChunkBytes = std::max(sizeof(Chunk), kBlockBytes);
  static Chunk* newChunk() { return ::new (platform::detail::cellAllocate(kChunkBytes)) Chunk; }
  static void freeChunk(Chunk* c) noexcept {
    if (c) platform::detail::cellFree(c, kChunkBytes);
  }
  T* slot(std::size_t i) { return std::launder(reinterpret_cast<T*>(top_->bytes) + i); }
  // The entries of a deep stack were pushed long ago: their chunks, and the cells they
  // lead to, have left the processor's caches. As the top moves down into a chunk, the
  // chunk below it and what the top chunk's entries lead to are asked for ahead of use.
  // Inlined: GCC takes a call that only reads and prefetches for one without effect,
  // and drops it.
  [[gnu::always_inline]] void fetchAhead() const noexcept {
    if (top_->below) __builtin_prefetch(top_->below);
    for (std::size_t i = 0; i < kChunk; ++i) std::launder(reinterpret_cast<const T*>(top_->bytes) + i)->prefetch();
  }
  [[gnu::noinline]] void addChunk() {
    Chunk* c = spare_ ? std::exchange(spare_, nullptr) : newChunk();
    c->below = top_;
    top_ = c;
    inTop_ = 0;
  }

  Chunk* top_ = nullptr;
  Chunk* spare_ = nullptr;
  std::size_t inTop_ = 0;  // entries in the top chunk
  std::size_t size_ = 0;
};

// A stack seen through: pushes go to a small stack of its own and pops go on below
// into the stack it was made over, which stays as it was.
template <class Base>
class OverlayStack {
 public:
  using value_type = typename Base::value_type;
  static OverlayStack over(const Base& base) { return OverlayStack(base); }
  static OverlayStack over(const OverlayStack& other) { return other; }

  bool empty() const { return size() == 0; }
  std::size_t size() const { return belowCount_ + mine_.size(); }
  value_type& back() {
    if (mine_.empty()) {  // changing an entry below changes a copy of it
      mine_.push_back(**below_);
      dropBelow();
    }
    return mine_.back();
  }
  void push_back(value_type value) { mine_.push_back(std::move(value)); }
  template <class Make>
  void pushMade(Make&& make) {
    mine_.push_back(make());
  }
  void pop_back() {
    if (!mine_.empty())
      mine_.pop_back();
    else
      dropBelow();
  }

 private:
  explicit OverlayStack(const Base& base)
      : below_(base.empty() ? std::nullopt : std::optional(base.top())), belowCount_(base.size()) {}
  void dropBelow() {
    if (--belowCount_ > 0) below_->down();
  }
  std::optional<typename Base::Cursor> below_;
  std::size_t belowCount_;
  std::vector<value_type> mine_;
};

// What only a sep's or a list's entry on the walk's stack needs, and the nests dropped
// for an entry: kept apart from the entry (see PendingOperand).
template <class A>
struct PendingDetails {
  DocList<A> sepRest;             // a sep's or a list's rest
  std::size_t breaksAtPush = 0;   // SepWalkState::breaks when pushed
  Int dropped = 0;                // nests dropped for this entry and those below
  Int droppedBelow = 0;           // nests dropped by the first sep below
};

// A value in a block of its own from the cells' slabs, or nothing; copies copy the value.
template <class T>
class Boxed {
 public:
  Boxed() = default;
  Boxed(const Boxed& o) : p_(o.p_ ? make(*o.p_) : nullptr) {}
  Boxed(Boxed&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Boxed& operator=(Boxed o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Boxed() {
    if (p_) {
      p_->~T();
      platform::detail::cellFree(p_, sizeof(T));
    }
  }
  const T* get() const { return p_; }
  // The value, made on first use.
  T& value() {
    if (!p_) p_ = make(T{});
    return *p_;
  }

 private:
  template <class V>
  static T* make(V&& v) {
    void* block = platform::detail::cellAllocate(sizeof(T));
    try {
      return ::new (block) T(std::forward<V>(v));
    } catch (...) {
      platform::detail::cellFree(block, sizeof(T));
      throw;
    }
  }
  T* p_ = nullptr;
};

// A right operand waiting for the end of its left one, or the rest of a sep waiting
// for the end of its head.
//
// While a sep's head stays on the line it began on (no line end and no second
// alternative taken since), the sep offers, at the head's end, to join the rest on
// that line; once not, the rest goes below like a `$$` operand allowing overlap. Such
// a sep drops the nests that come straight after a piece: the innermost one does, so
// that they are passed for what is pending above it but not for it or below it.
//
// Most entries are an operand and the column its left side began at; what only seps,
// lists and dropped nests need is kept in a block of its own, made when first set, so
// that the common entry stays four words.
template <class A>
struct PendingOperand {
  Doc<A> rest;
  Int origin;         // `at` where the left operand began
  bool vertical;
  bool flag;          // beside and sep: a space between; above: never overlap
  bool reassociated;  // an above reduced as part of the one below it (see above)
  bool sepTail = false;
  bool sepFill = false;  // an fsep's: the rest is filled, not stacked
  // The rest of a list that hcat, hsep or vcat composes, rest standing empty for it: its
  // elements are taken from sepRest as they come (see Beside::list).
  bool listTail = false;
  bool listFlag = false;  // the flag of the list's own junctions
  // Where a one-line stretch ends (see FixedWalk::oneLine); nothing to attach.
  bool oneLineEnd = false;
  Boxed<PendingDetails<A>> details = {};
  [[gnu::always_inline]] void prefetch() const noexcept { rest.prefetch(); }

  DocList<A>& sepRest() { return details.value().sepRest; }
  std::size_t breaksAtPush() const { return details.get() ? details.get()->breaksAtPush : 0; }
  Int dropped() const { return details.get() ? details.get()->dropped : 0; }
  Int droppedBelow() const { return details.get() ? details.get()->droppedBelow : 0; }
  void dropMore(Int n) {
    if (n != 0) details.value().dropped = addSat(dropped(), n);
  }
  void dropMoreBelow(Int n) {
    if (n != 0) details.value().droppedBelow = addSat(droppedBelow(), n);
  }
  // Nests dropped by the first sep from this entry down: this one, when it is a sep's.
  void dropAtFirstSep(Int n) {
    if (sepTail)
      dropMore(n);
    else
      dropMoreBelow(n);
  }
};

// The renderer's stack of pending operands. Its chunks are blocks of a document
// cell's size: walking down a composition frees its cell as it pushes the operand, so
// the stack grows in the blocks the document gives back instead of in fresh memory.
template <class A>
inline constexpr std::size_t kPendingChunkBytes =
    std::min(sizeof(platform::detail::LazyCell<DocNode<A>>), platform::detail::kCellBlockMax);
template <class A>
using PendingStack = ChunkedStack<PendingOperand<A>, kPendingChunkBytes<A>>;

// What the walk counts for the seps pending.
struct SepWalkState {
  bool afterPiece = false;     // the last thing passed was a piece
  std::size_t openHeads = 0;   // pending seps whose heads are still on their line
  std::size_t breaks = 0;      // the times those heads left their lines
};

// The offset at which what a pending entry holds goes on, `at` being the column now.
template <class A>
Int pendingOffset(const PendingOperand<A>& op, Int at) {
  return addSat(subSat(op.origin, at), op.dropped());
}

// Pops the top entry, handing the nests dropped on its way to the one below.
template <class A, class Stack>
PendingOperand<A> popPending(Stack& pending) {
  PendingOperand<A> op = std::move(pending.back());
  pending.pop_back();
  if (!pending.empty() && (op.dropped() != 0 || op.droppedBelow() != 0)) {
    PendingOperand<A>& below = pending.back();
    below.dropMore(op.dropped());
    below.dropAtFirstSep(op.droppedBelow());
  }
  return op;
}

// The entry for a composition's operand, which may be the deferred composition of a
// list's rest. Both ways return a new entry, never a named one, so that a stack's
// pushMade makes it straight in its slot; inlined, so that the common entry is made
// there field by field.
template <class A, class List>
PendingOperand<A> listRestOperand(List&& list, Int origin, bool vertical, bool flag, bool reassociated) {
  PendingOperand<A> op{Doc<A>(), origin, vertical, flag, reassociated};
  op.listTail = true;
  op.listFlag = flag;
  op.sepRest() = std::forward<List>(list);
  return op;
}
template <class A, class List>
[[gnu::always_inline]] inline PendingOperand<A> pendingOperand(Doc<A> operand, List&& list, Int origin,
                                                               bool vertical, bool flag, bool reassociated) {
  if (list.empty() || operand.isEvaluated()) return {std::move(operand), origin, vertical, flag, reassociated};
  return listRestOperand<A>(std::forward<List>(list), origin, vertical, flag, reassociated);
}

// Gives a list's rest entry the composition it stands for, as the list defers it.
template <class A>
PendingOperand<A> composed(PendingOperand<A> op) {
  if (op.listTail) {
    op.rest = composeLater(op.vertical, op.listFlag, op.sepRest());
    op.listTail = false;
    op.sepRest() = {};
  }
  return op;
}

// The lower operand of a vertical entry op, popped: a re-associated junction has the
// ones below it that reduction took along in its lower operand, which are popped too.
template <class A, class Stack>
Doc<A> lowerOperand(const PendingOperand<A>& op, Stack& pending) {
  std::vector<PendingOperand<A>> group;  // the junctions below op that it took along
  for (bool along = op.reassociated; along && !pending.empty(); along = group.back().reassociated)
    group.push_back(composed(popPending<A>(pending)));
  Doc<A> lower = group.empty() ? op.rest : group.back().rest;
  for (std::size_t i = group.size(); i-- > 0;) {
    const Doc<A>& upper = i == 0 ? op.rest : group[i - 1].rest;
    lower = Doc<A>(Above<A>{upper, group[i].flag, lower});
  }
  return lower;
}

// What is left of a document, reduced: d (a composition operand when `operand`,
// else a field of a reduced node) followed by the operands still pending.
template <class A>
Doc<A> reducedRest(const Doc<A>& d, bool operand, PendingStack<A>& pending, Int at,
                   const SepWalkState& sep) {
  Doc<A> r = operand ? reduceDoc(d) : d;
  while (!pending.empty()) {
    PendingOperand<A> op = composed(popPending<A>(pending));
    if (op.oneLineEnd) {
      r = docOf(oneLiner(r));
      continue;
    }
    if (op.sepTail) {
      const Int k = pendingOffset(op, at);
      const DocList<A>& ys = op.sepRest();
      if (sep.breaks > op.breaksAtPush())
        r = docOf(aboveNest(r, false, k, belowRest(op.sepFill, op.flag, ys)));
      else
        r = docOf(!sep.afterPiece  ? sepOrFill1(op.sepFill, op.flag, r, k, ys)
                  : op.sepFill ? fillNB(op.flag, r, k, ys)
                               : sepNB(op.flag, r, k, ys));
      continue;
    }
    if (!op.vertical) {
      r = docOf(beside(r, op.flag, reduceLater(op.rest)));
      continue;
    }
    r = docOf(aboveNest(r, op.flag, pendingOffset(op, at), reduceLater(lowerOperand(op, pending))));
  }
  return r;
}

// How a choice between two layouts is settled: by the first or the second, by the
// general renderer (the walk cannot tell), or not at all because a measure is done.
enum class Choice { First, Second, Unknown, Stop };

// How a walk ended: the document is done, its measure is done, or the rest goes to the
// general renderer from the node it stopped at.
enum class WalkEnd { Done, Stopped, Handover };

// Measures the first line of a layout while it is walked, as `fits` does (a budget of
// columns), or only whether the layout exists at all (left mode's chooser).
template <class A>
struct FirstLineMeasure {
  Int budget;
  bool lineStart;           // no text yet on the line measured
  bool existence = false;   // only whether a layout exists, whatever its width
  bool done = false;
  bool fits = false;
  bool unknown = false;     // met what only the general renderer reports
  bool fitsWhateverFollows = false;  // see choose(FirstLineMeasure&, ..., JoinedRest)

  bool stopped() const { return done; }
  void stop(bool result) {
    done = true;
    fits = result;
  }
  void newline() { stop(true); }
  void text(const AnnotDetails<A>& s) {
    lineStart = false;
    if (existence) return;
    budget = subSat(budget, annotSize(s));
    if (budget < 0) stop(false);
  }
  // A nest at the start of the line measured is out of place for `fits`.
  void nest(Int) {
    if (lineStart && !existence) {
      unknown = true;
      done = true;
    }
  }
  bool noLayout() {
    stop(false);
    return true;
  }
};

// How a display settles a fill's choice before a plain element (see
// FixedWalk::fillPlainPieces): by the columns left on the line, never joining, joining
// whenever another choice follows, or only through the general walk.
struct PlainFill {
  enum class Kind { General, Budget, NeverJoin, JoinWhileChoices };
  Kind kind;
  Int budget = 0;  // for Budget: the columns the line has left
};

// A measure does not fill: its walk is a view of the renderer's stack.
template <class A>
PlainFill plainFill(const FirstLineMeasure<A>&) {
  return {PlainFill::Kind::General};
}

// The first alternative where a sep's head ends on the line it began, as the walk takes
// it without building it: the rest joins that line, kept to one line. For a sep, that
// is the hsep of the rest; for a fill, its next element, as the head of the filling of
// what follows it. `offset` is where the rest would go below, from here.
template <class A>
struct JoinedRest {
  bool fill;
  bool space;
  Int offset;
  DocList<A> rest;  // for a fill, its first element is the one that joins

  // Whether the other alternative, the rest below at `offset`, starts a new line: the
  // offset is not positive and the rest's first element opens with a piece, a line end
  // or a choice, with no nest first to add to the offset.
  bool belowStartsALine() const {
    return offset <= 0 && leadsToSomething(leftmostNode<A, false>(rest.front()));
  }
};

// The walk of the parts of a document with one layout, from the node d with the right
// operands still pending. Stack is the renderer's own stack, or a view of it that a
// measure of one alternative pops from without changing it.
template <class A, class Stack>
struct FixedWalk {
  Stack& pending;
  Doc<A> d;
  Int at = 0;
  std::size_t untouched = 0;  // pending operands from here on have an empty left so far
  bool afterText = false;
  bool operand = true;  // d is a composition operand, not a field of a reduced node
  bool upperOfAbove = false;
  SepWalkState sep = {};
  // Within what a sep's first alternative keeps to one line (the reduced form's
  // oneLiner), up to the entry marking its end: every choice takes its first
  // alternative, and a line end leaves no layout.
  bool oneLine = false;
  static constexpr bool kMainWalk = std::is_same_v<Stack, PendingStack<A>>;

  // The heads of the pending seps still on their lines leave them here.
  void headsLeaveTheirLines() {
    if (sep.openHeads == 0) return;
    ++sep.breaks;
    sep.openHeads = 0;
  }

  // Walks the first alternative of a choice from here, with what is pending after it,
  // and tells whether the measure takes it; nothing of this walk changes. The
  // alternative is a reduced document, or the rest of a sep joining its head's line.
  template <class First>
  Choice measure(const First& first, FirstLineMeasure<A>& m) const {
    using View = OverlayStack<PendingStack<A>>;
    View view = View::over(pending);
    FixedWalk<A, View> trial{view, Doc<A>(), at, untouched, afterText, false, false, sep, oneLine};
    trial.begin(m, first);
    const WalkEnd end = trial.run(m);
    if (end == WalkEnd::Handover || m.unknown) return Choice::Unknown;
    if (end == WalkEnd::Done) return Choice::First;  // the layout ends on this line
    if (m.fitsWhateverFollows) return Choice::First;
    return m.fits ? Choice::First : Choice::Second;
  }

  // Where a walk of an alternative begins.
  template <class Out>
  void begin(Out&, const Doc<A>& alternative) {
    sep.afterPiece = false;
    d = alternative;
  }
  template <class Out>
  void begin(Out& out, JoinedRest<A> joined) {
    join(out, std::move(joined));
  }

  // Takes the rest of a sep joining its head's line: the stretch that must stay on one
  // line is marked on the stack (unless the walk is in one already), and the rest goes
  // on beside the head as a right operand would, or, for a fill, the next element does
  // as the head of the filling of the elements after it.
  template <class Out>
  void join(Out& out, JoinedRest<A> joined) {
    sep.afterPiece = false;  // the alternative begins here
    DocList<A>& ys = joined.rest;
    Doc<A> next;
    if (joined.fill) {
      next = ys.front();
      ys.pop_front();
      // The filling's rest waits as a sep's does; below, it would go where the sep's would.
      PendingOperand<A> tail{Doc<A>(), addSat(at, joined.offset), false, joined.space, false};
      tail.sepTail = true;
      tail.sepFill = true;
      PendingDetails<A>& details = tail.details.value();
      details.sepRest = std::move(ys);
      details.breaksAtPush = sep.breaks;
      pending.push_back(std::move(tail));
      ++sep.openHeads;
    }
    if (!oneLine) {
      PendingOperand<A> end{Doc<A>(), at, false, false, false};
      end.oneLineEnd = true;
      pending.push_back(std::move(end));
      oneLine = true;
    }
    if (!joined.fill) {  // the right operand of the head, or a list's rest when there is more than one
      if (ys.size() == 1)
        pending.push_back(PendingOperand<A>{ys.front(), at, false, joined.space, false});
      else
        pending.push_back(listRestOperand<A>(std::move(ys), at, false, joined.space, false));
    }
    untouched = pending.size();  // what joins has the head before it
    if (!joined.fill) {
      d = Doc<A>();  // the rest is attached from the stack
      operand = false;
      return;
    }
    if (joined.space) text(out, spaceText<A>(), 1);
    d = std::move(next);  // it opens with a piece or a line end: no nests to drop
    operand = true;
  }

  // Whether the rest ys of a sep whose head ended on its line can join that line as
  // `join` takes it: something in it, and for a fill, a next element (empty ones
  // passed, as the choice passes them) that opens with a piece or a line end.
  bool joinable(bool fill, DocList<A>& ys) {
    if (!afterText) return false;  // the head's end is not after its text
    if (!fill) {
      Int nests;
      if (!ys.empty() && reducesTo(ys.front(), nests) == Reduces::Something) return true;  // as a rule
      for (DocList<A> rest = ys; !rest.empty(); rest.pop_front()) {
        const Reduces what = reducesTo(rest.front(), nests);
        if (what != Reduces::Nothing) return what == Reduces::Something;  // by hand: the reduced choice
      }
      return false;
    }
    while (!ys.empty() && isEmptyNode(ys.front())) ys.pop_front();
    if (ys.empty()) return false;
    const DocKind kind = kindOf(*leftmostNode<A, true>(ys.front()));
    return kind == DocKind::TextBeside || kind == DocKind::NilAbove;
  }

  // Where a sep's head ends on its line, with the rest ys at offset k: the rest joins the
  // line or goes below, settled as a choice is (in a one-line stretch, it joins),
  // without building the choice, so that neither alternative is reduced. Sets d to go
  // on from, or returns how the walk ends. What `join` cannot take is left to the
  // reduced choice, which the walk meets next.
  template <class Out>
  std::optional<WalkEnd> settleHeadEnd(Out& out, bool fill, bool g, Int k, DocList<A>& ys) {
    operand = false;
    if (!joinable(fill, ys)) {
      d = docOf(fill ? fillChoice(g, k, ys) : sepChoice(g, k, ys));
      return std::nullopt;
    }
    JoinedRest<A> joined{fill, g, k, std::move(ys)};
    switch (oneLine ? Choice::First : choose(out, *this, std::as_const(joined))) {
      case Choice::First:
        join(out, std::move(joined));
        return std::nullopt;
      case Choice::Second:
        headsLeaveTheirLines();
        sep.afterPiece = false;
        d = docOf(fill ? fillBelow(g, k, joined.rest) : sepBelow(k, joined.rest));
        return std::nullopt;
      case Choice::Unknown:
        d = docOf(fill ? fillChoice(g, k, joined.rest) : sepChoice(g, k, joined.rest));
        return WalkEnd::Handover;
      case Choice::Stop:
        break;
    }
    return WalkEnd::Stopped;
  }

  // Whether entry attaches an operand that only nodes built by hand make. An empty
  // operand above it in a re-associated vertical then matters: the lower operand it
  // heads is nested by mkNest 0, which drops a nest of nothing or the nests before a
  // NoDoc.
  bool attachesByHand(PendingOperand<A>& entry) {
    Int nests;
    if (!entry.listTail) return reducesTo(entry.rest, nests) == Reduces::ByHand;
    for (DocList<A> ys = entry.sepRest(); !ys.empty(); ys.pop_front()) {
      const Reduces what = reducesTo(ys.front(), nests);
      if (what != Reduces::Nothing) return what == Reduces::ByHand;
    }
    return false;
  }

  // Attaches op, whose operand only nodes built by hand make (see reducesToSlowly), by
  // reduction's own rules: returns the reduced form of what follows, the junction
  // made. After a line end or an empty left operand there is no line to join.
  Doc<A> attachedByReduction(const PendingOperand<A>& op, bool leftEmpty) {
    const bool afterLine = afterText && !leftEmpty;
    if (!op.vertical) {
      Doc<A> q = reduceLater(op.rest);
      return afterLine ? docOf(nilBeside(op.flag, std::move(q))) : q;
    }
    const Int k = pendingOffset(op, at);
    Doc<A> q = reduceLater(lowerOperand(op, pending));
    untouched = std::min(untouched, pending.size());
    return afterLine ? docOf(nilAboveNest(op.flag, k, std::move(q))) : docOf(mkNest(k, std::move(q)));
  }

  // What the walk passes, handed to out with the columns and sep state kept up to date.
  void emitted(bool text) {
    untouched = pending.size();
    afterText = text;
  }
  template <class Out>
  [[gnu::always_inline]] void text(Out& out, const AnnotDetails<A>& s, Int width) {
    out.text(s);
    at = addSat(at, width);
    emitted(true);
    sep.afterPiece = true;
  }
  // Nests straight after a piece: the innermost sep whose head is on its line drops them.
  void dropForSeps(Int n) {
    if (!sep.afterPiece || sep.openHeads == 0 || n == 0) return;
    pending.back().dropAtFirstSep(n);
  }
  template <class Out>
  void nest(Out& out, Int n) {
    out.nest(n);
    at = addSat(at, n);
    emitted(false);
    dropForSeps(n);
  }
  template <class Out>
  void newline(Out& out) {
    headsLeaveTheirLines();
    out.newline();
    emitted(false);
    sep.afterPiece = false;
  }

  // Filling plain pieces without building the choices between them.
  //
  // Where an fsep's (or fcat's) head ends on its line, with the rest at offset k, the
  // choice is between joining the next element y to this line (a space first for
  // fsep) and filling on after it, or putting y on a new line at offset k. For a plain
  // y (one line of text of width w >= 0, nothing after it) the alternatives read:
  // - first: [space] y, then the same choice again with k - g - w (g the space);
  // - second, when k <= 0: a line end, a nest of k, y, then the same choice with -w.
  //   (With k > 0 the second pads this line instead; that is left to the general walk.)
  // Page mode takes the first when its first line fits the budget b = min(w, ribbon) -
  // sl. Its first line is [space] y, then the next choice: if that one's first line
  // fits, so does this one; if not, its second alternative ends the line (k stays <= 0
  // from here on), so this one fits too. Only columns decide, then, as long as the
  // line ends within plain elements: y joins when b - g - w >= 0 and, going on along
  // the list, some plain element overflows the budget left before anything else (or
  // the list's end, after which what follows the list would be measured) comes up.
  // All the elements up to that one join; it goes on a new line and filling restarts
  // there. One-line mode always takes the second; left mode takes the first when a
  // choice follows y, which a plain next element makes sure of. Empty elements are
  // passed over, as the choice passes them. Anything else goes to the general walk
  // from the element it stands at, with the same k and rest.
  //
  // Returns whether the list is done; else k and ys are where the general walk goes on.
  template <class Out>
  bool fillPlainPieces(Out& out, bool g, Int& k, DocList<A>& ys) {
    if (!kMainWalk || oneLine || k > 0) return false;
    std::size_t joining = 0;  // elements ahead known to join this line
    for (;;) {
      while (!ys.empty() && knownEmpty(ys.front())) ys.pop_front();
      if (ys.empty()) return true;
      // The elements known to join were found plain by the look ahead already.
      const TextBeside<A>* y = joining > 0 ? &std::get<TextBeside<A>>(ys.front().node()) : plainPiece(ys.front());
      if (!y) return false;
      const Int w = annotSize(y->details);
      if (joining == 0) {
        const std::optional<std::size_t> known = plainPiecesJoining(plainFill(out), g, ys);
        if (!known) return false;
        joining = *known;
      }
      if (joining > 0) {
        --joining;
        if (g) text(out, spaceText<A>(), 1);
        const Int origin = addSat(at, g ? subSat(k, 1) : k);
        text(out, y->details, w);
        k = subSat(origin, at);
      } else {
        newline(out);
        if (k != 0) nest(out, k);
        const Int origin = at;
        text(out, y->details, w);
        k = subSat(origin, at);
      }
      ys.pop_front();
    }
  }

  // How many elements from ys's front on join the current line, by the rule above;
  // nothing when columns alone do not tell.
  static std::optional<std::size_t> plainPiecesJoining(const PlainFill& rule, bool g, DocList<A> ys) {
    if (rule.kind == PlainFill::Kind::General) return std::nullopt;
    if (rule.kind == PlainFill::Kind::NeverJoin) return 0;
    Int budget = rule.budget;
    for (std::size_t n = 0;; ++n) {
      if (n > 0) ys.pop_front();
      while (!ys.empty() && knownEmpty(ys.front())) ys.pop_front();
      const TextBeside<A>* y = ys.empty() ? nullptr : plainPiece(ys.front());
      if (rule.kind == PlainFill::Kind::JoinWhileChoices) {
        if (n == 1 && y) return 1;
        if (n == 0) continue;
        return std::nullopt;
      }
      if (!y) return std::nullopt;
      budget = subSat(subSat(budget, g ? 1 : 0), annotSize(y->details));
      if (budget < 0) return n;
    }
  }

  // A piece beside its right operand, as in `char '(' <> d`: the piece goes out and the
  // walk goes on with the operand, as pushing the operand and popping it after the piece
  // would, without the round trip through the stack. Only the main walk takes this
  // way (a display never stops); false when the left operand is not a lone piece or
  // the right one does not turn out to hold something.
  template <class Out>
  bool besidePiece(Out& out, const Beside<A>& b) {
    if (!b.list.empty() && !b.right.isEvaluated()) return false;
    const TextBeside<A>* t = lonePiece(b.left);
    if (!t) return false;
    const Int origin = at;
    text(out, t->details, annotSize(t->details));
    Int nests;
    if (reducesTo(b.right, nests) != Reduces::Something) {
      // Passed over as the pop would pass it, from the state the piece left.
      pending.push_back(PendingOperand<A>{b.right, origin, false, b.space, false});
      untouched = pending.size();
      d = Doc<A>();
      operand = false;
      return true;
    }
    at = subSat(at, nests);  // dropped: they will be passed without counting
    if (b.space) text(out, spaceText<A>(), 1);
    dropForSeps(-nests);
    if (d.unsharedValue())  // as in enterComposition
      d.replaceUnshared(std::move(const_cast<Beside<A>&>(b).right));
    else
      d = b.right;
    operand = true;
    return true;
  }

  // Goes into c, the composition in d's node: its second operand waits on the stack and
  // the walk goes on with its first. When d holds its cell alone (see
  // Lazy::unsharedValue), the operands are moved out of it, d being replaced right
  // after: that spares the counts of a copy and of a release for each. The cell's value
  // is not itself const, so moving out of it is sound.
  template <class C>
  [[gnu::always_inline]] void enterComposition(const C& c, Doc<A> C::*first, Doc<A> C::*second, bool vertical,
                                               bool flag, bool reassociated) {
    if (d.unsharedValue()) {
      C& own = const_cast<C&>(c);
      pending.pushMade([&] {
        return pendingOperand(std::move(own.*second), std::move(own.list), at, vertical, flag, reassociated);
      });
      d.replaceUnshared(std::move(own.*first));
      return;
    }
    pending.pushMade([&] { return pendingOperand(c.*second, c.list, at, vertical, flag, reassociated); });
    d = c.*first;
  }

  // What a line end in a one-line stretch leaves: no layout.
  static Doc<A> noDocument() { return Doc<A>(NoDoc{}); }

  // A piece with nothing after it and no composition behind it.
  static const TextBeside<A>* lonePiece(const Doc<A>& d) {
    const DocNode<A>* n = d.ifEvaluated();
    const auto* t = n ? std::get_if<TextBeside<A>>(n) : nullptr;
    return t && knownEmpty(t->doc) && knownEmpty(t->source) ? t : nullptr;
  }

  // A one-line piece of text of a known, non-negative width with nothing after it.
  static const TextBeside<A>* plainPiece(const Doc<A>& d) {
    const TextBeside<A>* t = lonePiece(d);
    return t && std::holds_alternative<NoAnnot>(t->details) && annotSize(t->details) >= 0 ? t : nullptr;
  }

  // Calls out.newline(), out.text(piece) and out.nest(amount) for the nodes of the
  // reduced form in order, settling choices through choose(out, walk, first alternative).
  template <class Out>
  WalkEnd run(Out& out) {
    auto text = [&](const AnnotDetails<A>& s, Int width) { this->text(out, s, width); };
    auto nest = [&](Int n) { this->nest(out, n); };
    auto newline = [&] { this->newline(out); };
    for (;;) {
      if (out.stopped()) return WalkEnd::Stopped;
      const DocNode<A>& n = d.node();
      const bool upper = std::exchange(upperOfAbove, false);
      switch (kindOf(n)) {
        case DocKind::NilAbove: {
          if (oneLine) {
            d = noDocument();
            operand = false;
            continue;
          }
          const auto& l = std::get<NilAbove<A>>(n);
          newline();
          const Doc<A>* source = walkableSource(l.source);  // a composition is walked as it is
          operand = source != nullptr;
          d = source ? *source : l.doc;
          continue;
        }
        case DocKind::TextBeside: {
          const auto& t = std::get<TextBeside<A>>(n);
          // The head first, the rest waiting: unless the reduction is at hand already
          // (then it is walked, to share it). Measures take this way too, so that they
          // leave a sep's reduction, kept in the document, unmade.
          const auto* s = std::get_if<SepHead<A>>(&t.source.node());
          if (s && !t.doc.isEvaluated()) {
            if (const TextBeside<A>* piece = oneLine ? lonePiece(s->head) : nullptr) {
              // In a one-line stretch the rest joins the head whatever follows: a head of
              // one piece goes out and the rest is joined to it at once, not waiting on
              // the stack for the head's end.
              const Int width = annotSize(piece->details);
              text(piece->details, width);
              if (out.stopped()) return WalkEnd::Stopped;
              DocList<A> ys = s->rest;
              if (const std::optional<WalkEnd> end = settleHeadEnd(out, s->fill, s->space, subSat(s->offset, width), ys))
                return *end;
              continue;
            }
            PendingOperand<A> tail{Doc<A>(), addSat(at, s->offset), false, s->space, false};
            tail.sepTail = true;
            tail.sepFill = s->fill;
            PendingDetails<A>& details = tail.details.value();
            details.sepRest = kMainWalk ? s->rest.detached() : s->rest;  // a measure's stack is short-lived
            details.breaksAtPush = sep.breaks;
            pending.push_back(std::move(tail));
            ++sep.openHeads;
            d = s->head;
            operand = false;
            continue;
          }
          text(t.details, annotSize(t.details));
          const Doc<A>* source = walkableSource(t.source);
          operand = source != nullptr;
          if (!source && knownEmpty(t.doc)) {  // the end of an operand, d to be replaced
            if (out.stopped()) return WalkEnd::Stopped;
            break;
          }
          d = source ? *source : t.doc;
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
          if (isEmptyNode(k.doc)) return WalkEnd::Handover;
          nest(k.amount);
          d = k.doc;
          operand = false;
          continue;
        }
        case DocKind::Beside: {
          if (!operand) return WalkEnd::Handover;
          const auto& b = std::get<Beside<A>>(n);
          if (kMainWalk && besidePiece(out, b)) continue;
          enterComposition(b, &Beside<A>::left, &Beside<A>::right, false, b.space, false);
          continue;
        }
        case DocKind::Above: {
          if (!operand) return WalkEnd::Handover;
          const auto& a = std::get<Above<A>>(n);
          enterComposition(a, &Above<A>::upper, &Above<A>::lower, true, a.noOverlap, upper);
          upperOfAbove = true;
          continue;
        }
        case DocKind::Union: {
          // The alternatives carry what is pending after the choice, as reduction
          // distributes it over them; both are reduced.
          const auto& u = std::get<Union<A>>(n);
          switch (oneLine ? Choice::First : choose(out, *this, u.first)) {
            case Choice::Unknown:
              return WalkEnd::Handover;
            case Choice::Stop:
              return WalkEnd::Stopped;
            case Choice::First:
              d = u.first;
              break;
            case Choice::Second:
              headsLeaveTheirLines();
              d = u.second;
              break;
          }
          operand = false;
          sep.afterPiece = false;
          continue;
        }
        case DocKind::NoDoc:
          if (out.noLayout()) return WalkEnd::Stopped;
          return WalkEnd::Handover;
        case DocKind::Empty:
          break;  // the end of an operand
        case DocKind::SepHead:
          return WalkEnd::Handover;  // out of place: only ever a source
      }
      // Attach the next right operand that has something in it.
      std::optional<PendingOperand<A>> listRest;  // after an element taken from a list, the list's rest
      for (;;) {
        if (pending.empty()) return WalkEnd::Done;
        if (kMainWalk && !listRest && popLonePiece(out)) continue;
        PendingOperand<A> op = popPending<A>(pending);
        const bool leftEmpty = pending.size() >= untouched;
        untouched = std::min(untouched, pending.size());
        if (op.oneLineEnd) {
          oneLine = false;
          continue;
        }
        if (op.sepTail) {
          Int k = pendingOffset(op, at);
          DocList<A>& ys = op.sepRest();
          if (sep.breaks == op.breaksAtPush()) {  // the head ended on its line: the choice
            --sep.openHeads;
            operand = false;
            if (op.sepFill && fillPlainPieces(out, op.flag, k, ys)) {
              d = Doc<A>();  // the list is done
              break;
            }
            if (const std::optional<WalkEnd> end = settleHeadEnd(out, op.sepFill, op.flag, k, ys)) return *end;
            break;
          }
          op = PendingOperand<A>{op.sepFill ? belowRest(true, op.flag, ys) : composeList(true, false, ys),
                                 addSat(at, k), true, false, false};
        }
        if (op.listTail) listRest = takeListElement(op);
        // A lone piece beside what went before goes out here, as the walk would put it
        // out after attaching it (a piece reduces to itself, with no nests), and the
        // next operand is attached.
        if (kMainWalk && !op.vertical) {
          if (const TextBeside<A>* piece = lonePiece(op.rest)) {
            if (!leftEmpty && afterText && op.flag) text(spaceText<A>(), 1);
            if (listRest) {
              listRest->origin = at;
              pending.push_back(std::move(*listRest));
              listRest.reset();
            }
            text(piece->details, annotSize(piece->details));
            continue;
          }
        }
        Int nests;
        const Reduces what = reducesTo(op.rest, nests);
        if (what == Reduces::Nothing) {
          if (!op.reassociated || pending.empty()) continue;
          if (!attachesByHand(pending.back())) {
            pending.back().flag = op.flag;
            continue;
          }
          // Else reduction attaches the one below, which it takes along with op.
        }
        if (what != Reduces::Something) {
          d = attachedByReduction(op, leftEmpty);
          operand = false;
          break;
        }
        d = std::move(op.rest);
        operand = true;
        // Reduction re-associates the lower operand of a re-associated junction too.
        upperOfAbove = op.reassociated;
        if (leftEmpty) break;
        const Int k = pendingOffset(op, at);
        if (!op.vertical) {
          if (afterText) {
            at = subSat(at, nests);  // dropped: they will be passed without counting
            if (op.flag) text(spaceText<A>(), 1);
            dropForSeps(-nests);     // nor dropped again
          }
        } else if (afterText && !op.flag && addSat(k, nests) > 0) {
          const Int pad = addSat(k, nests);
          out.text(NoAnnot{Str{indent(pad)}, pad});
          at = addSat(at, k);
          emitted(true);
          sep.afterPiece = true;
          dropForSeps(-nests);  // taken into the padding, to be passed without counting
        } else if (afterText && oneLine) {
          d = noDocument();  // a line end
          operand = false;
        } else {
          if (afterText) newline();
          if (k != 0) nest(k);
        }
        break;
      }
      if (listRest) {  // what the composition of the element and the list's rest pushes
        listRest->origin = at;
        pending.push_back(std::move(*listRest));
      }
    }
  }

  // The top entry when it is a lone piece beside or below what went before, with
  // nothing else to it (the most common entry: the `a` of `... <> a` or `... $$ a`, the
  // `)` of parens): the piece goes out from its place on the stack, as the pop below
  // would put it out. False, and the stack as it was, for any other entry, and for a
  // piece below that would be padded onto the last line.
  template <class Out>
  bool popLonePiece(Out& out) {
    PendingOperand<A>& top = pending.back();
    if (top.sepTail || top.listTail || top.oneLineEnd || top.details.get()) return false;
    const TextBeside<A>* piece = lonePiece(top.rest);
    if (!piece) return false;
    if (top.vertical) return popLonePieceBelow(out, top, *piece);
    Doc<A> rest = std::move(top.rest);  // keeps the piece until it is out
    const bool space = top.flag;
    pending.pop_back();
    const bool leftEmpty = pending.size() >= untouched;
    untouched = std::min(untouched, pending.size());
    if (!leftEmpty && afterText && space) text(out, spaceText<A>(), 1);
    text(out, piece->details, annotSize(piece->details));
    rest.drop();
    return true;
  }
  // The same for a lone piece below what went before: on a line of its own at its
  // offset, unless it would be padded onto the last line (left to the general pop).
  // Out of line: folded into popLonePiece, it slows the pop of a piece beside.
  template <class Out>
  [[gnu::noinline]] bool popLonePieceBelow(Out& out, PendingOperand<A>& top, const TextBeside<A>& piece) {
    const bool leftEmpty = pending.size() - 1 >= untouched;
    const Int k = pendingOffset(top, at);
    // Padded onto the last line, or a line end that a one-line stretch has no layout for.
    if (!leftEmpty && afterText && (oneLine || (!top.flag && k > 0))) return false;
    Doc<A> rest = std::move(top.rest);  // keeps the piece until it is out
    pending.pop_back();
    untouched = std::min(untouched, pending.size());
    if (!leftEmpty) {
      if (afterText) newline(out);
      if (k != 0) nest(out, k);
    }
    text(out, piece.details, annotSize(piece.details));
    rest.drop();
    return true;
  }

  // A list's rest entry: its first element when that is at hand and has something in
  // it, with the entry for what follows it (to be pushed once the element is
  // attached), or else the composition the entry stands for.
  static std::optional<PendingOperand<A>> takeListElement(PendingOperand<A>& op) {
    DocList<A>& ys = op.sepRest();
    while (!ys.empty() && knownEmpty(ys.front())) ys.pop_front();
    if (!ys.empty() && ys.front().isEvaluated()) {
      switch (kindOf(ys.front().node())) {
        case DocKind::Empty:
        case DocKind::Nest:
        case DocKind::Beside:
        case DocKind::Above:
          break;
        default: {
          op.rest = ys.front();
          op.listTail = false;
          ys.pop_front();
          // The element's junction with the rest: a vertical one goes along with op's.
          PendingOperand<A> next{Doc<A>(), 0, op.vertical, op.listFlag, op.vertical && op.reassociated};
          if (!ys.empty()) {
            next.listTail = true;
            next.listFlag = op.listFlag;
            // The rest goes on in the same block; op keeps the nests it dropped.
            const Int dropped = op.dropped();
            const Int droppedBelow = op.droppedBelow();
            next.details = std::move(op.details);
            next.details.value() = PendingDetails<A>{std::move(ys)};
            op.dropMore(dropped);
            op.dropMoreBelow(droppedBelow);
          } else {
            ys = {};
          }
          return next;
        }
      }
    }
    op = composed(std::move(op));
    return std::nullopt;
  }
};

// Within a measure: a choice on the line measured is settled by measuring its first
// alternative in turn. When that fits, so does the line; else the second goes on.
template <class A, class Stack, class First>
Choice choose(FirstLineMeasure<A>& m, const FixedWalk<A, Stack>& walk, const First& first) {
  if (m.existence) {
    m.stop(true);  // a choice has a layout
    return Choice::Stop;
  }
  FirstLineMeasure<A> inner{m.budget, m.lineStart};
  const Choice c = walk.measure(first, inner);
  if (c == Choice::First) {
    m.stop(true);
    return Choice::Stop;
  }
  return c;
}
// Where a sep's head ends on the line measured and its rest below would start a new
// line, the line fits whichever way the choice goes: the rest joins it when that fits,
// else the line ends there. The rest joining is walked on all the same, as far as a
// measure of it would go, so that what the layout search looks at is looked at; but
// it is walked by this measure, not by one nested in it, so that measures do not nest
// as deep as such seps do.
template <class A, class Stack>
Choice choose(FirstLineMeasure<A>& m, const FixedWalk<A, Stack>& walk, const JoinedRest<A>& joined) {
  if (m.existence || !joined.belowStartsALine()) return choose<A, Stack, JoinedRest<A>>(m, walk, joined);
  m.fitsWhateverFollows = true;
  return Choice::First;
}

// Walks d while the walk can settle its layout, calling out.newline(), out.text(piece)
// and out.nest(amount) for the nodes of its reduced form in order. Returns nothing when
// the document is done, else the reduced rest from the first node that needs the
// general renderer: a choice the walk cannot settle, or a node out of place (which
// that renderer reports).
template <class A, class Out>
std::optional<Doc<A>> walkFixedLayout(Doc<A> d, Out& out) {
  PendingStack<A> pending;
  FixedWalk<A, PendingStack<A>> walk{pending, std::move(d)};
  if (walk.run(out) == WalkEnd::Done) return std::nullopt;
  return reducedRest(walk.d, walk.operand, pending, walk.at, walk.sep);
}

}  // namespace pretty::annotated::detail
#pragma GCC visibility pop
