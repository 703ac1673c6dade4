// A vector of 10^6 short strings: compacted, against a copy into a monotonic arena; its
// serialised form imported, against reading a plain length-prefixed form; and serialised,
// against writing that plain form. A region of 10^5 small blocks imported, against reading
// the plain form of its strings. The ratios of each pair are printed at the end.
//
// A hostile description, many 32-byte blocks whose listed sizes fit the limit, is refused:
// its time, the rise of the resident peak during one import and the process's peak are
// reported (run it alone for the process's peak to be its own).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory_resource>
#include <string>
#include <vector>

#include "ratio_reporter.hpp"
#include "envelope.hpp"
#include "plindo/serialized.hpp"

namespace {

using Strings = std::pmr::vector<std::pmr::string>;

const Strings& words() {
  static const Strings value = [] {
    Strings w;
    w.reserve(1'000'000);
    for (std::int64_t i = 0; i < 1'000'000; ++i) w.emplace_back("word" + std::to_string(i * 7919 % 1000003));
    return w;
  }();
  return value;
}

std::string plainWrite(const Strings& w) {
  std::string out;
  std::uint64_t count = w.size();
  out.append(reinterpret_cast<const char*>(&count), sizeof count);
  for (const auto& s : w) {
    std::uint32_t length = static_cast<std::uint32_t>(s.size());
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    out.append(s);
  }
  return out;
}

Strings plainRead(const std::string& in, std::pmr::memory_resource* resource) {
  const char* p = in.data();
  std::uint64_t count;
  std::memcpy(&count, p, sizeof count);
  p += sizeof count;
  Strings result(resource);
  result.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint32_t length;
    std::memcpy(&length, p, sizeof length);
    p += sizeof length;
    result.emplace_back(p, length);
    p += length;
  }
  return result;
}

struct Serialised {
  plindo::SerializedCompact<Strings> description;
  std::vector<std::string> bytes;
};

Serialised serialise(const plindo::Compact<Strings>& c) {
  return plindo::withSerializedCompact(c, [](const plindo::SerializedCompact<Strings>& d) {
    return Serialised{d, plindo::fuzz::copyBlocks(d)};
  });
}

const Serialised& serialised() {
  static const Serialised value = serialise(plindo::compact(words()));
  return value;
}

// 10^5 strings of 40 letters, too long to be kept inside the string.
const Strings& longWords() {
  static const Strings value = [] {
    Strings w;
    w.reserve(100'000);
    for (int i = 0; i < 100'000; ++i) w.emplace_back(std::string(40, static_cast<char>('a' + i % 26)));
    return w;
  }();
  return value;
}

// Their region in blocks of 64 bytes: the text of each string gets a block of its own.
const Serialised& smallBlocks() {
  static const Serialised value = serialise(plindo::compactSized(64, false, longWords()));
  return value;
}

void Compact_plindo(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(plindo::compact(words()));
}
BENCHMARK(Compact_plindo)->Unit(benchmark::kMillisecond);

void Compact_monotonicCopy(benchmark::State& state) {
  for (auto _ : state) {
    std::pmr::monotonic_buffer_resource arena(31268);
    Strings copy(words(), &arena);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(Compact_monotonicCopy)->Unit(benchmark::kMillisecond);

// Imports the region anew in each iteration.
void importEach(benchmark::State& state, const Serialised& s) {
  for (auto _ : state) {
    auto imported = plindo::importCompactByteStrings(s.description, s.bytes);
    if (!imported) state.SkipWithError("import refused");
    benchmark::DoNotOptimize(imported);
  }
}

// Reads the plain form of the strings anew in each iteration.
void plainReadEach(benchmark::State& state, const Strings& w) {
  const std::string bytes = plainWrite(w);
  for (auto _ : state) {
    std::pmr::monotonic_buffer_resource arena(31268);
    Strings read = plainRead(bytes, &arena);
    benchmark::DoNotOptimize(read.data());
  }
}

void Import_plindo(benchmark::State& state) { importEach(state, serialised()); }
BENCHMARK(Import_plindo)->Unit(benchmark::kMillisecond);

void Import_plainRead(benchmark::State& state) { plainReadEach(state, words()); }
BENCHMARK(Import_plainRead)->Unit(benchmark::kMillisecond);

void Import_plindoSmallBlocks(benchmark::State& state) {
  importEach(state, smallBlocks());
  state.counters["blocks"] = static_cast<double>(smallBlocks().bytes.size());
}
BENCHMARK(Import_plindoSmallBlocks)->Unit(benchmark::kMillisecond);

void Import_plainReadSmallBlocks(benchmark::State& state) { plainReadEach(state, longWords()); }
BENCHMARK(Import_plainReadSmallBlocks)->Unit(benchmark::kMillisecond);

// A "kB" field of /proc/self/status, in MiB.
double statusMiB(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return 0;
  char line[256];
  long long kb = 0;
  const std::size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, field, n) == 0) kb = std::atoll(line + n);
  }
  std::fclose(f);
  return static_cast<double>(kb) / 1024;
}

// The resident peak (VmHWM) starts again from what is resident now.
void resetResidentPeak() {
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// range(0) blocks of 32 bytes (a block header's size) under a limit of range(1) bytes.
void Import_hostileTinyBlocks(benchmark::State& state) {
  const auto limit = static_cast<std::uint64_t>(state.range(1));
  const plindo::SerializedCompact<Strings> description{
      plindo::BlockList(static_cast<std::size_t>(state.range(0)), {nullptr, 32}), nullptr,
      plindo::typeIdentity<Strings>()};
  double rise = 0;
  for (auto _ : state) {
    resetResidentPeak();
    const double before = statusMiB("VmRSS:");
    auto imported = plindo::importCompact(
        description, [](void* address, std::uint64_t size) { std::memset(address, 0, size); }, limit);
    if (imported) state.SkipWithError("a hostile description was imported");
    rise = std::max(rise, statusMiB("VmHWM:") - before);
  }
  state.counters["peak_rise_MiB"] = rise;
  state.counters["process_peak_MiB"] = statusMiB("VmHWM:");  // during the last import
}
BENCHMARK(Import_hostileTinyBlocks)
    ->Args({1'000'000, std::int64_t{32} << 20})
    ->Args({std::int64_t{1} << 25, std::int64_t{1} << 30})
    ->Unit(benchmark::kMillisecond);

void Serialise_plindo(benchmark::State& state) {
  auto c = plindo::compact(words());
  for (auto _ : state) {
    auto bytes = plindo::withSerializedCompact(
        c, [](const plindo::SerializedCompact<Strings>& d) { return plindo::fuzz::copyBlocks(d); });
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(Serialise_plindo)->Unit(benchmark::kMillisecond);

void Serialise_plainWrite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(plainWrite(words()));
}
BENCHMARK(Serialise_plainWrite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithRatios(argc, argv, "plindo / plain reference (same run):",
                              {{"compact / monotonic copy", "Compact_plindo", "Compact_monotonicCopy"},
                               {"import / plain read", "Import_plindo", "Import_plainRead"},
                               {"import of 10^5 small blocks / plain read", "Import_plindoSmallBlocks",
                                "Import_plainReadSmallBlocks"},
                               {"serialise / plain write", "Serialise_plindo", "Serialise_plainWrite"}});
}
