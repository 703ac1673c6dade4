/*
 * Checks once whether the standard library lays out pmr vectors and strings as the RawVector and
 * RawString structs describe. It copies the bytes of real containers over those structs and
 * compares the fields with what each container reports about itself. The result is cached in a
 * function-local static, so the probe runs at most once per process.
 */
#include "plindo/runtime/std_layout.hpp"

#include <cstring>

namespace plindo::runtime {
namespace {

template <class Raw, class T>
Raw rawOf(const T& object) {
  Raw raw;
  // memcpy, rather than a pointer cast, reads the container's bytes as another type without
  // breaking the aliasing rules.
  std::memcpy(&raw, static_cast<const void*>(&object), sizeof raw);
  return raw;
}

std::uint64_t addressOf(const void* p) { return reinterpret_cast<std::uint64_t>(p); }

bool probe() {
  std::pmr::monotonic_buffer_resource arena;
  std::pmr::memory_resource* resource = &arena;

  std::pmr::vector<std::uint32_t> numbers({1, 2, 3}, resource);
  // Reserving 7 makes capacity differ from size, so a mix-up of end and capacityEnd is caught.
  numbers.reserve(7);
  auto v = rawOf<RawVector>(numbers);
  bool vectorOk = v.resource == addressOf(resource) && v.begin == addressOf(numbers.data()) &&
                  v.end == addressOf(numbers.data() + numbers.size()) &&
                  v.capacityEnd == addressOf(numbers.data() + numbers.capacity());
  std::pmr::vector<std::uint32_t> none(resource);
  auto e = rawOf<RawVector>(none);
  // An empty vector must hold all three pointers as null.
  vectorOk = vectorOk && e.begin == 0 && e.end == 0 && e.capacityEnd == 0;

  std::pmr::string shortText("short", resource);
  auto s = rawOf<RawString>(shortText);
  // "short" fits in the local buffer, so data must point inside the object at kStringLocalOffset.
  // The 6 compared bytes include the terminating zero.
  bool shortOk = s.resource == addressOf(resource) &&
                 s.data == addressOf(&shortText) + kStringLocalOffset && s.length == 5 &&
                 std::memcmp(s.local, "short", 6) == 0;
  // 40 characters are too many for the local buffer, so data points into the arena and capacity is
  // read from its own field.
  std::pmr::string longText(40, 'x', resource);
  auto l = rawOf<RawString>(longText);
  bool longOk = l.resource == addressOf(resource) && l.data == addressOf(longText.data()) && l.length == 40 &&
                l.capacity == longText.capacity();
  return vectorOk && shortOk && longOk;
}

}  // namespace

bool layoutMatches() {
  static const bool matches = probe();
  return matches;
}

}  // namespace plindo::runtime
