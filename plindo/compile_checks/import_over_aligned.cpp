// Imports of a type aligned to ALIGNMENT bytes, one way each (CASE). A region places values
// aligned to at most 64 bytes, so at 128 each must stop at the alignment check; at 64 all
// compile. Built by CTest (plindo/CMakeLists.txt), never linked.
#include <cstdint>
#include <memory_resource>
#include <string>
#include <vector>

#include "plindo/serialized.hpp"

namespace {

struct alignas(ALIGNMENT) Aligned {
  std::int32_t value;
};
struct PointsToAligned {
  const Aligned* to;
};

void fill(void*, std::uint64_t) {}

template <class T>
[[maybe_unused]] bool imports(const plindo::SerializedCompact<T>& description) {
  return plindo::importCompactByteStrings(description, {}).has_value();
}

}  // namespace

bool check() {
  bool any = false;
#if !defined(CASE) || CASE == 1  // the root, through a filler
  any |= plindo::importCompact(plindo::SerializedCompact<Aligned>{}, fill).has_value();
#endif
#if !defined(CASE) || CASE == 2  // the root, from byte strings
  any |= imports(plindo::SerializedCompact<Aligned>{});
#endif
#if !defined(CASE) || CASE == 3  // behind a pointer
  any |= imports(plindo::SerializedCompact<PointsToAligned>{});
#endif
#if !defined(CASE) || CASE == 4  // the elements of a vector
  any |= imports(plindo::SerializedCompact<std::pmr::vector<Aligned>>{});
#endif
  return any;
}
