#pragma once
// The object representation of the standard library's memory-resource containers, as the
// import reads and rewrites it. Only the import depends on it, and it first checks at run
// time that this library's containers are laid out so (layoutMatches); if not, every
// import is refused rather than misread.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace plindo::runtime {

// A vector: its allocator (the resource), then first element, end of the elements and end
// of the storage.
struct RawVector {
  std::uint64_t resource;
  std::uint64_t begin;
  std::uint64_t end;
  std::uint64_t capacityEnd;
};

// A string: its allocator, the character pointer, the length, then either the characters
// of a short string (the pointer points there) or the capacity of a long one.
inline constexpr std::size_t kLocalCapacity = 15;
struct RawString {
  std::uint64_t resource;
  std::uint64_t data;
  std::uint64_t length;
  union {
    char local[kLocalCapacity + 1];
    std::uint64_t capacity;
  };
};
inline constexpr std::size_t kStringLocalOffset = offsetof(RawString, local);

// The element types whose vectors the import can read: every type but bool, whose vector is
// a packed bit set.
template <class T>
inline constexpr bool kPlainVectorElement = !std::is_same_v<T, bool>;

static_assert(sizeof(std::pmr::vector<int>) == sizeof(RawVector));
static_assert(sizeof(std::pmr::string) == sizeof(RawString));

// An optional<T>: the value at the start, then a flag byte, 1 while there is a value.
template <class T>
inline constexpr std::size_t kOptionalFlagOffset = sizeof(T);

template <class T>
bool optionalLayoutMatches() {
  static const bool matches = [] {
    if (sizeof(std::optional<T>) <= kOptionalFlagOffset<T>) return false;
    alignas(std::optional<T>) unsigned char storage[sizeof(std::optional<T>)];
    std::memset(storage, 0xaa, sizeof storage);
    auto* probe = new (storage) std::optional<T>();
    bool ok = storage[kOptionalFlagOffset<T>] == 0;
    probe->emplace();
    ok = ok && storage[kOptionalFlagOffset<T>] == 1 && static_cast<void*>(&**probe) == static_cast<void*>(storage);
    probe->~optional();
    return ok;
  }();
  return matches;
}

// Whether the containers of this build are laid out as above (checked once).
bool layoutMatches();

}  // namespace plindo::runtime
