#pragma once
// The exception that stands for the user's interrupt key.
#include <exception>

#pragma GCC visibility push(default)
namespace quenlo {

class Interrupt : public std::exception {
 public:
  const char* what() const noexcept override { return "Interrupt"; }
  friend bool operator==(const Interrupt&, const Interrupt&) { return true; }
};

}  // namespace quenlo
#pragma GCC visibility pop
