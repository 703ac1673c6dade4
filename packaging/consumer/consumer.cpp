// A program of another project using the installed libraries: a line read from its
// standard input, a product of big numbers, laid-out documents and an XHTML fragment.
#include <iostream>

#include "karnix/integer.hpp"
#include "pretty/annotated.hpp"
#include "pretty/pretty.hpp"
#include "quenlo/quenlo.hpp"
#include "xhtml/strict.hpp"

int main() {
  const auto line = quenlo::runInputT(quenlo::defaultSettings(),
                                      [](quenlo::InputT& in) { return in.getInputLine(""); });
  std::cout << "line: " << line.value_or("<none>") << '\n';

  const karnix::Integer word = karnix::Integer(1) << 64;
  std::cout << "product: " << word * word << '\n';

  using namespace pretty::annotated;
  std::cout << "document: " << render(hsep<int>({"let", "x", "=", parens(int_<int>(42))})) << '\n';
  // Lists may be braced: of string literals, of documents, or of both.
  const pretty::Doc x = pretty::text("x");
  const pretty::Doc call = pretty::sconcat("f", {"(", pretty::hsep(pretty::punctuate(pretty::comma(), {"a", x})), ")"});
  const Doc<int> y = text<int>("y");
  std::cout << "lists: " << pretty::render(call) << ' ' << showList({y, parens(mconcat({y, comma<int>(), y}))}) << '\n';

  std::cout << "xhtml: " << xhtml::showHtmlFragment(xhtml::strict::paragraph << "a < b") << '\n';
}
