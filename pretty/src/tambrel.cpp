#include "pretty/tambrel.hpp"

#include <ostream>

#include "pretty/annotated/tambrel.hpp"

namespace pretty {

namespace a = annotated;
using U = std::monostate;

namespace {
Doc wrap(a::Doc<U> d) { return Doc(std::move(d)); }
std::vector<a::Doc<U>> unwrap(const std::vector<Doc>& ds) {
  std::vector<a::Doc<U>> out;
  out.reserve(ds.size());
  for (const Doc& d : ds) out.push_back(d.annotated());
  return out;
}
}  // namespace

Doc::Doc(const char* literal) : doc_(a::text<U>(literal)) {}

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

Doc parens(const Doc& d) { return wrap(a::parens(d.annotated())); }
Doc brackets(const Doc& d) { return wrap(a::brackets(d.annotated())); }
Doc braces(const Doc& d) { return wrap(a::braces(d.annotated())); }
Doc quotes(const Doc& d) { return wrap(a::quotes(d.annotated())); }
Doc doubleQuotes(const Doc& d) { return wrap(a::doubleQuotes(d.annotated())); }
Doc maybeParens(bool b, const Doc& d) { return wrap(a::maybeParens(b, d.annotated())); }
Doc maybeBrackets(bool b, const Doc& d) { return wrap(a::maybeBrackets(b, d.annotated())); }
Doc maybeBraces(bool b, const Doc& d) { return wrap(a::maybeBraces(b, d.annotated())); }
Doc maybeQuotes(bool b, const Doc& d) { return wrap(a::maybeQuotes(b, d.annotated())); }
Doc maybeDoubleQuotes(bool b, const Doc& d) { return wrap(a::maybeDoubleQuotes(b, d.annotated())); }

Doc operator+(const Doc& p, const Doc& q) { return wrap(p.annotated() + q.annotated()); }
Doc operator&(const Doc& p, const Doc& q) { return wrap(p.annotated() & q.annotated()); }
Doc operator|(const Doc& p, const Doc& q) { return wrap(p.annotated() | q.annotated()); }
Doc operator^(const Doc& p, const Doc& q) { return wrap(p.annotated() ^ q.annotated()); }
Doc first(const Doc& p, const Doc& q) { return wrap(a::first(p.annotated(), q.annotated())); }

Doc hcat(const std::vector<Doc>& ds) { return wrap(a::hcat(unwrap(ds))); }
Doc hsep(const std::vector<Doc>& ds) { return wrap(a::hsep(unwrap(ds))); }
Doc vcat(const std::vector<Doc>& ds) { return wrap(a::vcat(unwrap(ds))); }
Doc sep(const std::vector<Doc>& ds) { return wrap(a::sep(unwrap(ds))); }
Doc cat(const std::vector<Doc>& ds) { return wrap(a::cat(unwrap(ds))); }
Doc fsep(const std::vector<Doc>& ds) { return wrap(a::fsep(unwrap(ds))); }
Doc fcat(const std::vector<Doc>& ds) { return wrap(a::fcat(unwrap(ds))); }

Doc nest(std::int64_t k, const Doc& d) { return wrap(a::nest(k, d.annotated())); }
Doc hang(const Doc& d1, std::int64_t n, const Doc& d2) { return wrap(a::hang(d1.annotated(), n, d2.annotated())); }
std::vector<Doc> punctuate(const Doc& p, const std::vector<Doc>& ds) {
  std::vector<Doc> out;
  out.reserve(ds.size());
  for (auto& d : a::punctuate(p.annotated(), unwrap(ds))) out.push_back(wrap(std::move(d)));
  return out;
}
bool isEmpty(const Doc& d) { return a::isEmpty(d.annotated()); }
Doc reduceDoc(const Doc& d) { return wrap(a::reduceDoc(d.annotated())); }

Doc mempty() { return Doc(); }
Doc sconcat(const Doc& head, const std::vector<Doc>& rest) { return wrap(a::sconcat(head.annotated(), unwrap(rest))); }
Doc mconcat(const std::vector<Doc>& ds) { return wrap(a::mconcat(unwrap(ds))); }
Doc stimes(long long n, const Doc& d) { return wrap(a::stimes(n, d.annotated())); }

std::string render(const Doc& d) { return a::render(d.annotated()); }
std::string renderStyle(const Style& s, const Doc& d) { return a::renderStyle(s, d.annotated()); }
std::string txtPrinter(const TextDetails& t, std::string rest) {
  std::string out;
  a::appendText(out, t);
  return out + rest;
}

std::vector<TextDetails> detail::textPieces(Mode mode, std::int64_t lineLength, float ribbonsPerLine, const Doc& d) {
  std::vector<TextDetails> out;
  a::renderPieces(mode, lineLength, ribbonsPerLine, d.annotated(), [&](const a::AnnotDetails<U>& p) {
    if (const a::NoAnnot* t = std::get_if<a::NoAnnot>(&p)) out.push_back(t->text);
  });
  return out;
}

std::string showsPrec(int, const Doc& d, const std::string& rest) { return render(d) + rest; }
std::string show(const Doc& d) { return render(d); }
std::string showList(const std::vector<Doc>& ds) { return a::showList(unwrap(ds)); }
std::ostream& operator<<(std::ostream& os, const Doc& d) { return os << render(d); }
bool operator==(const Doc& p, const Doc& q) { return render(p) == render(q); }

}  // namespace pretty

void fulvane::NFData<pretty::Doc>::rnf(const pretty::Doc& d) { fulvane::rnf(d.annotated()); }
