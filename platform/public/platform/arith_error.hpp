#pragma once
// The runtime's arithmetic exceptions. Each carries the runtime's fixed message, so
// a host can tell the three kinds apart by type or by text.
#include <exception>

#pragma GCC visibility push(default)
namespace platform {

class DivideByZero : public std::exception {
 public:
  const char* what() const noexcept override { return "divide by zero"; }
};

class Underflow : public std::exception {
 public:
  const char* what() const noexcept override { return "arithmetic underflow"; }
};

class Overflow : public std::exception {
 public:
  const char* what() const noexcept override { return "arithmetic overflow"; }
};

}  // namespace platform
#pragma GCC visibility pop
