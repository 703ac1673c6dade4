/*
 * Each thread gets one WorkStack, created on first use, that its walks share.
 */
#include "fulvane/walk.hpp"

namespace fulvane::detail {

WorkStack& threadWorkStack() {
  thread_local WorkStack stack;
  return stack;
}

}  // namespace fulvane::detail
