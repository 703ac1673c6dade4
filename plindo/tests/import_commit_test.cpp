// What an import commits, measured: the rise of the resident peak of a process of its own
// while it imports, against the limit the import was given.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "child_process.hpp"
#include "envelope.hpp"
#include "platform/sanitizers.hpp"
#include "plindo/serialized.hpp"
#include "samples.hpp"

namespace plindo {
namespace {

// Under AddressSanitizer its own allocator, which takes more per block, serves the heap.
#if defined(PLATFORM_ADDRESS_SANITIZER)
constexpr bool kHeapOfTheCLibrary = false;
#else
constexpr bool kHeapOfTheCLibrary = true;
#endif

// A "kB" field of /proc/self/status, in bytes.
std::uint64_t statusBytes(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return 0;
  char line[256];
  std::uint64_t kb = 0;
  const std::size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, field, n) == 0) kb = std::strtoull(line + n, nullptr, 10);
  }
  std::fclose(f);
  return kb * 1024;
}

// The resident peak (VmHWM) starts again from what is resident now.
bool resetResidentPeak() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (f == nullptr) return false;
  const bool written = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && written;
}

// Run by the test below in a fresh process, whose heap holds no memory that other tests
// freed for the import to reuse unseen; skipped when run directly.
TEST(ImportCommit, ChildImportsManySmallBlocks) {
  if (std::getenv("PLINDO_IMPORT_COMMIT") == nullptr) GTEST_SKIP() << "run by ImportCommit.StaysWithinTheLimit";
  // Strings of 16 to 55 letters in blocks of 64 bytes: the text of each gets a block of
  // its own, 2 * 10^4 blocks of 49 to 88 bytes.
  samples::Strings words;
  for (int i = 0; i < 20'000; ++i) words.emplace_back(static_cast<std::size_t>(16 + i % 40), 'w');
  const auto region = compactSized(64, false, words);
  const auto [description, bytes] = withSerializedCompact(region, [](const SerializedCompact<samples::Strings>& d) {
    return std::make_pair(d, fuzz::copyBlocks(d));
  });
  ASSERT_GT(bytes.size(), 20'000u);
  // The limit the blocks need, and room for the check's walk.
  const std::uint64_t limit = detail::importCommit(description.serializedCompactBlockList).value() + (64 << 10);

  ASSERT_TRUE(resetResidentPeak());
  const std::uint64_t before = statusBytes("VmRSS:");
  const auto imported = importCompactByteStrings(description, bytes, limit);
  const std::uint64_t rise = statusBytes("VmHWM:") - before;
  ASSERT_TRUE(imported.has_value());
  EXPECT_EQ(getCompact(*imported), words);
  EXPECT_LE(rise, limit);
  std::printf("blocks %zu, listed %llu bytes, limit %llu bytes, resident peak rose %llu bytes\n", bytes.size(),
              static_cast<unsigned long long>(compactSize(*imported)), static_cast<unsigned long long>(limit),
              static_cast<unsigned long long>(rise));
}

TEST(ImportCommit, StaysWithinTheLimit) {
  if (!kHeapOfTheCLibrary) GTEST_SKIP() << "the limit counts blocks as the C library's heap takes them";
  EXPECT_EQ(tests::runTestInChild("ImportCommit.ChildImportsManySmallBlocks", "PLINDO_IMPORT_COMMIT=1"), 0);
}

}  // namespace
}  // namespace plindo
