#include "plindo/runtime/commit_budget.hpp"

#include <algorithm>

namespace plindo::runtime {
namespace {

// glibc's heap: chunks of 16 bytes and up, each with a size word in front, at least 32
// bytes; a request this large or larger is mapped on its own, in whole pages.
constexpr std::uint64_t kChunkAlignment = 16;
constexpr std::uint64_t kChunkHeader = 8;
constexpr std::uint64_t kMinChunk = 32;
constexpr std::uint64_t kMapThreshold = std::uint64_t{128} << 10;
constexpr std::uint64_t kPage = 4096;

std::uint64_t alignUp(std::uint64_t n, std::uint64_t alignment) { return (n + alignment - 1) / alignment * alignment; }

std::uint64_t chunkOf(std::uint64_t bytes) {
  const std::uint64_t chunk = std::max(kMinChunk, alignUp(bytes + kChunkHeader, kChunkAlignment));
  return chunk >= kMapThreshold ? alignUp(chunk + kChunkHeader, kPage) : chunk;
}

}  // namespace

std::uint64_t heapTakes(std::uint64_t bytes, std::uint64_t alignment) {
  if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return chunkOf(bytes);
  // Aligned operator new asks for a multiple of the alignment; the heap then takes a chunk
  // an alignment and a minimal chunk larger than that request's, and frees what lies
  // before and after the aligned part, which other requests do not always reuse.
  return chunkOf(chunkOf(alignUp(bytes, alignment)) + alignment + kMinChunk);
}

const char* OverBudget::what() const noexcept { return "plindo: an import needs more memory than its limit"; }

bool CommitBudget::take(std::uint64_t bytes) {
  if (bytes > left_) return false;
  left_ -= bytes;
  return true;
}

void* CommitBudget::do_allocate(std::size_t bytes, std::size_t alignment) {
  if (!take(heapTakes(bytes, alignment))) throw OverBudget();
  return std::pmr::new_delete_resource()->allocate(bytes, alignment);
}

void CommitBudget::do_deallocate(void* p, std::size_t bytes, std::size_t alignment) {
  std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
  left_ += heapTakes(bytes, alignment);
}

}  // namespace plindo::runtime
