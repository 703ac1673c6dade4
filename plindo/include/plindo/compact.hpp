#pragma once
// Compact regions: a value and everything it owns, copied into a region of memory of its
// own, reached through a Compact<T>; more values can be added to the same region later.
//
// A region is a std::pmr::memory_resource made of blocks. A value is copied into it through
// CompactTraits (traits.hpp): containers of the standard library's memory-resource family
// (std::pmr::string, std::pmr::vector), pairs, numbers, scoped enums, `const T*` fields and
// plain structs of these, every nested buffer landing in the region. getCompact gives a
// const reference to the copy: values in a region are immutable, and no destructor of a value
// in a region ever runs (they own only region memory, which goes with the region).
// A value may ask for any alignment up to a cache line (runtime::kMaxAlignment, 64 bytes); it
// is placed so in every block. A type that asks for more does not compile into a region, nor
// into an import (serialized.hpp).
//
// A region lives while any Compact of it does. Its lock lets one thread at a time add to,
// measure, resize or serialise it; membership tests and getCompact take no lock.
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "plindo/runtime/region.hpp"
#include "plindo/traits.hpp"

#pragma GCC visibility push(default)
namespace plindo {

// Handle of a region; the region's lock is part of it.
using RegionHandle = std::shared_ptr<runtime::Region>;

inline constexpr std::int64_t defaultBlockSize = 31268;

template <class T>
class Compact {
 public:
  Compact(RegionHandle region, const T* root) : region_(std::move(region)), root_(root) {}

  const RegionHandle& region() const { return region_; }
  const T& root() const { return *root_; }

 private:
  RegionHandle region_;
  const T* root_;
};

template <class T>
Compact<T> mkCompact(RegionHandle region, const T* root) {
  return Compact<T>(std::move(region), root);
}

template <class T>
const T& getCompact(const Compact<T>& c) {
  return c.root();
}

namespace detail {
template <Compactable T>
const T* copyInto(runtime::Region& region, bool sharing, const T& value) {
  Copier copier(region, sharing);
  return copier.copyRoot(value);
}
}  // namespace detail

// A new region of the given block size (a negative size is taken as the unsigned word of its
// bits, as large blocks are refused), holding a copy of value; with sharing the copy keeps
// shared and cyclic `const T*` structure.
template <Compactable T>
Compact<T> compactSized(std::int64_t blockSize, bool sharing, const T& value) {
  auto region = std::make_shared<runtime::Region>(static_cast<std::uint64_t>(blockSize));
  const T* root = detail::copyInto(*region, sharing, value);
  return mkCompact(std::move(region), root);
}

template <Compactable T>
Compact<T> compact(const T& value) {
  return compactSized(defaultBlockSize, false, value);
}

template <Compactable T>
Compact<T> compactWithSharing(const T& value) {
  return compactSized(defaultBlockSize, true, value);
}

// Adds a copy of value to c's region, under its lock.
template <Compactable T, class U>
Compact<T> compactAdd(const Compact<U>& c, const T& value) {
  std::scoped_lock hold(c.region()->lock());
  return mkCompact(c.region(), detail::copyInto(*c.region(), false, value));
}

template <Compactable T, class U>
Compact<T> compactAddWithSharing(const Compact<U>& c, const T& value) {
  std::scoped_lock hold(c.region()->lock());
  return mkCompact(c.region(), detail::copyInto(*c.region(), true, value));
}

// Whether value lies inside c's region (by its address).
template <class T, class U>
bool inCompact(const Compact<T>& c, const U& value) {
  return c.region()->contains(&value);
}

// Whether value lies inside any region.
template <class U>
bool isCompact(const U& value) {
  return runtime::containsAny(&value);
}

// Total bytes of the region's blocks.
template <class T>
std::uint64_t compactSize(const Compact<T>& c) {
  std::scoped_lock hold(c.region()->lock());
  return c.region()->size();
}

// The block size of the region's later allocations.
template <class T>
void compactResize(const Compact<T>& c, std::uint64_t blockSize) {
  std::scoped_lock hold(c.region()->lock());
  c.region()->resize(blockSize);
}

}  // namespace plindo
#pragma GCC visibility pop
