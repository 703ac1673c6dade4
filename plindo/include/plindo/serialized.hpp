#pragma once
// A region as raw memory: the list of its blocks and the address of a root, read while the
// region is held still, and a region rebuilt from such a description and the blocks' bytes.
// Moving the bytes (a file, a socket) is the caller's business.
//
// Nothing imported is trusted. The description names the root's type (its typeIdentity,
// which counts alignment and field offsets) and each block carries a header with the format
// version, its recorded address and the region's; every pointer met from the root on is checked against the imported blocks (in
// range, aligned, of the kind expected, overlapping no other object) before anything is read
// through it and rewritten to the new address. Whatever fails gives no region, and the
// blocks allocated for it are released.
//
// What an import commits stays within a limit (1 GiB unless the caller gives another): the
// blocks as the heap takes them with the bookkeeping for each, counted from the sizes listed
// before any block is allocated, so that a description of many tiny blocks is refused before
// memory grows; and what the check allocates as it walks the objects, counted as it goes.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "plindo/compact.hpp"

#pragma GCC visibility push(default)
namespace plindo {

using BlockList = std::vector<std::pair<void*, std::uint64_t>>;

// The most bytes an import commits for one region unless the caller allows more.
inline constexpr std::uint64_t defaultImportLimit = std::uint64_t{1} << 30;

template <class T>
struct SerializedCompact {
  BlockList serializedCompactBlockList;  // (address, bytes used), first block first
  void* serializedCompactRoot = nullptr;
  std::uint64_t serializedCompactRootType = 0;  // typeIdentity<T>() of the region's writer
};

// The host's user error: a failure raised with a text of its own.
class UserError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The blocks of a region, first to last.
BlockList mkBlockList(const RegionHandle& region);

// Whether there is one byte string per block, each exactly as long as its block.
bool sanityCheckByteStrings(const BlockList& blocks, const std::vector<std::string>& byteStrings);

// Runs action on the description of c's region while holding its lock (so additions, size
// queries and resizing wait) and keeping the region alive. The action must not call a
// locked operation on the same region: it would wait for itself.
template <class T, class Action>
decltype(auto) withSerializedCompact(const Compact<T>& c, Action&& action) {
  Compact<T> keepAlive = c;
  std::scoped_lock hold(keepAlive.region()->lock());
  const SerializedCompact<T> description{mkBlockList(keepAlive.region()),
                                         const_cast<void*>(static_cast<const void*>(&getCompact(keepAlive))),
                                         typeIdentity<T>()};
  return std::forward<Action>(action)(description);
}

namespace detail {
// What importing these blocks commits before the check walks any object: the region, each
// block as the heap takes it, and the region's and the check's bookkeeping for each block.
// Absent when a size is impossible or the total exceeds atMost, which the count stops at.
std::optional<std::uint64_t> importCommit(const BlockList& blocks, std::uint64_t atMost = ~std::uint64_t{0});

// Whether a description can be imported at all, before anything is allocated; if so, what
// its blocks commit is taken from the budget.
bool importable(const BlockList& blocks, std::uint64_t rootType, std::uint64_t expectedType,
                runtime::CommitBudget& budget);
}  // namespace detail

// Rebuilds a region: a block of each listed size, in list order, each filled by
// filler(address, size), then the pointers fixed up from the recorded root. Absent when the
// list is empty, the root type differs, a size is impossible, the blocks would commit more
// than maxBytes, the check would take the import past it, or the bytes do not check; an
// exception from the filler passes on, and the blocks allocated so far are released.
template <Compactable T, class Filler>
std::optional<Compact<T>> importCompact(const SerializedCompact<T>& description, Filler&& filler,
                                        std::uint64_t maxBytes = defaultImportLimit) {
  const BlockList& blocks = description.serializedCompactBlockList;
  runtime::CommitBudget budget(maxBytes);
  if (!detail::importable(blocks, description.serializedCompactRootType, typeIdentity<T>(), budget)) {
    return std::nullopt;
  }
  auto region = std::make_shared<runtime::Region>(runtime::Region::Empty{});
  for (const auto& [recordedAddress, size] : blocks) {
    std::byte* block = region->allocateBlock(size);
    filler(static_cast<void*>(block), size);
  }
  Fixer fixer(*region, budget);
  const T* root = fixer.fixRoot<T>(reinterpret_cast<std::uint64_t>(description.serializedCompactRoot));
  if (root == nullptr) return std::nullopt;
  region->stampHeaders();
  region->resize(static_cast<std::uint64_t>(defaultBlockSize));
  return mkCompact(std::move(region), root);
}

namespace detail {
[[noreturn]] void throwFillerOutOfByteStrings();

// Fills each block from the next byte string.
class ByteStringFiller {
 public:
  explicit ByteStringFiller(const std::vector<std::string>& byteStrings) : next_(byteStrings.begin()), end_(byteStrings.end()) {}
  void operator()(void* address, std::uint64_t size) {
    if (next_ == end_) throwFillerOutOfByteStrings();
    std::memcpy(address, next_->data(), size);
    ++next_;
  }

 private:
  std::vector<std::string>::const_iterator next_;
  std::vector<std::string>::const_iterator end_;
};
}  // namespace detail

// Rebuilds a region from one byte string per block; absent when they do not match the
// blocks, or for any reason importCompact gives.
template <Compactable T>
std::optional<Compact<T>> importCompactByteStrings(const SerializedCompact<T>& description,
                                                   const std::vector<std::string>& byteStrings,
                                                   std::uint64_t maxBytes = defaultImportLimit) {
  if (!sanityCheckByteStrings(description.serializedCompactBlockList, byteStrings)) return std::nullopt;
  return importCompact(description, detail::ByteStringFiller(byteStrings), maxBytes);
}

}  // namespace plindo
#pragma GCC visibility pop
