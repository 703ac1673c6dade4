#pragma once
// The arithmetic exceptions karnix raises, under karnix's own names. They are the
// runtime's exceptions themselves, so a handler for either name catches both.
#include "platform/arith_error.hpp"

#pragma GCC visibility push(default)
namespace karnix {

using platform::DivideByZero;
using platform::Overflow;
using platform::Underflow;

}  // namespace karnix
#pragma GCC visibility pop
