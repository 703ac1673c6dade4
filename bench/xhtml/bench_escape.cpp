// Escaping 10 MB of text with 1% characters to escape, beside a plain copy (the ceiling)
// and a naive loop over characters.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

#include "ratio_reporter.hpp"
#include "xhtml/internals.hpp"

namespace {

// Built once on first use, with a fixed seed, so every benchmark and every run sees the same
// 10,000,000 characters.
const std::string& sample() {
  static const std::string text = [] {
    std::mt19937 rng(42);
    const char specials[] = {'<', '>', '&', '"'};
    std::string s(10 * 1000 * 1000, ' ');
    for (char& c : s) {
      // r is 0 one time in 100, giving one of the four specials; otherwise a lowercase letter.
      // Each character draws from rng two times.
      unsigned r = rng() % 100;
      c = r == 0 ? specials[rng() % 4] : static_cast<char>('a' + rng() % 26);
    }
    return s;
  }();
  return text;
}

void BM_Memcpy(benchmark::State& state) {
  const std::string& in = sample();
  // The output buffer is allocated once outside the loop, so only the copy itself is timed;
  // ClobberMemory keeps each copy from being dropped.
  std::string out(in.size(), '\0');
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // Every benchmark reports input bytes, not output bytes, so their throughputs share one base.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void BM_NaiveLoop(benchmark::State& state) {
  const std::string& in = sample();
  for (auto _ : state) {
    // A fresh string on each iteration, matching stringToHtmlString, which also returns a new
    // string.
    std::string out;
    // One eighth extra covers the growth: the specials average 4.75 characters, so 1% of them adds
    // about 3.75%, and the buffer never regrows.
    out.reserve(in.size() + in.size() / 8);
    for (char c : in) {
      switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void BM_StringToHtmlString(benchmark::State& state) {
  const std::string& in = sample();
  for (auto _ : state) {
    std::string out = xhtml::stringToHtmlString(in);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

// The same into a buffer kept between runs: the cost without fresh pages for the result.
void BM_AppendHtmlStringReused(benchmark::State& state) {
  // The buffer is reserved once and clear() keeps that capacity, so the timed loop writes into
  // pages it already touched.
  const std::string& in = sample();
  std::string out;
  out.reserve(in.size() + in.size() / 8);
  for (auto _ : state) {
    out.clear();
    xhtml::appendHtmlString(out, in);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NaiveLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringToHtmlString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendHtmlStringReused)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithRatios(argc, argv, "escaping time over the reference copy (same run):",
                              {{"StringToHtmlString / Memcpy", "BM_StringToHtmlString", "BM_Memcpy"},
                               {"StringToHtmlString / NaiveLoop", "BM_StringToHtmlString", "BM_NaiveLoop"},
                               {"AppendHtmlStringReused / Memcpy", "BM_AppendHtmlStringReused", "BM_Memcpy"}});
}
