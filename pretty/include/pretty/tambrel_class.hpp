#pragma once
// The pretty-printing class over plain documents.
//
// A type becomes printable by specialising pretty::Pretty<T> with any of
//   static Doc pPrintPrec(PrettyLevel, const Precedence&, const T&);
//   static Doc pPrint(const T&);
//   static Doc pPrintList(PrettyLevel, const std::vector<T>&);
// The ones left out are derived: pPrintPrec from pPrint (level and precedence
// ignored), pPrint from pPrintPrec at prettyNormal and 0, pPrintList as the
// bracketed, filled list of pPrintPrec at precedence 0. A specialisation with
// neither pPrint nor pPrintPrec is refused when it is used.
//
// Numbers, characters, strings, bool, orderings, std::monostate, karnix numbers,
// std::optional (Just/Nothing), two-alternative std::variant (Left/Right by the index
// it holds, so equal alternatives print too), pairs and
// tuples of 2 to 8 and sequence containers (as lists) are printable already.
#include <string>
#include <vector>

#include "karnix/rational.hpp"
#include "pretty/detail/class_rules.hpp"
#include "pretty/tambrel.hpp"

#pragma GCC visibility push(default)
namespace pretty {

struct PlainLevelTag {};
// The detail level; prettyNormal is 0.
using PrettyLevel = detail::Level<PlainLevelTag>;
inline constexpr PrettyLevel prettyNormal{0};
// Precedences are exact rationals.
using Precedence = karnix::Rational;

template <class T>
struct Pretty {
  using NotImplemented = void;
};

template <class T>
concept HasPretty = !requires { typename Pretty<T>::NotImplemented; };

template <HasPretty T>
Doc pPrintPrec(PrettyLevel l, const Precedence& p, const T& x) {
  using P = Pretty<T>;
  if constexpr (requires { P::pPrintPrec(l, p, x); }) {
    return P::pPrintPrec(l, p, x);
  } else {
    static_assert(requires { P::pPrint(x); }, "Pretty<T> needs pPrint or pPrintPrec");
    return P::pPrint(x);
  }
}

template <HasPretty T>
Doc pPrint(const T& x) {
  using P = Pretty<T>;
  if constexpr (requires { P::pPrint(x); })
    return P::pPrint(x);
  else
    return pPrintPrec(prettyNormal, Precedence(), x);
}

template <HasPretty T>
Doc pPrintList(PrettyLevel l, const std::vector<T>& xs) {
  using P = Pretty<T>;
  if constexpr (requires { P::pPrintList(l, xs); }) {
    return P::pPrintList(l, xs);
  } else {
    std::vector<Doc> items;
    items.reserve(xs.size());
    for (const T& x : xs) items.push_back(pPrintPrec(l, Precedence(), x));
    return detail::listForm(items);
  }
}

// pPrint rendered with the default style, with no newline after the last line.
template <HasPretty T>
std::string prettyShow(const T& x) {
  return render(pPrint(x));
}

// The document in parentheses when b holds.
Doc prettyParen(bool b, const Doc& d);

namespace detail {

template <>
struct DocKit<Doc> {
  static Doc text(std::string s) { return pretty::text(std::move(s)); }
  static Doc char_(char32_t c) { return pretty::char_(c); }
  static Doc integer(const karnix::Integer& n) { return pretty::integer(n); }
  static Doc rational(const karnix::Rational& r) { return pretty::rational(r); }
  static Doc float_(float x) { return pretty::float_(x); }
  static Doc double_(double x) { return pretty::double_(x); }
  static Doc comma() { return pretty::comma(); }
  static std::vector<Doc> punctuate(const Doc& p, const std::vector<Doc>& ds) { return pretty::punctuate(p, ds); }
  static Doc fsep(const std::vector<Doc>& ds) { return pretty::fsep(ds); }
  static Doc brackets(const Doc& d) { return pretty::brackets(d); }
  static Doc parens(const Doc& d) { return pretty::parens(d); }
};

struct PlainTwin {
  using Level = PrettyLevel;
  template <class T>
  static constexpr bool has = HasPretty<T>;
  template <class D, class T>
  static D prec(Level l, const Precedence& p, const T& x) {
    return pPrintPrec(l, p, x);
  }
  template <class D, class T>
  static D list(Level l, const std::vector<T>& xs) {
    return pPrintList(l, xs);
  }
};

}  // namespace detail

template <class T>
  requires detail::StandardType<detail::PlainTwin, T>
struct Pretty<T> {
  static Doc pPrintPrec(PrettyLevel l, const Precedence& p, const T& x) {
    return detail::standardPrec<detail::PlainTwin, Doc>(l, p, x);
  }
  static Doc pPrintList(PrettyLevel l, const std::vector<T>& xs) {
    return detail::standardList<detail::PlainTwin, Doc>(l, xs);
  }
};

}  // namespace pretty
#pragma GCC visibility pop
