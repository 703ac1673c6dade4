// Documents lay themselves out: sep puts its parts on one line when they fit, hang puts
// a body beside its heading or, as here where the body has two lines, below it.
#include <iostream>

#include "pretty/annotated.hpp"

using namespace pretty::annotated;

int main() {
  const Doc<int> call = text<int>("draw") + parens(sep<int>({"width,", "height,", "colour"}));
  std::cout << render(call) << '\n';                                   // draw(width, height, colour)
  std::cout << render(hang(text<int>("where"), 2, vcat<int>({call, call}))) << '\n';
}
