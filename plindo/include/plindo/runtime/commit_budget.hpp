#pragma once
// What an import may commit. Memory counts as the C library's heap takes it: a request
// becomes a chunk with a header, and a request aligned past the heap's own alignment takes a
// chunk large enough to move onto its alignment. The import takes its blocks and their
// bookkeeping from the budget before allocating any; what its check allocates as it goes is
// taken as allocated, through the budget as a memory resource, and given back when freed.
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <new>

#pragma GCC visibility push(default)
namespace plindo::runtime {

// What the heap takes, at most, for a request of `bytes` aligned to `alignment` through
// operator new.
std::uint64_t heapTakes(std::uint64_t bytes, std::uint64_t alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__);

// An allocation through a budget that has too little left.
class OverBudget : public std::bad_alloc {
 public:
  const char* what() const noexcept override;
};

class CommitBudget final : public std::pmr::memory_resource {
 public:
  explicit CommitBudget(std::uint64_t bytes) : left_(bytes) {}
  CommitBudget(const CommitBudget&) = delete;
  CommitBudget& operator=(const CommitBudget&) = delete;

  // Takes `bytes`; false, taking nothing, when fewer are left.
  bool take(std::uint64_t bytes);
  std::uint64_t left() const { return left_; }

 private:
  // Throws OverBudget when the heap's chunk would take more than is left.
  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  std::uint64_t left_;
};

}  // namespace plindo::runtime
#pragma GCC visibility pop
