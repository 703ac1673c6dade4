// 2^100 * 3^50, exactly.
#include <iostream>

#include "karnix/integer.hpp"

int main() {
  const karnix::Integer three{3};
  // Shifting 1 left by 100 gives 2^100; fifty multiplications by three follow.
  karnix::Integer product = karnix::Integer(1) << 100;
  for (int i = 0; i < 50; ++i) product = product * three;
  std::cout << product << '\n';
}
