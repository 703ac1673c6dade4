#pragma once
// The order in which a key table keeps its single keys, for sorting them when the table
// is built and for searching them on every key.
#include <cstdint>
#include <utility>
#include <variant>

#include "keys.hpp"

namespace quenlo::detail {

// The table's own order of keys, cheaper than a comparison of the variants: the
// modifier flags, the kind of base key, then its character or number.
inline std::uint64_t keyHead(const Key& k) {
  const std::uint64_t flags = (k.modifier.hasControl ? 4u : 0u) | (k.modifier.hasMeta ? 2u : 0u) |
                              (k.modifier.hasShift ? 1u : 0u);
  const auto* c = std::get_if<KeyChar>(&k.baseKey.variant());
  return flags << 40 | static_cast<std::uint64_t>(k.baseKey.index()) << 32 | (c ? c->ch : 0u);
}

inline std::int64_t keyNumber(const Key& k) {
  const auto* f = std::get_if<FunKey>(&k.baseKey.variant());
  return f ? f->number : 0;
}

inline bool keyLess(const std::pair<Key, std::uint32_t>& a, const std::pair<Key, std::uint32_t>& b) {
  const std::uint64_t ha = keyHead(a.first);
  const std::uint64_t hb = keyHead(b.first);
  if (ha != hb) return ha < hb;
  return keyNumber(a.first) < keyNumber(b.first);
}

}  // namespace quenlo::detail
