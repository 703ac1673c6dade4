#pragma once
// The annotated document and the elements its lines are made of (their text pieces
// are in text_details.hpp, the layout settings in style.hpp).
//
// A document is a shared, memoised, possibly deferred node: Doc<A> is a Lazy of one
// of nine alternatives. Composition records Beside/Above; reduction (combinators.hpp)
// turns them into the reduced form (alternatives Empty to NoDoc) that layout walks.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "fulvane/fulvane.hpp"
#include "platform/lazy.hpp"
#include "pretty/style.hpp"
#include "pretty/text_details.hpp"

#pragma GCC visibility push(default)
namespace pretty::annotated {

// ---- Line elements -----------------------------------------------------------------

struct AnnotStart {
  bool operator==(const AnnotStart&) const = default;
};
struct NoAnnot {
  TextDetails text;
  std::int64_t width;
  bool operator==(const NoAnnot&) const = default;
};
template <class A>
struct AnnotEnd {
  A annotation;
  bool operator==(const AnnotEnd&) const = default;
};
template <class A>
using AnnotDetails = std::variant<AnnotStart, NoAnnot, AnnotEnd<A>>;

// The columns a piece counts for: the stored width of NoAnnot, 0 for the markers.
template <class A>
std::int64_t annotSize(const AnnotDetails<A>& d) {
  const NoAnnot* t = std::get_if<NoAnnot>(&d);
  return t ? t->width : 0;
}

namespace detail {
std::string showIntegral(int prec, long long v);
std::string showUnsigned(unsigned long long v);
std::string showFloating(int prec, double v, bool single);
std::string showString(std::string_view utf8);
std::string showChar(char32_t c);
std::string paren(bool parenthesise, std::string inner);
}  // namespace detail

// Display of an annotation: numbers, characters and strings in literal syntax, any
// other type through a showsPrec(int, const A&) found by argument-dependent lookup.
template <class A>
std::string showAnnotation(int prec, const A& a) {
  if constexpr (std::is_same_v<A, bool>)
    return a ? "True" : "False";
  else if constexpr (std::is_same_v<A, char32_t> || std::is_same_v<A, char>)
    return detail::showChar(static_cast<char32_t>(a));
  else if constexpr (std::is_integral_v<A> && std::is_signed_v<A>)
    return detail::showIntegral(prec, a);
  else if constexpr (std::is_integral_v<A>)
    return detail::showUnsigned(a);
  else if constexpr (std::is_floating_point_v<A>)
    return detail::showFloating(prec, static_cast<double>(a), std::is_same_v<A, float>);
  else if constexpr (std::is_convertible_v<const A&, std::string_view>)
    return detail::showString(a);
  else if constexpr (std::is_same_v<A, std::monostate>)
    return "()";
  else
    return showsPrec(prec, a);
}

template <class A>
std::string showsPrec(int prec, const AnnotDetails<A>& d) {
  if (std::holds_alternative<AnnotStart>(d)) return "AnnotStart";
  if (const NoAnnot* t = std::get_if<NoAnnot>(&d))
    return detail::paren(prec >= 11, "NoAnnot " + showsPrec(11, t->text) + " " + detail::showIntegral(11, t->width));
  return detail::paren(prec >= 11, "AnnotEnd " + showAnnotation(11, std::get<AnnotEnd<A>>(d).annotation));
}
template <class A>
std::string show(const AnnotDetails<A>& d) {
  return showsPrec(0, d);
}

template <class F, class A>
auto fmap(F&& f, const AnnotDetails<A>& d) -> AnnotDetails<std::invoke_result_t<F&, const A&>> {
  using B = std::invoke_result_t<F&, const A&>;
  if (const AnnotEnd<A>* e = std::get_if<AnnotEnd<A>>(&d)) return AnnotEnd<B>{f(e->annotation)};
  if (const NoAnnot* t = std::get_if<NoAnnot>(&d)) return *t;
  return AnnotStart{};
}

// ---- Documents -----------------------------------------------------------------------

template <class A>
class Doc;

// The rest of a list of documents: a position in a shared, immutable vector, so that
// taking the tail copies nothing.
template <class A>
class DocList {
 public:
  DocList() = default;
  explicit DocList(std::vector<Doc<A>> items)
      : items_(std::make_shared<const std::vector<Doc<A>>>(std::move(items))) {}
  bool empty() const { return !items_ || pos_ >= items_->size(); }
  const Doc<A>& front() const { return (*items_)[pos_]; }
  std::size_t size() const { return items_ ? items_->size() - pos_ : 0; }
  // The same rest, in a vector of its own when short, so that holding it does not keep
  // the elements before it alive.
  DocList detached() const {
    if (empty()) return DocList();
    if (pos_ == 0 || size() > 8) return *this;
    return DocList(std::vector<Doc<A>>(items_->begin() + static_cast<std::ptrdiff_t>(pos_), items_->end()));
  }
  DocList tail() const { return DocList(items_, pos_ + 1); }
  void pop_front() { ++pos_; }

 private:
  DocList(std::shared_ptr<const std::vector<Doc<A>>> items, std::size_t pos) : items_(std::move(items)), pos_(pos) {}
  std::shared_ptr<const std::vector<Doc<A>>> items_;
  std::size_t pos_ = 0;
};


struct Empty {};
// NilAbove and TextBeside may know their doc as the deferred reduction of a
// composition, `source`: the renderer then walks that composition with its own stack
// instead of forcing doc, so that nesting deep below the line end or the piece is laid
// out without deferred reductions inside one another.
template <class A>
struct NilAbove {
  Doc<A> doc;
  Doc<A> source = Doc<A>();  // empty when doc has no composition behind it
};
template <class A>
struct TextBeside {
  AnnotDetails<A> details;
  Doc<A> doc;
  Doc<A> source = Doc<A>();  // empty when doc has no composition behind it
};
template <class A>
struct Nest {
  std::int64_t amount;
  Doc<A> doc;
  // When doc is the deferred reduction of a composition (see `nest`), that
  // composition: the renderer walks it instead of forcing doc, so deep nesting is
  // laid out with the renderer's own stack. Empty otherwise.
  Doc<A> source = Doc<A>();
};
template <class A>
struct Union {
  Doc<A> first;   // puts more on the current line
  Doc<A> second;  // breaks lines sooner
};
struct NoDoc {};
// A composition that hcat, hsep or vcat built from a list knows the list's rest, of
// which its right or lower operand is the deferred composition: the renderer then
// takes the rest's elements from the list, not making that composition.
template <class A>
struct Beside {
  Doc<A> left;
  bool space;
  Doc<A> right;
  DocList<A> list = {};  // empty when right is not the composition of a list's rest
};
template <class A>
struct Above {
  Doc<A> upper;
  bool noOverlap;
  Doc<A> lower;
  DocList<A> list = {};  // empty when lower is not the composition of a list's rest
};

// What a piece opening the head of a sep (or fsep) knows of that sep, as a piece's `source`
// and nowhere else: the piece's doc is sep's reduction from the head on, and the
// renderer, seeing this, keeps the list's rest on its own stack and lays out the head.
template <class A>
struct SepHead {
  Doc<A> head;          // the head element, reduced; the piece opens it
  std::int64_t offset;  // where the rest goes below the head, from the head's start
  bool space;
  bool fill;            // an fsep or fcat
  DocList<A> rest;
};

// The alternatives in their fixed order.
template <class A>
using DocNode = std::variant<Empty, NilAbove<A>, TextBeside<A>, Nest<A>, Union<A>, NoDoc, Beside<A>, Above<A>, SepHead<A>>;

// The alternative a node holds, by name; the order is DocNode's.
enum class DocKind { Empty, NilAbove, TextBeside, Nest, Union, NoDoc, Beside, Above, SepHead };

template <class A>
DocKind kindOf(const DocNode<A>& n) {
  return static_cast<DocKind>(n.index());
}
// True for the two composition alternatives, which reduction removes.
inline bool isComposition(DocKind k) { return k == DocKind::Beside || k == DocKind::Above; }

namespace detail {
// The four composition operators; defined with the combinators.
template <class A>
Doc<A> compose(Doc<A> p, bool vertical, bool flag, Doc<A> q);
}  // namespace detail

template <class A>
class Doc : public platform::Lazy<DocNode<A>> {
  using Base = platform::Lazy<DocNode<A>>;

 public:
  using Annotation = A;

  // The empty document.
  [[gnu::always_inline]] Doc() : Base(emptyCell()) {}
  // A string literal makes the text document.
  Doc(const char* literal);  // NOLINT: implicit on purpose, defined in combinators.hpp
  Doc(const DocNode<A>& node) : Base(node) {}         // NOLINT
  Doc(DocNode<A>&& node) : Base(std::move(node)) {}  // NOLINT
  Doc(Base cell) : Base(std::move(cell)) {}        // NOLINT

  // A node computed on first demand; f returns a DocNode<A> or a Doc<A>. f is a pure
  // function of what it captured: forced deep inside other documents it may be
  // stopped and run again from its start (platform::Lazy::delayPure).
  template <class F>
  static Doc delay(F f) {
    return Doc(Base::delayPure(std::move(f)));
  }

  // The outermost alternative, evaluated now.
  const DocNode<A>& node() const { return this->force(); }

  // The operators: horizontal binds tighter than vertical, as intended; but within a
  // pair C++ gives the two operators different precedence, so mixed chains group as
  // C++ groups them: `a & b + c` is `a & (b + c)` (which differs when b is empty) and
  // `a | b ^ c` is `a | (b ^ c)`. Parenthesise where another grouping is meant.
  //
  // `<>`: side by side.
  friend Doc operator+(Doc p, Doc q) { return detail::compose(std::move(p), false, false, std::move(q)); }
  // `<+>`: side by side with one space between.
  friend Doc operator&(Doc p, Doc q) { return detail::compose(std::move(p), false, true, std::move(q)); }
  // `$$`: q below p, its first line joining p's last line when that ends left of it.
  friend Doc operator|(Doc p, Doc q) { return detail::compose(std::move(p), true, false, std::move(q)); }
  // `$+$`: q below p, never overlapping.
  friend Doc operator^(Doc p, Doc q) { return detail::compose(std::move(p), true, true, std::move(q)); }

 private:
  // The shared empty cell; made once, out of line, so that what every default Doc
  // costs is a load and a copy that touches no count.
  static const Base& emptyCell() {
    static const Base* const cell = makeEmptyCell();
    return *cell;
  }
  [[gnu::noinline]] static const Base* makeEmptyCell() {
    auto* c = new Base(DocNode<A>(Empty{}));  // shared for the whole run
    c->pin();
    return c;
  }
};

// ---- Spans --------------------------------------------------------------------------

template <class A>
struct Span {
  std::int64_t spanStart;
  std::int64_t spanLength;
  A spanAnnotation;
  bool operator==(const Span&) const = default;
};

template <class A>
std::string showsPrec(int prec, const Span<A>& s) {
  return detail::paren(prec >= 11, "Span {spanStart = " + detail::showIntegral(0, s.spanStart) +
                                       ", spanLength = " + detail::showIntegral(0, s.spanLength) +
                                       ", spanAnnotation = " + showAnnotation(0, s.spanAnnotation) + "}");
}
template <class A>
std::string show(const Span<A>& s) {
  return showsPrec(0, s);
}
template <class A>
std::ostream& operator<<(std::ostream& os, const Span<A>& s) {
  return os << show(s);
}
template <class A>
std::ostream& operator<<(std::ostream& os, const AnnotDetails<A>& d) {
  return os << show(d);
}

template <class F, class A>
auto fmap(F&& f, const Span<A>& s) -> Span<std::invoke_result_t<F&, const A&>> {
  return {s.spanStart, s.spanLength, f(s.spanAnnotation)};
}

// ---- Mapping over the annotations of a document --------------------------------------

namespace detail {

template <class B, class A, class F>
Doc<B> mapDoc(const std::shared_ptr<F>& f, const Doc<A>& d) {
  return Doc<B>::delay([f, d]() -> DocNode<B> {
    const DocNode<A>& n = d.node();
    switch (kindOf(n)) {
      case DocKind::Empty: return Empty{};
      case DocKind::NilAbove: return NilAbove<B>{mapDoc<B>(f, std::get<NilAbove<A>>(n).doc)};
      case DocKind::TextBeside: {
        const auto& t = std::get<TextBeside<A>>(n);
        return TextBeside<B>{fmap(*f, t.details), mapDoc<B>(f, t.doc)};
      }
      case DocKind::Nest: {
        const auto& k = std::get<Nest<A>>(n);
        return Nest<B>{k.amount, mapDoc<B>(f, k.doc)};
      }
      case DocKind::Union: {
        const auto& u = std::get<Union<A>>(n);
        return Union<B>{mapDoc<B>(f, u.first), mapDoc<B>(f, u.second)};
      }
      case DocKind::NoDoc: return NoDoc{};
      case DocKind::Beside: {
        const auto& b = std::get<Beside<A>>(n);
        return Beside<B>{mapDoc<B>(f, b.left), b.space, mapDoc<B>(f, b.right)};
      }
      case DocKind::Above:
      case DocKind::SepHead:  // only ever a source, which is not mapped
        break;
    }
    const auto& a = std::get<Above<A>>(n);
    return Above<B>{mapDoc<B>(f, a.upper), a.noOverlap, mapDoc<B>(f, a.lower)};
  });
}

}  // namespace detail

// Every AnnotEnd carrying x carries f(x); the rest keeps its shape. Done on demand.
template <class F, class A>
auto fmap(F f, const Doc<A>& d) -> Doc<std::invoke_result_t<F&, const A&>> {
  using B = std::invoke_result_t<F&, const A&>;
  return detail::mapDoc<B>(std::make_shared<F>(std::move(f)), d);
}

// Every annotation replaced by one value.
template <class B, class T>
auto fmapConst(const B& b, const T& x) {
  return fmap([b](const auto&) { return b; }, x);
}

}  // namespace pretty::annotated

// ---- Complete evaluation -------------------------------------------------------------

template <>
struct fulvane::NFData<pretty::annotated::TextDetails> {
  static void rnf(const pretty::annotated::TextDetails&) {}
};

template <class A>
  requires fulvane::HasNFData<A>
struct fulvane::NFData<pretty::annotated::AnnotDetails<A>> {
  static void rnf(const pretty::annotated::AnnotDetails<A>& d) {
    if (const auto* e = std::get_if<pretty::annotated::AnnotEnd<A>>(&d)) fulvane::rnf(e->annotation);
  }
};

// Forces every node a document reaches, both alternatives of every union included;
// each shared node is visited once, with an explicit stack.
template <class A>
  requires fulvane::HasNFData<A>
struct fulvane::NFData<pretty::annotated::Doc<A>> {
  static void rnf(const pretty::annotated::Doc<A>& root) {
    using namespace pretty::annotated;
    std::vector<Doc<A>> todo{root};
    std::unordered_set<const void*> seen;
    while (!todo.empty()) {
      Doc<A> d = std::move(todo.back());
      todo.pop_back();
      if (!seen.insert(d.identity()).second) continue;
      const DocNode<A>& n = d.node();
      // Pushed in reverse so that fields are forced left to right.
      if (const auto* p = std::get_if<NilAbove<A>>(&n)) {
        todo.push_back(p->doc);
      } else if (const auto* t = std::get_if<TextBeside<A>>(&n)) {
        fulvane::rnf(t->details);
        todo.push_back(t->doc);
      } else if (const auto* k = std::get_if<Nest<A>>(&n)) {
        todo.push_back(k->doc);
      } else if (const auto* u = std::get_if<Union<A>>(&n)) {
        todo.push_back(u->second);
        todo.push_back(u->first);
      } else if (const auto* b = std::get_if<Beside<A>>(&n)) {
        todo.push_back(b->right);
        todo.push_back(b->left);
      } else if (const auto* a = std::get_if<Above<A>>(&n)) {
        todo.push_back(a->lower);
        todo.push_back(a->upper);
      }
    }
  }
};
#pragma GCC visibility pop
