// A vector of 10^6 short strings: compacted, against a copy into a monotonic arena; its
// serialised form imported, against reading a plain length-prefixed form; and serialised,
// against writing that plain form. The ratios of each pair are printed at the end.
#include <benchmark/benchmark.h>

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

const Serialised& serialised() {
  static const Serialised value = [] {
    auto c = plindo::compact(words());
    return plindo::withSerializedCompact(c, [](const plindo::SerializedCompact<Strings>& d) {
      return Serialised{d, plindo::fuzz::copyBlocks(d)};
    });
  }();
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

void Import_plindo(benchmark::State& state) {
  const Serialised& s = serialised();
  for (auto _ : state) {
    auto imported = plindo::importCompactByteStrings(s.description, s.bytes);
    if (!imported) state.SkipWithError("import refused");
    benchmark::DoNotOptimize(imported);
  }
}
BENCHMARK(Import_plindo)->Unit(benchmark::kMillisecond);

void Import_plainRead(benchmark::State& state) {
  const std::string bytes = plainWrite(words());
  for (auto _ : state) {
    std::pmr::monotonic_buffer_resource arena(31268);
    Strings read = plainRead(bytes, &arena);
    benchmark::DoNotOptimize(read.data());
  }
}
BENCHMARK(Import_plainRead)->Unit(benchmark::kMillisecond);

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
                               {"serialise / plain write", "Serialise_plindo", "Serialise_plainWrite"}});
}
