#pragma once
// Plain documents: the pretty-printer for callers with no use for annotations.
//
// pretty::Doc wraps an annotated document whose annotations are the unit type; every
// operation here is the annotated one of the same name, so layouts and rendered text
// are exactly the same. The operations are compiled once into the library, and this
// header names nothing of the annotated machinery: a user of it includes neither the
// document templates nor the memoising cells. The fold over text pieces (fullRender,
// txtPrinter) is in pretty/full_render.hpp; the wrapped annotated document is reached
// through pretty/wrapped.hpp.
//
// Operators: `<>` is +, `<+>` is &, `$$` is |, `$+$` is ^. Horizontal binds tighter
// than vertical, as intended; but within a pair C++ gives the two operators
// different precedence, so mixed chains group as C++ groups them: `a & b + c` is
// `a & (b + c)` (which differs when b is empty), and `a | b ^ c` is `a | (b ^ c)`.
// Parenthesise where another grouping is meant, e.g. `(a & b) + c`.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "pretty/style.hpp"

#pragma GCC visibility push(default)
namespace karnix {
class Integer;
class Rational;
}  // namespace karnix

namespace fulvane {
template <class T>
struct NFData;
}  // namespace fulvane

namespace pretty {

using annotated::Mode;
using annotated::Style;
using annotated::style;

namespace detail {
struct PlainDocAccess;
}  // namespace detail

class Doc {
 public:
  // The empty document.
  Doc();
  // A string literal makes the text document.
  Doc(const char* literal);  // NOLINT: implicit on purpose
  Doc(const Doc& other);
  Doc(Doc&& other) noexcept;
  Doc& operator=(const Doc& other);
  Doc& operator=(Doc&& other) noexcept;
  ~Doc();

 private:
  friend struct detail::PlainDocAccess;
  explicit Doc(detail::PlainDocAccess);  // leaves the handle to be built
  // The wrapped annotated document: one handle to a shared cell, built and read by the
  // library (and pretty/wrapped.hpp) only.
  alignas(void*) unsigned char wrapped_[sizeof(void*)];
};

// ---- Constants, text and numbers ---------------------------------------------------------
Doc empty();
Doc semi();
Doc comma();
Doc colon();
Doc space();
Doc equals();
Doc lparen();
Doc rparen();
Doc lbrack();
Doc rbrack();
Doc lbrace();
Doc rbrace();

Doc char_(char32_t c);
Doc text(std::string s);
Doc ptext(std::string s);
Doc sizedText(std::int64_t width, std::string s);
Doc zeroWidthText(std::string s);
Doc int_(long long n);
Doc integer(const karnix::Integer& n);
Doc float_(float x);
Doc double_(double x);
Doc rational(const karnix::Rational& r);

// ---- Enclosing -----------------------------------------------------------------------
Doc parens(const Doc& d);
Doc brackets(const Doc& d);
Doc braces(const Doc& d);
Doc quotes(const Doc& d);
Doc doubleQuotes(const Doc& d);
Doc maybeParens(bool b, const Doc& d);
Doc maybeBrackets(bool b, const Doc& d);
Doc maybeBraces(bool b, const Doc& d);
Doc maybeQuotes(bool b, const Doc& d);
Doc maybeDoubleQuotes(bool b, const Doc& d);

// ---- Combining -----------------------------------------------------------------------
Doc operator+(const Doc& p, const Doc& q);  // `<>`
Doc operator&(const Doc& p, const Doc& q);  // `<+>`
Doc operator|(const Doc& p, const Doc& q);  // `$$`
Doc operator^(const Doc& p, const Doc& q);  // `$+$`
// p when it has at least one layout, else q.
Doc first(const Doc& p, const Doc& q);

// Lists are any contiguous sequence of documents (a std::vector<Doc>, an array) or a
// braced list.
Doc hcat(std::span<const Doc> ds);
Doc hsep(std::span<const Doc> ds);
Doc vcat(std::span<const Doc> ds);
Doc sep(std::span<const Doc> ds);
Doc cat(std::span<const Doc> ds);
Doc fsep(std::span<const Doc> ds);
Doc fcat(std::span<const Doc> ds);
inline Doc hcat(std::initializer_list<Doc> ds) { return hcat(std::span<const Doc>(ds.begin(), ds.size())); }
inline Doc hsep(std::initializer_list<Doc> ds) { return hsep(std::span<const Doc>(ds.begin(), ds.size())); }
inline Doc vcat(std::initializer_list<Doc> ds) { return vcat(std::span<const Doc>(ds.begin(), ds.size())); }
inline Doc sep(std::initializer_list<Doc> ds) { return sep(std::span<const Doc>(ds.begin(), ds.size())); }
inline Doc cat(std::initializer_list<Doc> ds) { return cat(std::span<const Doc>(ds.begin(), ds.size())); }
inline Doc fsep(std::initializer_list<Doc> ds) { return fsep(std::span<const Doc>(ds.begin(), ds.size())); }
inline Doc fcat(std::initializer_list<Doc> ds) { return fcat(std::span<const Doc>(ds.begin(), ds.size())); }

Doc nest(std::int64_t k, const Doc& d);
Doc hang(const Doc& d1, std::int64_t n, const Doc& d2);
// Each document but the last followed by p; the sequence keeps its type (a
// std::vector<Doc> gives a std::vector<Doc>).
template <class Docs>
Docs punctuate(const Doc& p, Docs ds) {
  for (std::size_t i = 0; i + 1 < ds.size(); ++i) ds[i] = ds[i] + p;
  return ds;
}
// A braced list gives a std::vector<Doc>.
inline std::vector<Doc> punctuate(const Doc& p, std::initializer_list<Doc> ds) {
  return punctuate(p, std::vector<Doc>(ds));
}
bool isEmpty(const Doc& d);
Doc reduceDoc(const Doc& d);

// ---- Semigroup and monoid --------------------------------------------------------------
Doc mempty();
Doc sconcat(const Doc& head, std::span<const Doc> rest);
inline Doc sconcat(const Doc& head, std::initializer_list<Doc> rest) { return sconcat(head, std::span<const Doc>(rest.begin(), rest.size())); }
Doc mconcat(std::span<const Doc> ds);
inline Doc mconcat(std::initializer_list<Doc> ds) { return mconcat(std::span<const Doc>(ds.begin(), ds.size())); }
// n copies joined by `<>`; n of 0 or less stops with "stimes: positive multiplier expected".
Doc stimes(long long n, const Doc& d);

// ---- Rendering -----------------------------------------------------------------------
std::string render(const Doc& d);
std::string renderStyle(const Style& s, const Doc& d);

// ---- Display and equality ---------------------------------------------------------------
// Display is the rendering with the default style; the precedence is ignored.
std::string showsPrec(int prec, const Doc& d, const std::string& rest = std::string());
std::string show(const Doc& d);
std::string showList(std::span<const Doc> ds);
inline std::string showList(std::initializer_list<Doc> ds) { return showList(std::span<const Doc>(ds.begin(), ds.size())); }
std::ostream& operator<<(std::ostream& os, const Doc& d);
// Equal when they render to the same text.
bool operator==(const Doc& p, const Doc& q);

}  // namespace pretty

template <>
struct fulvane::NFData<pretty::Doc> {
  static void rnf(const pretty::Doc& d);
};
#pragma GCC visibility pop
