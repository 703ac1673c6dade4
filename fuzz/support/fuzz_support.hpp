#pragma once
// What every fuzz target shares: a reader that takes typed values off the front of the
// fuzzer's bytes, and the one way a target reports a broken property.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// Reads values off the front of the input; once the bytes run out every read gives zero
// (or nothing), so any input drives a target to the end.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ == size_; }
  std::uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
  // A number in 0 .. n-1 (n > 0).
  std::size_t below(std::size_t n) { return byte() % n; }
  bool flag() { return (byte() & 1) != 0; }
  std::uint64_t word();
  // Up to n bytes.
  std::string bytes(std::size_t n);
  // Bytes up to the next `stop` byte (which is dropped), or up to the end.
  std::string until(std::uint8_t stop);
  std::string rest() { return bytes(size_ - pos_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Set by the replay driver: a broken property then ends the process with status 1
// instead of a crash.
extern bool replaying;

// Reports a broken property and stops: libFuzzer keeps the input, a replay fails.
[[noreturn]] void fail(std::string_view property, std::string_view detail = {});
inline void check(bool ok, std::string_view property, std::string_view detail = {}) {
  if (!ok) fail(property, detail);
}

// A file of this process's own in the temporary folder, removed at exit, holding
// `bytes`; for targets whose input surface is a file reader.
const std::string& writeScratchFile(const std::string& bytes);

// Bytes as a C-like literal, for failure reports.
std::string quoted(std::string_view bytes);

// Built with FUZZ_MUTANT, each target spoils the library's answer on purpose before its
// checks, and its corpus replay must then fail: the oracle is shown to bite.
#ifdef FUZZ_MUTANT
inline constexpr bool mutant = true;
#else
inline constexpr bool mutant = false;
#endif

}  // namespace fuzz
