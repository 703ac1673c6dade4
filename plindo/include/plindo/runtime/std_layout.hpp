#pragma once
// The object representation of the standard library's memory-resource containers, as the
// import reads and rewrites it. Only the import depends on it, and it first checks at run
// time that this library's containers are laid out so (layoutMatches); if not, every
// import is refused rather than misread.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#pragma GCC visibility push(default)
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

// A variant of fewer than 127 alternatives: the alternative at the start, then the index
// in one byte, after room for the largest alternative.
template <class... Ts>
inline constexpr std::size_t kVariantIndexOffset =
    (std::max({sizeof(Ts)...}) + std::max({alignof(Ts)...}) - 1) / std::max({alignof(Ts)...}) *
    std::max({alignof(Ts)...});

template <class... Ts>
bool variantLayoutMatches() {
  static const bool matches = [] {
    using Variant = std::variant<Ts...>;
    if (sizeof...(Ts) >= 127 || sizeof(Variant) <= kVariantIndexOffset<Ts...>) return false;
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      auto probe = [](auto index) {
        constexpr std::size_t k = decltype(index)::value;
        if constexpr (!std::is_default_constructible_v<std::variant_alternative_t<k, Variant>>) {
          return false;
        } else {
          const Variant v(std::in_place_index<k>);
          unsigned char bytes[sizeof(Variant)];
          std::memcpy(bytes, static_cast<const void*>(&v), sizeof bytes);
          return bytes[kVariantIndexOffset<Ts...>] == k &&
                 static_cast<const void*>(&std::get<k>(v)) == static_cast<const void*>(&v);
        }
      };
      return (probe(std::integral_constant<std::size_t, I>()) && ...);
    }(std::index_sequence_for<Ts...>());
  }();
  return matches;
}

// Whether the containers of this build are laid out as above (checked once).
bool layoutMatches();

}  // namespace plindo::runtime
#pragma GCC visibility pop
