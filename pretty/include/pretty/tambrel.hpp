#pragma once
// Plain documents: the pretty-printer for callers with no use for annotations.
//
// pretty::Doc wraps an annotated document whose annotations are the unit type; every
// operation here is the annotated one of the same name, so layouts and rendered text
// are exactly the same. The operations are compiled once into the library: a user of
// this header instantiates nothing of the layout machinery.
//
// Operators: `<>` is +, `<+>` is &, `$$` is |, `$+$` is ^. Horizontal binds tighter
// than vertical, as intended; but within a pair C++ gives the two operators
// different precedence, so mixed chains group as C++ groups them: `a & b + c` is
// `a & (b + c)` (which differs when b is empty), and `a | b ^ c` is `a | (b ^ c)`.
// Parenthesise where another grouping is meant, e.g. `(a & b) + c`.
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "fulvane/fulvane.hpp"
#include "karnix/integer.hpp"
#include "karnix/rational.hpp"
#include "pretty/annotated/doc.hpp"

#pragma GCC visibility push(default)
namespace pretty {

using annotated::Chr;
using annotated::Mode;
using annotated::PStr;
using annotated::Str;
using annotated::Style;
using annotated::TextDetails;
using annotated::style;

class Doc {
 public:
  using Annotated = annotated::Doc<std::monostate>;

  // The empty document.
  Doc() = default;
  // A string literal makes the text document.
  Doc(const char* literal);  // NOLINT: implicit on purpose
  explicit Doc(Annotated doc) : doc_(std::move(doc)) {}

  // The wrapped annotated document; wrapping and unwrapping cost nothing.
  const Annotated& annotated() const { return doc_; }

 private:
  Annotated doc_;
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

Doc hcat(const std::vector<Doc>& ds);
Doc hsep(const std::vector<Doc>& ds);
Doc vcat(const std::vector<Doc>& ds);
Doc sep(const std::vector<Doc>& ds);
Doc cat(const std::vector<Doc>& ds);
Doc fsep(const std::vector<Doc>& ds);
Doc fcat(const std::vector<Doc>& ds);
inline Doc hcat(std::initializer_list<Doc> ds) { return hcat(std::vector<Doc>(ds)); }
inline Doc hsep(std::initializer_list<Doc> ds) { return hsep(std::vector<Doc>(ds)); }
inline Doc vcat(std::initializer_list<Doc> ds) { return vcat(std::vector<Doc>(ds)); }
inline Doc sep(std::initializer_list<Doc> ds) { return sep(std::vector<Doc>(ds)); }
inline Doc cat(std::initializer_list<Doc> ds) { return cat(std::vector<Doc>(ds)); }
inline Doc fsep(std::initializer_list<Doc> ds) { return fsep(std::vector<Doc>(ds)); }
inline Doc fcat(std::initializer_list<Doc> ds) { return fcat(std::vector<Doc>(ds)); }

Doc nest(std::int64_t k, const Doc& d);
Doc hang(const Doc& d1, std::int64_t n, const Doc& d2);
std::vector<Doc> punctuate(const Doc& p, const std::vector<Doc>& ds);
bool isEmpty(const Doc& d);
Doc reduceDoc(const Doc& d);

// ---- Semigroup and monoid --------------------------------------------------------------
Doc mempty();
Doc sconcat(const Doc& head, const std::vector<Doc>& rest);
Doc mconcat(const std::vector<Doc>& ds);
// n copies joined by `<>`; n of 0 or less stops with "stimes: positive multiplier expected".
Doc stimes(long long n, const Doc& d);

// ---- Rendering -----------------------------------------------------------------------
std::string render(const Doc& d);
std::string renderStyle(const Style& s, const Doc& d);
// The text of t put in front of rest.
std::string txtPrinter(const TextDetails& t, std::string rest);

namespace detail {
// The text pieces of the chosen layout, front to back.
std::vector<TextDetails> textPieces(Mode mode, std::int64_t lineLength, float ribbonsPerLine, const Doc& d);
}  // namespace detail

// consumer(t1, consumer(t2, ... consumer(tn, end))) over the text pieces of the layout.
template <class Consumer, class R>
R fullRender(Mode mode, std::int64_t lineLength, float ribbonsPerLine, Consumer&& consumer, R end, const Doc& d) {
  std::vector<TextDetails> pieces = detail::textPieces(mode, lineLength, ribbonsPerLine, d);
  R acc = std::move(end);
  for (std::size_t i = pieces.size(); i-- > 0;) acc = consumer(pieces[i], std::move(acc));
  return acc;
}

// ---- Display and equality ---------------------------------------------------------------
// Display is the rendering with the default style; the precedence is ignored.
std::string showsPrec(int prec, const Doc& d, const std::string& rest = std::string());
std::string show(const Doc& d);
std::string showList(const std::vector<Doc>& ds);
std::ostream& operator<<(std::ostream& os, const Doc& d);
// Equal when they render to the same text.
bool operator==(const Doc& p, const Doc& q);

}  // namespace pretty

template <>
struct fulvane::NFData<pretty::Doc> {
  static void rnf(const pretty::Doc& d);
};
#pragma GCC visibility pop
