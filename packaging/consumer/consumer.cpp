// A program of another project using the installed libraries: a line read from its
// standard input, a product of big numbers, a laid-out document and an XHTML fragment.
#include <iostream>

#include "karnix/integer.hpp"
#include "pretty/annotated.hpp"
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

  std::cout << "xhtml: " << xhtml::showHtmlFragment(xhtml::strict::paragraph << "a < b") << '\n';
}
