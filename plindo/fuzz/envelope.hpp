#pragma once
// A serialised region in one byte string, as the import fuzz target reads it and its corpus
// is written: the root type, the root address, the block count, then for each block its
// recorded address, its listed size and its bytes (with their own length, which need not
// match the listed size). Numbers are in this machine's byte order.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plindo/serialized.hpp"

namespace plindo::fuzz {

template <class T>
struct Envelope {
  SerializedCompact<T> description;
  std::vector<std::string> byteStrings;
};

namespace detail {
template <class N>
void put(std::string& out, N n) {
  out.append(reinterpret_cast<const char*>(&n), sizeof n);
}
template <class N>
bool take(std::string_view& in, N& n) {
  if (in.size() < sizeof n) return false;
  std::memcpy(&n, in.data(), sizeof n);
  in.remove_prefix(sizeof n);
  return true;
}
}  // namespace detail

template <class T>
std::string encodeEnvelope(const SerializedCompact<T>& description, const std::vector<std::string>& byteStrings) {
  std::string out;
  detail::put(out, description.serializedCompactRootType);
  detail::put(out, reinterpret_cast<std::uint64_t>(description.serializedCompactRoot));
  detail::put(out, static_cast<std::uint32_t>(description.serializedCompactBlockList.size()));
  for (std::size_t i = 0; i < description.serializedCompactBlockList.size(); ++i) {
    const auto& [address, size] = description.serializedCompactBlockList[i];
    const std::string& bytes = i < byteStrings.size() ? byteStrings[i] : std::string();
    detail::put(out, reinterpret_cast<std::uint64_t>(address));
    detail::put(out, size);
    detail::put(out, static_cast<std::uint32_t>(bytes.size()));
    out += bytes;
  }
  return out;
}

template <class T>
std::optional<Envelope<T>> decodeEnvelope(std::string_view in) {
  Envelope<T> envelope;
  std::uint64_t root = 0;
  std::uint32_t count = 0;
  if (!detail::take(in, envelope.description.serializedCompactRootType) || !detail::take(in, root) ||
      !detail::take(in, count)) {
    return std::nullopt;
  }
  envelope.description.serializedCompactRoot = reinterpret_cast<void*>(root);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint64_t address = 0;
    std::uint64_t size = 0;
    std::uint32_t length = 0;
    if (!detail::take(in, address) || !detail::take(in, size) || !detail::take(in, length) || in.size() < length) {
      return std::nullopt;
    }
    envelope.description.serializedCompactBlockList.emplace_back(reinterpret_cast<void*>(address), size);
    envelope.byteStrings.emplace_back(in.substr(0, length));
    in.remove_prefix(length);
  }
  return envelope;
}

// The bytes of each block of a description, copied out (inside withSerializedCompact).
template <class T>
std::vector<std::string> copyBlocks(const SerializedCompact<T>& description) {
  std::vector<std::string> bytes;
  for (const auto& [address, size] : description.serializedCompactBlockList) {
    bytes.emplace_back(static_cast<const char*>(address), size);
  }
  return bytes;
}

// A region's description and bytes, in one byte string.
template <class T>
std::string serialise(const Compact<T>& c) {
  return withSerializedCompact(c, [](const SerializedCompact<T>& d) { return encodeEnvelope(d, copyBlocks(d)); });
}

}  // namespace plindo::fuzz
