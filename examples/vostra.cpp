// Modular arithmetic under vostra's names, modulo the prime 2^127 - 1: an inverse, and
// Fermat's little theorem.
#include <iostream>

#include "vostra/internals.hpp"

int main() {
  const vostra::Integer prime = (vostra::Integer(1) << 127) - vostra::Integer(1);
  const vostra::Integer x{123456789};
  const vostra::Integer inverse = vostra::recipModInteger(x, prime);
  std::cout << "inverse: " << inverse << '\n';
  std::cout << "x * inverse mod p: " << x * inverse % prime << '\n';                                   // 1
  std::cout << "x^(p-1) mod p: " << vostra::powModInteger(x, prime - vostra::Integer(1), prime) << '\n';  // 1
}
