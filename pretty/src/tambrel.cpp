/*
 * Each plain operation unwraps its Doc arguments into annotated documents with std::monostate
 * annotations, calls the annotated operation of the same name and wraps the result. A Doc holds
 * its annotated document in wrapped_, built there by placement new; copy, move and the private
 * constructor followed by PlainDocAccess::make are the only ways it gets built, and the destructor
 * ends it. txtPrinter and textPieces feed fullRender: textPieces lists the pieces front to back,
 * and fullRender folds txtPrinter over them from the back.
 */
#include "pretty/tambrel.hpp"

#include <ostream>
#include <vector>

#include "fulvane/fulvane.hpp"
#include "karnix/integer.hpp"
#include "karnix/rational.hpp"
#include "pretty/annotated/tambrel.hpp"
#include "pretty/full_render.hpp"
#include "pretty/wrapped.hpp"

namespace pretty {

namespace a = annotated;
using U = std::monostate;
using Access = detail::PlainDocAccess;

namespace {
// Each handle is copied into a vector, because the annotated list operations take a vector of
// annotated documents.
std::vector<a::Doc<U>> unwrap(std::span<const Doc> ds) {
  std::vector<a::Doc<U>> out;
  out.reserve(ds.size());
  for (const Doc& d : ds) out.push_back(pretty::unwrap(d));
  return out;
}
}  // namespace

// Delegates to the move constructor with the temporary that wrap returns, so the handle moves into
// this object's storage.
Doc::Doc() : Doc(wrap(a::Doc<U>())) {}
Doc::Doc(const char* literal) : Doc(wrap(a::text<U>(literal))) {}
// wrapped_ is left raw; a placement new must follow, as in make, before of() or the destructor
// touch it.
Doc::Doc(detail::PlainDocAccess) {}
// The storage is raw here, so the handle is constructed in place and not assigned.
Doc::Doc(const Doc& other) { ::new (static_cast<void*>(wrapped_)) a::Doc<U>(Access::of(other)); }
// other keeps a moved-from annotated document, which its own destructor still ends.
Doc::Doc(Doc&& other) noexcept { ::new (static_cast<void*>(wrapped_)) a::Doc<U>(std::move(Access::of(other))); }
// Both objects are already live, so plain assignment of the annotated documents is enough.
Doc& Doc::operator=(const Doc& other) {
  Access::of(*this) = Access::of(other);
  return *this;
}
Doc& Doc::operator=(Doc&& other) noexcept {
  Access::of(*this) = std::move(Access::of(other));
  return *this;
}
// Ends the annotated document's lifetime explicitly, pairing each placement new.
Doc::~Doc() { Access::of(*this).~Doc(); }

// Both empty and mempty are the default-constructed annotated document.
Doc empty() { return Doc(); }
Doc semi() { return wrap(a::semi<U>()); }
Doc comma() { return wrap(a::comma<U>()); }
Doc colon() { return wrap(a::colon<U>()); }
Doc space() { return wrap(a::space<U>()); }
Doc equals() { return wrap(a::equals<U>()); }
Doc lparen() { return wrap(a::lparen<U>()); }
Doc rparen() { return wrap(a::rparen<U>()); }
Doc lbrack() { return wrap(a::lbrack<U>()); }
Doc rbrack() { return wrap(a::rbrack<U>()); }
Doc lbrace() { return wrap(a::lbrace<U>()); }
Doc rbrace() { return wrap(a::rbrace<U>()); }

Doc char_(char32_t c) { return wrap(a::char_<U>(c)); }
Doc text(std::string s) { return wrap(a::text<U>(std::move(s))); }
Doc ptext(std::string s) { return wrap(a::ptext<U>(std::move(s))); }
Doc sizedText(std::int64_t width, std::string s) { return wrap(a::sizedText<U>(width, std::move(s))); }
Doc zeroWidthText(std::string s) { return wrap(a::zeroWidthText<U>(std::move(s))); }
Doc int_(long long n) { return wrap(a::int_<U>(n)); }
Doc integer(const karnix::Integer& n) { return wrap(a::integer<U>(n)); }
Doc float_(float x) { return wrap(a::float_<U>(x)); }
Doc double_(double x) { return wrap(a::double_<U>(x)); }
Doc rational(const karnix::Rational& r) { return wrap(a::rational<U>(r)); }

Doc parens(const Doc& d) { return wrap(a::parens(pretty::unwrap(d))); }
Doc brackets(const Doc& d) { return wrap(a::brackets(pretty::unwrap(d))); }
Doc braces(const Doc& d) { return wrap(a::braces(pretty::unwrap(d))); }
Doc quotes(const Doc& d) { return wrap(a::quotes(pretty::unwrap(d))); }
Doc doubleQuotes(const Doc& d) { return wrap(a::doubleQuotes(pretty::unwrap(d))); }
Doc maybeParens(bool b, const Doc& d) { return wrap(a::maybeParens(b, pretty::unwrap(d))); }
Doc maybeBrackets(bool b, const Doc& d) { return wrap(a::maybeBrackets(b, pretty::unwrap(d))); }
Doc maybeBraces(bool b, const Doc& d) { return wrap(a::maybeBraces(b, pretty::unwrap(d))); }
Doc maybeQuotes(bool b, const Doc& d) { return wrap(a::maybeQuotes(b, pretty::unwrap(d))); }
Doc maybeDoubleQuotes(bool b, const Doc& d) { return wrap(a::maybeDoubleQuotes(b, pretty::unwrap(d))); }

Doc operator+(const Doc& p, const Doc& q) { return wrap(pretty::unwrap(p) + pretty::unwrap(q)); }
Doc operator&(const Doc& p, const Doc& q) { return wrap(pretty::unwrap(p) & pretty::unwrap(q)); }
Doc operator|(const Doc& p, const Doc& q) { return wrap(pretty::unwrap(p) | pretty::unwrap(q)); }
Doc operator^(const Doc& p, const Doc& q) { return wrap(pretty::unwrap(p) ^ pretty::unwrap(q)); }
Doc first(const Doc& p, const Doc& q) { return wrap(a::first(pretty::unwrap(p), pretty::unwrap(q))); }

Doc hcat(std::span<const Doc> ds) { return wrap(a::hcat(unwrap(ds))); }
Doc hsep(std::span<const Doc> ds) { return wrap(a::hsep(unwrap(ds))); }
Doc vcat(std::span<const Doc> ds) { return wrap(a::vcat(unwrap(ds))); }
Doc sep(std::span<const Doc> ds) { return wrap(a::sep(unwrap(ds))); }
Doc cat(std::span<const Doc> ds) { return wrap(a::cat(unwrap(ds))); }
Doc fsep(std::span<const Doc> ds) { return wrap(a::fsep(unwrap(ds))); }
Doc fcat(std::span<const Doc> ds) { return wrap(a::fcat(unwrap(ds))); }

Doc nest(std::int64_t k, const Doc& d) { return wrap(a::nest(k, pretty::unwrap(d))); }
Doc hang(const Doc& d1, std::int64_t n, const Doc& d2) { return wrap(a::hang(pretty::unwrap(d1), n, pretty::unwrap(d2))); }
bool isEmpty(const Doc& d) { return a::isEmpty(pretty::unwrap(d)); }
Doc reduceDoc(const Doc& d) { return wrap(a::reduceDoc(pretty::unwrap(d))); }

Doc mempty() { return Doc(); }
Doc sconcat(const Doc& head, std::span<const Doc> rest) { return wrap(a::sconcat(pretty::unwrap(head), unwrap(rest))); }
Doc mconcat(std::span<const Doc> ds) { return wrap(a::mconcat(unwrap(ds))); }
Doc stimes(long long n, const Doc& d) { return wrap(a::stimes(n, pretty::unwrap(d))); }

// Uses the default style; renderStyle takes the caller's.
std::string render(const Doc& d) { return a::render(pretty::unwrap(d)); }
std::string renderStyle(const Style& s, const Doc& d) { return a::renderStyle(s, pretty::unwrap(d)); }
// The piece's text comes first and rest after it, so folding from the back joins the pieces in
// layout order: Str a, Chr space and Str b give a b.
std::string txtPrinter(const TextDetails& t, std::string rest) {
  std::string out;
  a::appendText(out, t);
  return out + rest;
}

// Pieces are kept in the order renderPieces emits them; an AnnotDetails that is not NoAnnot is
// dropped.
std::vector<TextDetails> detail::textPieces(Mode mode, std::int64_t lineLength, float ribbonsPerLine, const Doc& d) {
  std::vector<TextDetails> out;
  a::renderPieces(mode, lineLength, ribbonsPerLine, pretty::unwrap(d), [&](const a::AnnotDetails<U>& p) {
    if (const a::NoAnnot* t = std::get_if<a::NoAnnot>(&p)) out.push_back(t->text);
  });
  return out;
}

// The precedence is ignored and rest is appended after the rendering.
std::string showsPrec(int, const Doc& d, const std::string& rest) { return render(d) + rest; }
std::string show(const Doc& d) { return render(d); }
std::string showList(std::span<const Doc> ds) { return a::showList(unwrap(ds)); }
std::ostream& operator<<(std::ostream& os, const Doc& d) { return os << render(d); }
// Compares rendered text at the default style only, so text a + text b equals text ab.
bool operator==(const Doc& p, const Doc& q) { return render(p) == render(q); }

}  // namespace pretty

// Forces the wrapped annotated document through fulvane's rnf.
void fulvane::NFData<pretty::Doc>::rnf(const pretty::Doc& d) { fulvane::rnf(pretty::unwrap(d)); }
