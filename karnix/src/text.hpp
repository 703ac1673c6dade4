#pragma once
// The decimal form of a magnitude, shared by Natural and Integer.
#include <string>

#include "karnix/bignat.hpp"

namespace karnix::detail {

std::string showMagnitude(const BigNatRaw& a);

}  // namespace karnix::detail
