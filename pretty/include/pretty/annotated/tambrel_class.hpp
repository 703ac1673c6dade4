/*
 * Lets a type be printed as an annotated document by specialising pretty::annotated::Pretty<T>,
 * and routes the free functions pPrintPrec, pPrint and pPrintList through whichever static member
 * templates that specialisation supplies. A type counts as printable exactly when its
 * specialisation lacks the NotImplemented marker of the primary template. pPrintPrec falls back to
 * pPrint, and pPrint falls back to pPrintPrec at level prettyNormal with a default-constructed
 * precedence, so a specialisation must supply at least one of the two. AnnotatedTwin hands these
 * functions to the shared rules of class_rules.hpp, and the DocKit specialisation at the end gives
 * those rules the annotated combinators.
 */
#pragma once
// The pretty-printing class over annotated documents: the twin of
// pretty/tambrel_class.hpp with its own level type and its own trait. A
// specialisation of pretty::annotated::Pretty<T> supplies member templates over the
// annotation type:
//   template <class A> static Doc<A> pPrintPrec(PrettyLevel, const Precedence&, const T&);
//   template <class A> static Doc<A> pPrint(const T&);
//   template <class A> static Doc<A> pPrintList(PrettyLevel, const std::vector<T>&);
// with the same defaults. Nothing here adds an annotation.
#include <string>
#include <vector>

#include "karnix/rational.hpp"
#include "pretty/annotated/tambrel.hpp"
#include "pretty/detail/class_rules.hpp"

#pragma GCC visibility push(default)
namespace pretty::annotated {

// A separate tag, so PrettyLevel is its own instantiation of the shared Level template.
struct AnnotatedLevelTag {};
using PrettyLevel = pretty::detail::Level<AnnotatedLevelTag>;
// Level 0, the one pPrint uses when it falls back to pPrintPrec.
inline constexpr PrettyLevel prettyNormal{0};
using Precedence = karnix::Rational;

// The NotImplemented member marks T as unprintable; any specialisation that omits it makes
// HasPretty true.
template <class T>
struct Pretty {
  using NotImplemented = void;
};

template <class T>
concept HasPretty = !requires { typename Pretty<T>::NotImplemented; };

// The specialisation's own pPrintPrec wins; otherwise level and precedence are dropped and pPrint
// is called, and a Pretty<T> with neither member stops compilation at the static_assert.
template <class A = std::monostate, HasPretty T>
Doc<A> pPrintPrec(PrettyLevel l, const Precedence& p, const T& x) {
  using P = Pretty<T>;
  if constexpr (requires { P::template pPrintPrec<A>(l, p, x); }) {
    return P::template pPrintPrec<A>(l, p, x);
  } else {
    static_assert(requires { P::template pPrint<A>(x); }, "Pretty<T> needs pPrint or pPrintPrec");
    return P::template pPrint<A>(x);
  }
}

template <class A = std::monostate, HasPretty T>
Doc<A> pPrint(const T& x) {
  using P = Pretty<T>;
  if constexpr (requires { P::template pPrint<A>(x); })
    return P::template pPrint<A>(x);
  else
    return pPrintPrec<A>(prettyNormal, Precedence(), x);
}

// Without a pPrintList member, each element is printed through pPrintPrec at the same level and
// the default precedence, then handed to listForm; for char and char32_t the standard
// specialisation below supplies its own pPrintList, which quotes the whole vector as one string.
template <class A = std::monostate, HasPretty T>
Doc<A> pPrintList(PrettyLevel l, const std::vector<T>& xs) {
  using P = Pretty<T>;
  if constexpr (requires { P::template pPrintList<A>(l, xs); }) {
    return P::template pPrintList<A>(l, xs);
  } else {
    std::vector<Doc<A>> items;
    items.reserve(xs.size());
    for (const T& x : xs) items.push_back(pPrintPrec<A>(l, Precedence(), x));
    return pretty::detail::listForm(items);
  }
}

// Fixes the annotation type to std::monostate and renders with the default style.
template <HasPretty T>
std::string prettyShow(const T& x) {
  return render(pPrint<std::monostate>(x));
}

template <class A>
Doc<A> prettyParen(bool b, const Doc<A>& d) {
  return maybeParens(b, d);
}

namespace detail {

// The twin given to the shared rules: has lets them test element types, and prec and list recurse
// into element printers, taking the annotation type from D::Annotation.
struct AnnotatedTwin {
  using Level = PrettyLevel;
  template <class T>
  static constexpr bool has = HasPretty<T>;
  template <class D, class T>
  static D prec(Level l, const Precedence& p, const T& x) {
    return pPrintPrec<typename D::Annotation>(l, p, x);
  }
  template <class D, class T>
  static D list(Level l, const std::vector<T>& xs) {
    return pPrintList<typename D::Annotation>(l, xs);
  }
};

}  // namespace detail

// Enabled for every type StandardType accepts; since it defines pPrintPrec, pPrint on these types
// always goes through the precedence path.
template <class T>
  requires pretty::detail::StandardType<detail::AnnotatedTwin, T>
struct Pretty<T> {
  template <class A>
  static Doc<A> pPrintPrec(PrettyLevel l, const Precedence& p, const T& x) {
    return pretty::detail::standardPrec<detail::AnnotatedTwin, Doc<A>>(l, p, x);
  }
  template <class A>
  static Doc<A> pPrintList(PrettyLevel l, const std::vector<T>& xs) {
    return pretty::detail::standardList<detail::AnnotatedTwin, Doc<A>>(l, xs);
  }
};

}  // namespace pretty::annotated

// Each member forwards to the annotated function of the same name with A fixed.
template <class A>
struct pretty::detail::DocKit<pretty::annotated::Doc<A>> {
  using D = pretty::annotated::Doc<A>;
  static D text(std::string s) { return pretty::annotated::text<A>(std::move(s)); }
  static D char_(char32_t c) { return pretty::annotated::char_<A>(c); }
  static D integer(const karnix::Integer& n) { return pretty::annotated::integer<A>(n); }
  static D rational(const karnix::Rational& r) { return pretty::annotated::rational<A>(r); }
  static D float_(float x) { return pretty::annotated::float_<A>(x); }
  static D double_(double x) { return pretty::annotated::double_<A>(x); }
  static D comma() { return pretty::annotated::comma<A>(); }
  static std::vector<D> punctuate(const D& p, const std::vector<D>& ds) { return pretty::annotated::punctuate(p, ds); }
  static D fsep(const std::vector<D>& ds) { return pretty::annotated::fsep(ds); }
  static D brackets(const D& d) { return pretty::annotated::brackets(d); }
  static D parens(const D& d) { return pretty::annotated::parens(d); }
};
#pragma GCC visibility pop
