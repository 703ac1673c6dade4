// Reads lines with editing and history until the end of input, echoing each one.
#include "quenlo/quenlo.hpp"

int main() {
  quenlo::runInputT(quenlo::defaultSettings(), [](quenlo::InputT& in) {
    while (auto line = in.getInputLine("> ")) in.outputStrLn("you typed: " + *line);
  });
}
