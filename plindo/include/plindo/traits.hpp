#pragma once
// How a value is copied into a region, identified in a serialised region, and fixed up
// after an import.
//
// A type takes part by specialising CompactTraits<T>, as a formatter is specialised, with
//   static void describe(Describer&);           // its name in the root's type identity
//   static T copy(const T& source, Copier&);    // a T whose every buffer lies in the region
//   static bool fixup(std::byte* at, Fixer&);   // checks and rewrites the pointers of the
//                                               // T whose bytes are at `at` after an import
// Provided: arithmetic types, scoped enums, std::pmr::string, std::pmr::vector (not of
// bool), std::pair, std::tuple, std::optional, std::variant, `const T*` (one T, shared or
// not as the copy asks) and aggregates, field by field.
//
// Copies are built by uses-allocator construction with the region as memory resource, so a
// container's buffers land in the region; `const T*` fields are copied through a work list
// (a long chain of them costs no stack), and with sharing the copier keeps a map from the
// source's addresses to their copies, so shared and cyclic structures stay so.
//
// The fix-up of the standard types reads and rewrites their object representation
// (runtime/std_layout.hpp), which is checked against this build's library at run time; a
// struct's fields are found by their offsets in a value-initialised object. Every pointer is
// checked by the Fixer before anything is read through it.
#include <boost/pfr.hpp>

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "plindo/runtime/commit_budget.hpp"
#include "plindo/runtime/region.hpp"
#include "plindo/runtime/std_layout.hpp"

#pragma GCC visibility push(default)
namespace plindo {

template <class T>
struct CompactTraits {
  using NotImplemented = void;
};

template <class T>
concept Compactable = !requires { typename CompactTraits<T>::NotImplemented; };

namespace detail {
template <class T>
constexpr void checkPlaceable() {
  static_assert(alignof(T) <= runtime::kMaxAlignment,
                "a value kept in a region may ask for an alignment of at most runtime::kMaxAlignment bytes");
}
}  // namespace detail

namespace detail {
// One address per type, told apart in the sharing maps.
template <class T>
inline constexpr char kindTag = 0;
template <class T>
constexpr const void* kindOf() {
  return &kindTag<T>;
}
}  // namespace detail

// Builds the text a type is identified by. A type met again inside itself (through a
// pointer) is written as a back reference, so recursive types have a finite name.
class Describer {
 public:
  template <Compactable T>
  void add() {
    for (std::size_t i = 0; i < open_.size(); ++i) {
      if (open_[i] == detail::kindOf<T>()) {
        text_ += "rec" + std::to_string(open_.size() - i);
        return;
      }
    }
    open_.push_back(detail::kindOf<T>());
    CompactTraits<T>::describe(*this);
    open_.pop_back();
    // The alignment places the type in its holder and spaces a vector's elements.
    write("@");
    writeNumber(alignof(T));
  }
  void write(std::string_view piece) { text_ += piece; }
  void writeNumber(std::size_t n) { text_ += std::to_string(n); }
  // open, the types separated by commas, close.
  template <Compactable... Ts>
  void addList(std::string_view open, std::string_view close) {
    write(open);
    std::string_view separator;
    ((write(separator), add<Ts>(), separator = ","), ...);
    write(close);
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::vector<const void*> open_;
};

// The name of a root type as the serialised form records it: a hash of its description,
// which gives every type its alignment and every struct field its offset, the same in every
// build of the same declarations.
template <Compactable T>
std::uint64_t typeIdentity() {
  static const std::uint64_t identity = [] {
    Describer describer;
    describer.add<T>();
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : describer.text()) hash = (hash ^ c) * 1099511628211ull;
    return hash;
  }();
  return identity;
}

// Copies values into one region.
class Copier {
 public:
  Copier(runtime::Region& region, bool sharing) : region_(region), sharing_(sharing) {}

  std::pmr::memory_resource* resource() const { return &region_; }

  // The root's copy, in storage of its own.
  template <Compactable T>
  const T* copyRoot(const T& source) {
    detail::checkPlaceable<T>();
    auto* storage = static_cast<T*>(region_.allocate(sizeof(T), alignof(T)));
    if (sharing_) copies_[{&source, detail::kindOf<T>()}] = storage;
    new (storage) T(CompactTraits<T>::copy(source, *this));
    drain();
    return storage;
  }

  // The copy of one referenced T: storage now, contents when the work list reaches it.
  template <Compactable T>
  const T* copyPointer(const T* source) {
    detail::checkPlaceable<T>();
    if (source == nullptr) return nullptr;
    if (sharing_) {
      auto found = copies_.find({source, detail::kindOf<T>()});
      if (found != copies_.end()) return static_cast<const T*>(found->second);
    }
    void* storage = region_.allocate(sizeof(T), alignof(T));
    if (sharing_) copies_[{source, detail::kindOf<T>()}] = storage;
    pending_.push_back({storage, source, &construct<T>});
    return static_cast<const T*>(storage);
  }

 private:
  struct Pending {
    void* storage;
    const void* source;
    void (*construct)(Copier&, void*, const void*);
  };
  template <class T>
  static void construct(Copier& copier, void* storage, const void* source) {
    new (storage) T(CompactTraits<T>::copy(*static_cast<const T*>(source), copier));
  }
  void drain() {
    while (!pending_.empty()) {
      Pending next = pending_.back();
      pending_.pop_back();
      next.construct(*this, next.storage, next.source);
    }
  }

  runtime::Region& region_;
  bool sharing_;
  struct SourceHash {
    std::size_t operator()(const std::pair<const void*, const void*>& key) const noexcept {
      return std::hash<const void*>()(key.first) * 31 + std::hash<const void*>()(key.second);
    }
  };
  std::unordered_map<std::pair<const void*, const void*>, void*, SourceHash> copies_;
  std::vector<Pending> pending_;
};

// Checks an imported region's blocks and rewrites their pointers from the recorded
// addresses to the new ones. Every object reached is claimed: it must lie inside one block,
// after its header, aligned, and overlap no other object, except that a pointer may reach
// the very object of the same kind another pointer reached (sharing).
//
// What the fixer keeps per block is counted by commitOfBlock, for the import to take it up
// front; what it keeps per object reached (the targets shared so far, the work list) grows
// with the graph and is taken from the budget as it is allocated.
class Fixer {
 public:
  Fixer(runtime::Region& region, runtime::CommitBudget& budget);
  Fixer(const Fixer&) = delete;
  Fixer& operator=(const Fixer&) = delete;

  // What the fixer keeps for a block of `size` bytes, at most.
  static std::uint64_t commitOfBlock(std::uint64_t size);

  // The new address of `bytes` bytes recorded at `recorded`, now claimed; null when invalid.
  std::byte* claim(std::uint64_t recorded, std::uint64_t bytes, std::size_t alignment);
  // Like claim, but a target already claimed for the same kind is given again.
  std::byte* claimShared(std::uint64_t recorded, std::uint64_t bytes, std::size_t alignment, const void* kind,
                         bool& fresh);
  // The address the byte at `at` had when recorded.
  std::uint64_t recordedAddressOf(const std::byte* at) const;
  // A container's memory resource must be the recorded region; it becomes the new one.
  bool fixResource(std::uint64_t& resource) const;

  // Every object the fixer reaches is placed in its block through here.
  template <Compactable T>
  void pushArray(std::byte* at, std::size_t count) {
    detail::checkPlaceable<T>();
    work_.push_back({at, count, &fixArray<T>});
  }

  // Fixes up the whole graph from the recorded root; null when anything is invalid or the
  // check needs more memory than the budget has left.
  template <Compactable T>
  const T* fixRoot(std::uint64_t recordedRoot) {
    if (!headersValid_) return nullptr;
    try {
      bool fresh = false;
      std::byte* root = claimShared(recordedRoot, sizeof(T), alignof(T), detail::kindOf<T>(), fresh);
      if (root == nullptr) return nullptr;
      pushArray<T>(root, 1);
      if (!drain()) return nullptr;
      return reinterpret_cast<const T*>(root);
    } catch (const runtime::OverBudget&) {
      return nullptr;
    }
  }

 private:
  struct Work {
    std::byte* at;
    std::size_t count;
    bool (*fix)(Fixer&, std::byte*, std::size_t);
  };
  struct Block {
    std::uint64_t recorded;
    std::byte* data;
    std::uint64_t size;
    std::vector<std::uint64_t> claimed;  // a bit per granule
  };
  template <class T>
  static bool fixArray(Fixer& fixer, std::byte* at, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      if (!CompactTraits<T>::fixup(at + i * sizeof(T), fixer)) return false;
    }
    return true;
  }
  bool drain();
  Block* blockOfRecorded(std::uint64_t recorded);

  std::vector<Block> blocks_;  // by recorded address
  std::vector<const Block*> byNewAddress_;
  std::uint64_t recordedResource_ = 0;
  std::uint64_t newResource_ = 0;
  bool headersValid_ = false;  // the block headers agree with each other and with this format
  std::pmr::unordered_map<const std::byte*, const void*> sharedKinds_;
  std::pmr::vector<Work> work_;
};

// ---- The types provided ----

namespace detail {
template <class T>
constexpr const char* arithmeticName() {
  if constexpr (std::is_same_v<T, bool>) return "bool";
  else if constexpr (std::is_same_v<T, char>) return "char";
  else if constexpr (std::is_floating_point_v<T>) return sizeof(T) == 4 ? "f32" : sizeof(T) == 8 ? "f64" : "f128";
  else if constexpr (std::is_signed_v<T>) return sizeof(T) == 1 ? "i8" : sizeof(T) == 2 ? "i16" : sizeof(T) == 4 ? "i32" : "i64";
  else return sizeof(T) == 1 ? "u8" : sizeof(T) == 2 ? "u16" : sizeof(T) == 4 ? "u32" : "u64";
}

template <class E>
concept ScopedEnum = std::is_enum_v<E> && !std::is_convertible_v<E, std::underlying_type_t<E>>;
}  // namespace detail

// Numbers: copied as they are; a bool must hold 0 or 1.
template <class T>
  requires std::is_arithmetic_v<T>
struct CompactTraits<T> {
  static void describe(Describer& d) { d.write(detail::arithmeticName<T>()); }
  static T copy(const T& source, Copier&) { return source; }
  static bool fixup(std::byte* at, Fixer&) {
    if constexpr (std::is_same_v<T, bool>) {
      unsigned char byte;
      std::memcpy(&byte, at, 1);
      return byte <= 1;
    } else {
      return true;
    }
  }
};

// Scoped enumerations: every value of the underlying type is one of theirs.
template <detail::ScopedEnum E>
struct CompactTraits<E> {
  static void describe(Describer& d) {
    d.write("enum<");
    d.write(detail::arithmeticName<std::underlying_type_t<E>>());
    d.write(">");
  }
  static E copy(const E& source, Copier&) { return source; }
  static bool fixup(std::byte*, Fixer&) { return true; }
};

template <>
struct CompactTraits<std::pmr::string> {
  static void describe(Describer& d) { d.write("string"); }
  static std::pmr::string copy(const std::pmr::string& source, Copier& c) {
    return std::pmr::string(source, c.resource());
  }
  static bool fixup(std::byte* at, Fixer& f) {
    runtime::RawString raw;
    std::memcpy(&raw, at, sizeof raw);
    if (!f.fixResource(raw.resource)) return false;
    const std::byte* characters;
    if (raw.data == f.recordedAddressOf(at) + runtime::kStringLocalOffset) {
      if (raw.length > runtime::kLocalCapacity) return false;
      characters = at + runtime::kStringLocalOffset;
    } else {
      if (raw.capacity < raw.length || raw.capacity >= runtime::kMaxBlockSize) return false;
      characters = f.claim(raw.data, raw.capacity + 1, 1);
      if (characters == nullptr) return false;
    }
    if (characters[raw.length] != std::byte{0}) return false;  // kept terminated for c_str
    raw.data = reinterpret_cast<std::uint64_t>(characters);
    std::memcpy(at, &raw, sizeof raw);
    return true;
  }
};

template <Compactable T>
  requires runtime::kPlainVectorElement<T>
struct CompactTraits<std::pmr::vector<T>> {
  static void describe(Describer& d) {
    d.addList<T>("vector<", ">");
  }
  static std::pmr::vector<T> copy(const std::pmr::vector<T>& source, Copier& c) {
    detail::checkPlaceable<T>();
    std::pmr::vector<T> result(c.resource());
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
      result.assign(source.begin(), source.end());
    } else {
      result.reserve(source.size());
      for (const T& element : source) result.push_back(CompactTraits<T>::copy(element, c));
    }
    return result;
  }
  static bool fixup(std::byte* at, Fixer& f) {
    runtime::RawVector raw;
    std::memcpy(&raw, at, sizeof raw);
    if (!f.fixResource(raw.resource)) return false;
    if (raw.begin == 0) {
      if (raw.end != 0 || raw.capacityEnd != 0) return false;
    } else {
      if (raw.end < raw.begin || raw.capacityEnd < raw.end) return false;
      std::uint64_t used = raw.end - raw.begin;
      std::uint64_t storage = raw.capacityEnd - raw.begin;
      if (used % sizeof(T) != 0 || storage % sizeof(T) != 0) return false;
      std::byte* elements = f.claim(raw.begin, storage, alignof(T));
      if (elements == nullptr) return false;
      raw.begin = reinterpret_cast<std::uint64_t>(elements);
      raw.end = raw.begin + used;
      raw.capacityEnd = raw.begin + storage;
      f.pushArray<T>(elements, used / sizeof(T));
    }
    std::memcpy(at, &raw, sizeof raw);
    return true;
  }
};

namespace detail {
// Where each member lies, measured once on a value-initialised object.
template <class T, class Members>
std::size_t offsetOf(Members members) {
  static const T probe{};
  return static_cast<std::size_t>(reinterpret_cast<const char*>(members(probe)) -
                                  reinterpret_cast<const char*>(&probe));
}
}  // namespace detail

template <Compactable A, Compactable B>
struct CompactTraits<std::pair<A, B>> {
  using Pair = std::pair<A, B>;
  static void describe(Describer& d) {
    d.addList<A, B>("pair<", ">");
  }
  static Pair copy(const Pair& source, Copier& c) {
    return Pair(CompactTraits<A>::copy(source.first, c), CompactTraits<B>::copy(source.second, c));
  }
  static bool fixup(std::byte* at, Fixer& f) {
    static const std::size_t first = detail::offsetOf<Pair>([](const Pair& p) { return &p.first; });
    static const std::size_t second = detail::offsetOf<Pair>([](const Pair& p) { return &p.second; });
    return CompactTraits<A>::fixup(at + first, f) && CompactTraits<B>::fixup(at + second, f);
  }
};

template <Compactable... Ts>
struct CompactTraits<std::tuple<Ts...>> {
  using Tuple = std::tuple<Ts...>;
  static void describe(Describer& d) {
    d.addList<Ts...>("tuple<", ">");
  }
  static Tuple copy(const Tuple& source, Copier& c) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return Tuple(CompactTraits<Ts>::copy(std::get<I>(source), c)...);
    }(std::index_sequence_for<Ts...>());
  }
  static bool fixup(std::byte* at, Fixer& f) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return (fixElement<I>(at, f) && ...);
    }(std::index_sequence_for<Ts...>());
  }

 private:
  template <std::size_t I>
  static bool fixElement(std::byte* at, Fixer& f) {
    static const std::size_t offset = detail::offsetOf<Tuple>([](const Tuple& t) { return &std::get<I>(t); });
    return CompactTraits<std::tuple_element_t<I, Tuple>>::fixup(at + offset, f);
  }
};

// An optional: the value, when there is one, lies at the start, and a flag byte after it
// says whether there is (checked once per type by optionalLayoutMatches).
template <Compactable T>
struct CompactTraits<std::optional<T>> {
  static void describe(Describer& d) {
    d.addList<T>("optional<", ">");
  }
  static std::optional<T> copy(const std::optional<T>& source, Copier& c) {
    if (!source) return std::nullopt;
    return std::optional<T>(CompactTraits<T>::copy(*source, c));
  }
  static bool fixup(std::byte* at, Fixer& f) {
    if (!runtime::optionalLayoutMatches<T>()) return false;
    unsigned char engaged;
    std::memcpy(&engaged, at + runtime::kOptionalFlagOffset<T>, 1);
    if (engaged > 1) return false;
    return engaged == 0 || CompactTraits<T>::fixup(at, f);
  }
};

// A variant: the alternative at the start, then an index byte (checked once per type by
// variantLayoutMatches).
template <Compactable... Ts>
struct CompactTraits<std::variant<Ts...>> {
  using Variant = std::variant<Ts...>;
  static void describe(Describer& d) {
    d.addList<Ts...>("variant<", ">");
  }
  static Variant copy(const Variant& source, Copier& c) {
    if (source.valueless_by_exception()) throw std::bad_variant_access();
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      using Copy = Variant (*)(const Variant&, Copier&);
      static constexpr Copy copies[] = {&copyAlternative<I>...};
      return copies[source.index()](source, c);
    }(std::index_sequence_for<Ts...>());
  }
  static bool fixup(std::byte* at, Fixer& f) {
    if (!runtime::variantLayoutMatches<Ts...>()) return false;
    unsigned char index;
    std::memcpy(&index, at + runtime::kVariantIndexOffset<Ts...>, 1);
    if (index >= sizeof...(Ts)) return false;
    using Fix = bool (*)(std::byte*, Fixer&);
    static constexpr Fix fixes[] = {&CompactTraits<Ts>::fixup...};
    return fixes[index](at, f);
  }

 private:
  template <std::size_t I>
  static Variant copyAlternative(const Variant& source, Copier& c) {
    using Alternative = std::variant_alternative_t<I, Variant>;
    return Variant(std::in_place_index<I>, CompactTraits<Alternative>::copy(std::get<I>(source), c));
  }
};

// A pointer field refers to one T; the copy follows it (keeping sharing when asked).
template <class T>
struct CompactTraits<const T*> {
  static_assert(!std::is_same_v<std::remove_cv_t<T>, char>, "a const char* field is text: use std::pmr::string");
  static void describe(Describer& d) {
    d.addList<T>("ptr<", ">");
  }
  static const T* copy(const T* const& source, Copier& c) { return c.copyPointer(source); }
  static bool fixup(std::byte* at, Fixer& f) {
    std::uint64_t recorded;
    std::memcpy(&recorded, at, sizeof recorded);
    if (recorded == 0) return true;
    bool fresh = false;
    std::byte* target = f.claimShared(recorded, sizeof(T), alignof(T), detail::kindOf<T>(), fresh);
    if (target == nullptr) return false;
    if (fresh) f.pushArray<T>(target, 1);
    std::memcpy(at, &target, sizeof target);
    return true;
  }
};

// A plain struct of such types, field by field.
template <class T>
  requires(std::is_aggregate_v<T> && std::is_class_v<T> && !std::is_array_v<T>)
struct CompactTraits<T> {
  static constexpr std::size_t kFields = boost::pfr::tuple_size_v<T>;
  template <std::size_t I>
  using Field = boost::pfr::tuple_element_t<I, T>;

  // Each field with its offset: a field that asks for more alignment moves those after it.
  static void describe(Describer& d) {
    d.write("struct{");
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((d.write(I == 0 ? "" : ","), d.writeNumber(offset<I>()), d.write(":"), d.add<Field<I>>()), ...);
    }(std::make_index_sequence<kFields>());
    d.write("}");
  }
  static T copy(const T& source, Copier& c) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return T{CompactTraits<Field<I>>::copy(boost::pfr::get<I>(source), c)...};
    }(std::make_index_sequence<kFields>());
  }
  static bool fixup(std::byte* at, Fixer& f) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return (fixField<I>(at, f) && ...);
    }(std::make_index_sequence<kFields>());
  }

 private:
  template <std::size_t I>
  static std::size_t offset() {
    static const std::size_t value = detail::offsetOf<T>([](const T& t) { return &boost::pfr::get<I>(t); });
    return value;
  }
  template <std::size_t I>
  static bool fixField(std::byte* at, Fixer& f) {
    static_assert(Compactable<Field<I>>, "every field of a struct kept in a region must be compactable");
    return CompactTraits<Field<I>>::fixup(at + offset<I>(), f);
  }
};

}  // namespace plindo
#pragma GCC visibility pop
