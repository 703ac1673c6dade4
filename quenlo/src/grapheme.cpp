/*
 * Builds, frees and extends mark runs, each a single allocation holding its header and then its
 * marks; the last holder frees it.
 */
#include "grapheme.hpp"

#include <memory>
#include <new>

namespace quenlo {

Marks::Marks(std::u32string_view marks) {
  if (marks.empty()) return;
  void* block = ::operator new(sizeof(Run) + marks.size() * sizeof(char32_t));
  run_ = new (block) Run;
  run_->size = marks.size();
  std::uninitialized_copy(marks.begin(), marks.end(), reinterpret_cast<char32_t*>(run_ + 1));
}

void Marks::release() {
  if (run_->holders.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  run_->~Run();
  ::operator delete(run_);
}

// Other holders keep the old run; this one moves to a fresh copy with the mark added.
Marks& Marks::operator+=(char32_t mark) {
  std::u32string run(view());
  run += mark;
  *this = Marks(run);
  return *this;
}

}  // namespace quenlo
