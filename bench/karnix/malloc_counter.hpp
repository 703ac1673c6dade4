#pragma once
// Counts every heap allocation of the process, the library's included (not under
// AddressSanitizer, which owns malloc there). Included by one source per program.
#include <atomic>
#include <cstddef>

#include "platform/sanitizers.hpp"

static std::atomic<std::size_t> gMallocs{0};
#if !defined(PLATFORM_ADDRESS_SANITIZER)
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* malloc(std::size_t size) {
  gMallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
#endif
